#include "tools/mojifont/font_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

namespace mojifont {

namespace {

// FreeType's own messages for its error codes.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const struct {
    int code;
    const char* message;
} kFreeTypeErrors[] =
#include FT_ERRORS_H

std::string FreeTypeMessage(FT_Error error) {
    for (const auto& e : kFreeTypeErrors) {
        if (e.message == nullptr) break;
        if (e.code == error) return e.message;
    }
    return "FreeType error " + std::to_string(error);
}

// Fails with the system's reason when the file cannot be opened and read;
// FreeType's own report would not tell a missing file from a damaged one.
void CheckReadable(const std::string& path) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) throw Failure("cannot open " + path + ": " + std::strerror(errno));
    errno = 0;
    const int c = std::fgetc(f);
    const int error = errno;
    const bool failed = c == EOF && std::ferror(f);
    std::fclose(f);
    if (failed) throw Failure("cannot read " + path + ": " + std::strerror(error ? error : EIO));
}

// Collects the outline's contours in grid coordinates, flattening the curves.
struct Decomposer {
    const GridMapping* mapping;
    double tolerance;
    std::vector<std::vector<Vec2>> contours;

    Vec2 Grid(const FT_Vector* v) const {
        return mapping->ToGrid(static_cast<double>(v->x), static_cast<double>(v->y));
    }
    std::vector<Vec2>& Current() { return contours.back(); }

    static int MoveTo(const FT_Vector* to, void* user) {
        auto* d = static_cast<Decomposer*>(user);
        d->contours.emplace_back();
        d->Current().push_back(d->Grid(to));
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        auto* d = static_cast<Decomposer*>(user);
        d->Current().push_back(d->Grid(to));
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* d = static_cast<Decomposer*>(user);
        const Vec2 from = d->Current().back();
        FlattenQuadratic(from, d->Grid(control), d->Grid(to), d->tolerance, d->Current());
        return 0;
    }
    static int CubicTo(const FT_Vector* c0, const FT_Vector* c1, const FT_Vector* to, void* user) {
        auto* d = static_cast<Decomposer*>(user);
        const Vec2 from = d->Current().back();
        FlattenCubic(from, d->Grid(c0), d->Grid(c1), d->Grid(to), d->tolerance, d->Current());
        return 0;
    }
};

}  // namespace

struct FontSource::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Handles() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

FontSource::FontSource(const std::string& path, long faceIndex) : ft_(new Handles) {
    CheckReadable(path);
    if (FT_Error e = FT_Init_FreeType(&ft_->library)) {
        throw Failure("cannot start FreeType: " + FreeTypeMessage(e));
    }
    // Face index -1 only counts the faces.
    FT_Face probe = nullptr;
    if (FT_Error e = FT_New_Face(ft_->library, path.c_str(), -1, &probe)) {
        if (e == FT_Err_Unknown_File_Format) {
            throw Failure(path + " is not a font file (no format FreeType knows)");
        }
        throw Failure("cannot read the font " + path + ": " + FreeTypeMessage(e));
    }
    const long faces = probe->num_faces;
    FT_Done_Face(probe);
    if (faceIndex < 0 || faceIndex >= faces) {
        const std::string range = faces == 1 ? "0 only" : "0 to " + std::to_string(faces - 1);
        throw Failure(path + " has " + std::to_string(faces) + (faces == 1 ? " face" : " faces") +
                      " (face index " + range + "); there is no face " + std::to_string(faceIndex));
    }
    if (FT_Error e = FT_New_Face(ft_->library, path.c_str(), faceIndex, &ft_->face)) {
        throw Failure("cannot read face " + std::to_string(faceIndex) + " of " + path + ": " +
                      FreeTypeMessage(e));
    }
    FT_Face face = ft_->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        throw Failure(path + " has no scalable outlines (a bitmap font)");
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        throw Failure(path + " has no Unicode character map");
    }
    VerticalMetrics metrics;
    metrics.unitsPerEm = face->units_per_EM;
    metrics.ascender = face->ascender;
    metrics.descender = face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->version != 0xFFFFu) {
            metrics.hasTypoMetrics = true;
            metrics.typoAscender = os2->sTypoAscender;
            metrics.typoDescender = os2->sTypoDescender;
        }
    }
    emBoxBottom_ = mojifont::EmBoxBottom(metrics);
    mapping_.reset(new GridMapping(face->units_per_EM, emBoxBottom_));
}

FontSource::~FontSource() = default;

std::string FontSource::FaceName() const {
    std::string name = ft_->face->family_name ? ft_->face->family_name : "(unnamed)";
    if (ft_->face->style_name) name += std::string(" ") + ft_->face->style_name;
    return name;
}

bool FontSource::Has(char32_t codePoint) const {
    return codePoint != 0 && FT_Get_Char_Index(ft_->face, codePoint) != 0;
}

font::GlyphOutline FontSource::Outline(char32_t codePoint, double tolerance) const {
    FT_Face face = ft_->face;
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // Font units, as designed: no scaling, no hinting, no embedded bitmaps.
    if (FT_Error e = FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) {
        char cp[16];
        std::snprintf(cp, sizeof cp, "U+%04X", static_cast<unsigned>(codePoint));
        throw Failure(std::string("cannot load the glyph of ") + cp + ": " + FreeTypeMessage(e));
    }
    font::GlyphOutline outline;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return outline;

    Decomposer decomposer{mapping_.get(), tolerance, {}};
    FT_Outline_Funcs funcs{};
    funcs.move_to = &Decomposer::MoveTo;
    funcs.line_to = &Decomposer::LineTo;
    funcs.conic_to = &Decomposer::ConicTo;
    funcs.cubic_to = &Decomposer::CubicTo;
    if (FT_Error e = FT_Outline_Decompose(&face->glyph->outline, &funcs, &decomposer)) {
        char cp[16];
        std::snprintf(cp, sizeof cp, "U+%04X", static_cast<unsigned>(codePoint));
        throw Failure(std::string("cannot read the outline of ") + cp + ": " + FreeTypeMessage(e));
    }
    for (const auto& points : decomposer.contours) {
        font::Contour contour = GridContour(points);
        if (!contour.empty()) outline.push_back(std::move(contour));
    }
    return outline;
}

}  // namespace mojifont
