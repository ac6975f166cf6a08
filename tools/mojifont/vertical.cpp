#include "tools/mojifont/vertical.h"

#include <algorithm>
#include <limits>

#include <hb.h>

#include "font/jis_unicode.h"
#include "font/vertical.h"

namespace mojifont {

namespace {

// The horizontal glyph of the character as the builder writes it: under
// its standard spelling or its alternate one, else, for a full-width form,
// its narrow glyph centred. cp is set to the code point found in the font
// under the character's own spellings, 0 when only the narrow glyph stands
// in. False when the font has the character in no way.
bool HorizontalGlyph(const FontSource& source, font::GlyphCode code, double tolerance, char32_t& cp,
                     font::GlyphOutline& glyph) {
    const auto jis = static_cast<std::uint16_t>(code + 0x2020);
    cp = CodePointInFont(jis, [&source](char32_t c) { return source.Has(c); });
    if (cp != 0) {
        glyph = source.Outline(cp, tolerance);
        return true;
    }
    for (char32_t spelling : {font::UnicodeOfJis(jis), font::AlternateUnicodeOfJis(jis)}) {
        const char32_t narrow = NarrowCounterpart(spelling);
        if (narrow != 0 && source.Has(narrow)) {
            glyph = source.Outline(narrow, tolerance, true);
            return true;
        }
    }
    return false;
}

}  // namespace

struct VerticalGlyphs::Handles {
    std::vector<char> bytes;
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    ~Handles() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

VerticalGlyphs::VerticalGlyphs(const std::string& path, long faceIndex, const std::vector<Variation>& variations)
    : hb_(new Handles) {
    hb_->bytes = ReadFontFile(path);
    hb_->blob = hb_blob_create(hb_->bytes.data(), static_cast<unsigned>(hb_->bytes.size()),
                               HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_->face = hb_face_create(hb_->blob, static_cast<unsigned>(faceIndex));
    hb_->font = hb_font_create(hb_->face);
    // The same instance of a variable font as the outlines are read from.
    std::vector<hb_variation_t> axes;
    for (const Variation& v : variations) {
        axes.push_back({hb_tag_from_string(v.tag.c_str(), static_cast<int>(v.tag.size())),
                        static_cast<float>(v.value)});
    }
    if (!axes.empty()) hb_font_set_variations(hb_->font, axes.data(), static_cast<unsigned>(axes.size()));
    hb_->buffer = hb_buffer_create();
}

VerticalGlyphs::~VerticalGlyphs() = default;

unsigned VerticalGlyphs::Of(char32_t codePoint) const {
    // As Japanese text: kana under their own script, everything else (the
    // kanji, and the punctuation amid them) under the kanji's.
    hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), codePoint);
    if (script != HB_SCRIPT_HIRAGANA && script != HB_SCRIPT_KATAKANA) script = HB_SCRIPT_HAN;
    const hb_codepoint_t text = codePoint;
    const auto shape = [&](hb_direction_t direction) -> hb_codepoint_t {
        hb_buffer_t* buffer = hb_->buffer;
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_codepoints(buffer, &text, 1, 0, 1);
        hb_buffer_set_direction(buffer, direction);
        hb_buffer_set_script(buffer, script);
        hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
        // Vertical shaping has 'vert' on by itself; 'vrt2', which some fonts
        // have in its place, is asked for.
        hb_feature_t features[2];
        unsigned count = 0;
        if (HB_DIRECTION_IS_VERTICAL(direction)) {
            for (const char* tag : {"vert", "vrt2"}) {
                hb_feature_t& f = features[count++];
                f.tag = hb_tag_from_string(tag, 4);
                f.value = 1;
                f.start = HB_FEATURE_GLOBAL_START;
                f.end = HB_FEATURE_GLOBAL_END;
            }
        }
        hb_shape(hb_->font, buffer, features, count);
        unsigned length = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &length);
        return length == 1 ? info[0].codepoint : 0;
    };
    const hb_codepoint_t horizontal = shape(HB_DIRECTION_LTR);
    const hb_codepoint_t vertical = shape(HB_DIRECTION_TTB);
    return horizontal != 0 && vertical != 0 && vertical != horizontal ? vertical : 0;
}

int AddVerticalForms(const FontSource& source, const BuildOptions& options, font::StrokeFontWriter& writer) {
    std::size_t count = 0;
    const font::VerticalForm* forms = font::VerticalForms(count);
    if (!options.rows[14] && !options.rows[15]) return 0;
    const VerticalGlyphs vertical(options.fontPath, options.faceIndex, options.variations);
    int written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const font::VerticalForm& form = forms[i];
        if (!options.rows[form.cell >> 8]) continue;
        try {
            char32_t cp = 0;
            font::GlyphOutline horizontal;
            if (!HorizontalGlyph(source, form.code, options.tolerance, cp, horizontal)) continue;
            const unsigned glyph = cp != 0 ? vertical.Of(cp) : 0;
            if (glyph != 0) {
                writer.SetGlyph(form.cell, source.OutlineOfGlyph(glyph, options.tolerance));
            } else if (form.kind == font::VerticalKind::Turned) {
                writer.SetGlyph(form.cell, TurnedClockwise(horizontal));
            } else if (form.kind == font::VerticalKind::Moved) {
                writer.SetGlyph(form.cell, MovedToUpperRight(horizontal));
            } else {
                continue;
            }
            ++written;
        } catch (const Failure&) {
            // Left empty: vertical text then draws the ordinary glyph.
        }
    }
    return written;
}

}  // namespace mojifont
