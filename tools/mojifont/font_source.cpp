#include "tools/mojifont/font_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/platform.h"

namespace mojifont {

std::vector<char> ReadFontFile(const std::string& path) {
    platform::File file;
    if (!file.OpenRead(path)) {
        const int error = platform::LastNativeError();
        throw Failure("cannot open " + path + ": " + platform::ErrorText(error));
    }
    std::vector<char> bytes;
    std::uint64_t size = 0;
    if (platform::SizeOfFile(path, size) && size < (std::uint64_t{1} << 32)) {
        bytes.reserve(static_cast<std::size_t>(size));
    }
    char chunk[1 << 16];
    for (;;) {
        const long got = file.Read(chunk, sizeof chunk);
        if (got < 0) {
            const int error = platform::LastNativeError();
            throw Failure("cannot read " + path + ": " + platform::ErrorText(error));
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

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

unsigned long BigEndian(const unsigned char* p, int bytes) {
    unsigned long value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// The count bytes of the file at offset, or nullptr where it ends before.
const unsigned char* BytesAt(const std::vector<char>& file, unsigned long offset, unsigned long count) {
    if (offset > file.size() || count > file.size() - offset) return nullptr;
    return reinterpret_cast<const unsigned char*>(file.data()) + offset;
}

// What is wrong with the table directory of the font at base: empty when
// the directory and every table it lists lie within the file.
std::string TableDirectoryDamage(const std::vector<char>& file, unsigned long base) {
    const unsigned char* header = BytesAt(file, base, 12);
    if (header == nullptr) return "the file ends within its header";
    const unsigned long tables = BigEndian(header + 4, 2);
    const unsigned long size = file.size();
    if (BytesAt(file, base + 12, 16 * tables) == nullptr) return "the file ends within its table directory";
    for (unsigned long i = 0; i < tables; ++i) {
        const unsigned char* record = BytesAt(file, base + 12 + 16 * i, 16);
        const unsigned long offset = BigEndian(record + 8, 4);
        const unsigned long length = BigEndian(record + 12, 4);
        if (offset > size || length > size - offset) {
            return "its '" + std::string(reinterpret_cast<const char*>(record), 4) +
                   "' table runs past the end of the file at byte " + std::to_string(size);
        }
    }
    return "";
}

// Whether the file begins as a font of a format FreeType reads (TrueType,
// OpenType, a collection, WOFF, Type 1): no value when it does not; else
// what looks wrong with its table directories, empty when nothing does.
std::optional<std::string> DamageOfFontFile(const std::vector<char>& file) {
    const unsigned char* head = BytesAt(file, 0, 4);
    if (head == nullptr) return std::nullopt;
    const std::string tag(reinterpret_cast<const char*>(head), 4);
    if (tag == std::string("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "typ1") {
        return TableDirectoryDamage(file, 0);
    }
    if (tag == "ttcf") {
        const unsigned char* count = BytesAt(file, 8, 4);
        const unsigned long faces = count != nullptr ? BigEndian(count, 4) : 0;
        if (count == nullptr || BytesAt(file, 12, 4 * faces) == nullptr) return "the file ends within its list of faces";
        for (unsigned long i = 0; i < faces; ++i) {
            const std::string damage = TableDirectoryDamage(file, BigEndian(BytesAt(file, 12 + 4 * i, 4), 4));
            if (!damage.empty()) return damage;
        }
        return std::string();
    }
    if (tag == "wOFF" || tag == "wOF2" || tag == "%!PS" || tag == "%!Fo" || (head[0] == 0x80 && head[1] == 0x01)) {
        return std::string();
    }
    return std::nullopt;
}

// Reads the font file's bytes for FreeType, as its own reading of a file
// does: a count of 0 seeks, failing past the end; else the bytes there, as
// many as there are. (With a read function FreeType takes the stream as a
// file's, and tells a file that is no font as it does for a file it opens
// by name.)
unsigned long ReadFontBytes(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    const auto* file = static_cast<const std::vector<char>*>(stream->descriptor.pointer);
    if (count == 0) return offset > file->size() ? 1 : 0;
    if (offset >= file->size()) return 0;
    const unsigned long n = std::min<unsigned long>(count, file->size() - offset);
    std::memcpy(buffer, file->data() + offset, n);
    return n;
}

// A stream of the file's bytes, which must outlive every face opened on it.
FT_StreamRec StreamOf(const std::vector<char>& file) {
    FT_StreamRec stream{};
    stream.size = file.size();
    stream.descriptor.pointer = const_cast<std::vector<char>*>(&file);
    stream.read = ReadFontBytes;
    return stream;
}

// Opens face index of the font file's bytes (index -1 only counts the
// faces) through stream, one of StreamOf(file); throws Failure when FreeType
// cannot, telling a damaged font from a file that is no font at all.
FT_Face OpenFace(FT_Library library, FT_StreamRec& stream, const std::vector<char>& file, const std::string& path,
                 long index) {
    FT_Face face = nullptr;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    const FT_Error opened = FT_Open_Face(library, &args, index, &face);
    if (opened == 0) return face;
    // A file that FreeType cannot make out, opened by name, ends with its
    // last try, the resource forks found by the name, as "unknown file
    // format"; from a stream it ends a try earlier, as "invalid stream
    // operation". Both mean the same here.
    const FT_Error e = opened == FT_Err_Invalid_Stream_Operation ? FT_Err_Unknown_File_Format : opened;
    if (e == FT_Err_Out_Of_Memory) throw Failure("cannot read the font " + path + ": " + FreeTypeMessage(e));
    // FreeType calls a font whose tables it cannot find "unknown format".
    const std::optional<std::string> damage = DamageOfFontFile(file);
    if (e == FT_Err_Unknown_File_Format && !damage) {
        throw Failure(path + " is not a font file (no format FreeType knows)");
    }
    const std::string detail = damage && !damage->empty() ? " (" + *damage + ")" : "";
    throw Failure(path + " is damaged or truncated: " + FreeTypeMessage(e) + detail);
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Sets the face to the axis values (the other axes at their defaults);
// gives them as "wght=700,wdth=75" for the face's name.
std::string ApplyVariations(FT_Library library, FT_Face face, const std::string& path,
                            const std::vector<Variation>& variations) {
    if (!FT_HAS_MULTIPLE_MASTERS(face)) {
        throw Failure(path + " is no variable font (it has no variation axes); --variation cannot apply");
    }
    FT_MM_Var* mm = nullptr;
    if (FT_Error e = FT_Get_MM_Var(face, &mm)) {
        throw Failure("cannot read the variation axes of " + path + ": " + FreeTypeMessage(e));
    }
    struct Release {
        FT_Library library;
        FT_MM_Var* mm;
        ~Release() { FT_Done_MM_Var(library, mm); }
    } release{library, mm};
    std::vector<FT_Fixed> coordinates(mm->num_axis);
    std::string axes;
    for (FT_UInt a = 0; a < mm->num_axis; ++a) {
        const FT_Var_Axis& axis = mm->axis[a];
        coordinates[a] = axis.def;
        char tag[5] = {static_cast<char>(axis.tag >> 24), static_cast<char>(axis.tag >> 16),
                       static_cast<char>(axis.tag >> 8), static_cast<char>(axis.tag), '\0'};
        axes += (a == 0 ? "" : ", ") + std::string(tag) + " " + Number(axis.minimum / 65536.0) + " to " +
                Number(axis.maximum / 65536.0) + " (default " + Number(axis.def / 65536.0) + ")";
    }
    std::string name;
    for (const Variation& v : variations) {
        std::string tag = v.tag;
        tag.resize(4, ' ');
        const FT_ULong wanted = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
        FT_UInt a = 0;
        while (a < mm->num_axis && mm->axis[a].tag != wanted) ++a;
        if (a == mm->num_axis) {
            throw Failure(path + " has no variation axis '" + v.tag + "'; its axes: " + axes);
        }
        const FT_Var_Axis& axis = mm->axis[a];
        const double fixed = std::round(v.value * 65536.0);
        if (!(fixed >= axis.minimum && fixed <= axis.maximum)) {
            throw Failure(path + ": the axis " + v.tag + " runs from " + Number(axis.minimum / 65536.0) + " to " +
                          Number(axis.maximum / 65536.0) + ", not " + Number(v.value));
        }
        coordinates[a] = static_cast<FT_Fixed>(fixed);
        name += (name.empty() ? "" : ",") + v.tag + "=" + Number(v.value);
    }
    if (FT_Error e = FT_Set_Var_Design_Coordinates(face, mm->num_axis, coordinates.data())) {
        throw Failure("cannot set the variation axes of " + path + ": " + FreeTypeMessage(e));
    }
    return name;
}

// Collects the outline's contours in grid coordinates, flattening the curves.
struct Decomposer {
    const GridMapping* mapping;
    double tolerance;
    double xShift;  // font units
    std::vector<std::vector<Vec2>> contours;

    Vec2 Grid(const FT_Vector* v) const {
        return mapping->ToGrid(static_cast<double>(v->x) + xShift, static_cast<double>(v->y));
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
    std::vector<char> file;  // FreeType reads the face from these bytes
    FT_StreamRec stream{};   // through this stream
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Handles() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

FontSource::FontSource(const std::string& path, long faceIndex, const std::vector<Variation>& variations)
    : ft_(new Handles) {
    ft_->file = ReadFontFile(path);
    ft_->stream = StreamOf(ft_->file);
    if (FT_Error e = FT_Init_FreeType(&ft_->library)) {
        throw Failure("cannot start FreeType: " + FreeTypeMessage(e));
    }
    FT_Face probe = OpenFace(ft_->library, ft_->stream, ft_->file, path, -1);
    const long faces = probe->num_faces;
    FT_Done_Face(probe);
    if (faceIndex < 0 || faceIndex >= faces) {
        const std::string range = faces == 1 ? "0 only" : "0 to " + std::to_string(faces - 1);
        throw Failure(path + " has " + std::to_string(faces) + (faces == 1 ? " face" : " faces") +
                      " (face index " + range + "); there is no face " + std::to_string(faceIndex));
    }
    ft_->face = OpenFace(ft_->library, ft_->stream, ft_->file, path, faceIndex);
    FT_Face face = ft_->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        throw Failure(path + " has no scalable outlines (a bitmap font)");
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        throw Failure(path + " has no Unicode character map");
    }
    if (!variations.empty()) variationName_ = ApplyVariations(ft_->library, face, path, variations);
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

std::vector<FaceEntry> FontSource::ListFaces(const std::string& path) {
    Handles ft;
    ft.file = ReadFontFile(path);
    ft.stream = StreamOf(ft.file);
    if (FT_Error e = FT_Init_FreeType(&ft.library)) {
        throw Failure("cannot start FreeType: " + FreeTypeMessage(e));
    }
    FT_Face probe = OpenFace(ft.library, ft.stream, ft.file, path, -1);
    const long faces = probe->num_faces;
    FT_Done_Face(probe);
    std::vector<FaceEntry> list;
    for (long i = 0; i < faces; ++i) {
        FT_Face face = OpenFace(ft.library, ft.stream, ft.file, path, i);
        list.push_back({i, face->family_name ? face->family_name : "(unnamed)",
                        face->style_name ? face->style_name : ""});
        FT_Done_Face(face);
    }
    return list;
}

std::string FontSource::FaceName() const {
    std::string name = ft_->face->family_name ? ft_->face->family_name : "(unnamed)";
    if (ft_->face->style_name) name += std::string(" ") + ft_->face->style_name;
    if (!variationName_.empty()) name += " (" + variationName_ + ")";
    return name;
}

bool FontSource::Has(char32_t codePoint) const {
    return codePoint != 0 && FT_Get_Char_Index(ft_->face, codePoint) != 0;
}

font::GlyphOutline FontSource::Outline(char32_t codePoint, double tolerance, bool centred) const {
    char cp[16];
    std::snprintf(cp, sizeof cp, "U+%04X", static_cast<unsigned>(codePoint));
    return LoadOutline(FT_Get_Char_Index(ft_->face, codePoint), cp, tolerance, centred);
}

font::GlyphOutline FontSource::OutlineOfGlyph(unsigned glyphIndex, double tolerance) const {
    return LoadOutline(glyphIndex, "glyph " + std::to_string(glyphIndex), tolerance, false);
}

font::GlyphOutline FontSource::LoadOutline(unsigned index, const std::string& what, double tolerance,
                                           bool centred) const {
    FT_Face face = ft_->face;
    // Font units, as designed: no scaling, no hinting, no embedded bitmaps.
    if (FT_Error e = FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) {
        throw Failure("cannot load the glyph of " + what + ": " + FreeTypeMessage(e));
    }
    font::GlyphOutline outline;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return outline;

    // With FT_LOAD_NO_SCALE the advance is in font units too.
    const double xShift =
        centred ? (static_cast<double>(face->units_per_EM) - static_cast<double>(face->glyph->metrics.horiAdvance)) / 2
                : 0.0;
    Decomposer decomposer{mapping_.get(), tolerance, xShift, {}};
    FT_Outline_Funcs funcs{};
    funcs.move_to = &Decomposer::MoveTo;
    funcs.line_to = &Decomposer::LineTo;
    funcs.conic_to = &Decomposer::ConicTo;
    funcs.cubic_to = &Decomposer::CubicTo;
    if (FT_Error e = FT_Outline_Decompose(&face->glyph->outline, &funcs, &decomposer)) {
        throw Failure("cannot read the outline of " + what + ": " + FreeTypeMessage(e));
    }
    for (const auto& points : decomposer.contours) {
        font::Contour contour = GridContour(points);
        if (!contour.empty()) outline.push_back(std::move(contour));
    }
    return outline;
}

}  // namespace mojifont
