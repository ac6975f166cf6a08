/*
 * Builds the inputs the benchmarks measure with: two lists of doubles, Shift-JIS text, and a font
 * to draw it. The lists, the font's label and name, and the temporary directory are function-local
 * statics, so each is made on first use and then shared. FontBaseName asks FontLabel which font
 * applies and, when there is none to read, has WriteSyntheticFont write one under TempPath.
 * MixedText draws its double-byte characters only from codes that the synthetic font also holds,
 * so the two must change together.
 */
#include "benchmarks/bench_support.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "font/font_writer.h"
#include "util/files.h"

namespace bench {

namespace {

constexpr int kNumbers = 4096;

// Two rows share one lead byte: odd rows take the lower trail bytes, even rows those from 0x9F up.
// Row 16 cell 1 gives 0x88 0x9F, and row 47 cell 51 gives 0x98 0x72. From row 63 the lead
// continues at 0xE0, leaving out 0xA0 to 0xDF.
std::string JisAsShiftJis(int row, int cell) {
    // JIS row and cell (1 to 94) to the two Shift-JIS bytes.
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    // In odd rows the offset grows by one after cell 63 so that no trail byte is 0x7F: cell 63
    // gives 0x7E, cell 64 gives 0x80.
    const int trail = row % 2 == 1 ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

struct TempDirectory {
    std::string path;
    TempDirectory() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/moji_bench_XXXXXX";
        // mkdtemp replaces the X's in pattern itself, so path is taken only after it succeeds. An
        // empty path tells the destructor that there is nothing to remove.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempDirectory() {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
};

// Glyphs of the sizes IPA Gothic has: a few contours, about 110 points in
// all per kanji, 30 per kana or ASCII character.
font::GlyphOutline SyntheticGlyph(std::mt19937& random, int points) {
    std::uniform_int_distribution<int> coordinate(0, 1022);
    font::GlyphOutline glyph;
    // 110 points make 4 contours of 27, so 108 in all as the division drops the rest; 30 points
    // make 2 contours of 15.
    const int contours = 1 + points / 30;
    for (int c = 0; c < contours; ++c) {
        font::Contour contour;
        for (int i = 0; i < points / contours; ++i) contour.push_back({coordinate(random), coordinate(random)});
        glyph.push_back(contour);
    }
    return glyph;
}

std::string WriteSyntheticFont(const std::string& baseName) {
    std::mt19937 random(1024);
    font::StrokeFontWriter writer;
    for (int row = 1; row <= 94; ++row) {
        if (row >= 9 && row <= 15) continue;  // unassigned rows
        for (int cell = 1; cell <= 94; ++cell) {
            const int code = row * 256 + cell;
            // The codes passed over are row 47 from cell 52 to the row's end; 0x2F33 is row 47
            // cell 51, and 0x3001 is row 48 cell 1.
            if (code > 0x2F33 && code < 0x3001) continue;  // no index covers them
            writer.SetGlyph(static_cast<font::GlyphCode>(code), SyntheticGlyph(random, row >= 16 ? 110 : 30));
        }
    }
    // An empty name tells the caller that the font could not be written.
    return writer.Write(baseName) ? baseName : std::string();
}

}  // namespace

const std::vector<double>& CoordinateNumbers() {
    static const std::vector<double> numbers = [] {
        std::mt19937_64 random(1995);
        std::uniform_int_distribution<int> grid(0, 1022);
        std::uniform_real_distribution<double> cell(0.5, 100);
        std::uniform_real_distribution<double> origin(-1e4, 1e4);
        std::uniform_int_distribution<int> characters(0, 20);
        std::uniform_real_distribution<double> angle(0, 6.283185307179586);
        std::vector<double> v;
        // Each turn adds an x and a y, so the even kNumbers is met exactly.
        while (v.size() < kNumbers) {
            const double size = cell(random);
            const double u = grid(random) / 1023.0 * size + characters(random) * size;
            const double w = (1023 - grid(random)) / 1023.0 * size;
            const double a = angle(random);
            // The point (u, w) is turned by a about the cell origin, then each coordinate is moved
            // by an offset of its own.
            v.push_back(u * std::cos(a) - w * std::sin(a) + origin(random));
            v.push_back(u * std::sin(a) + w * std::cos(a) + origin(random));
        }
        return v;
    }();
    return numbers;
}

const std::vector<double>& WholeRangeNumbers() {
    static const std::vector<double> numbers = [] {
        std::mt19937_64 random(2024);
        // The biased exponent stays between 895 and 1149, so neither zero, subnormals, infinities
        // nor NaN can occur. The shift by 12 below leaves 52 random bits for the fraction.
        std::uniform_int_distribution<std::uint64_t> exponentField(1023 - 128, 1023 + 126);
        std::vector<double> v;
        while (v.size() < kNumbers) {
            const std::uint64_t bits = (random() & std::uint64_t{1} << 63) | exponentField(random) << 52 |
                                       random() >> 12;
            double x;
            std::memcpy(&x, &bits, sizeof x);
            v.push_back(x);
        }
        return v;
    }();
    return numbers;
}

const std::string& FontLabel() {
    static const std::string label = [] {
        if (const char* given = std::getenv("MOJI_BENCH_FONT")) {
            const std::string name(given);
            // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the
            // whole name.
            return name.substr(name.find_last_of('/') + 1);
        }
        if (util::FileExists(std::string(MOJI_BIN_DIR) + "/GOTHIC.qs1")) return std::string("GOTHIC");
        return std::string("synthetic");
    }();
    return label;
}

const std::string& FontBaseName() {
    static const std::string name = [] {
        if (const char* given = std::getenv("MOJI_BENCH_FONT")) return std::string(given);
        // Reached only when the variable is unset, so a given font whose last component is GOTHIC
        // cannot be mistaken for the built one.
        if (FontLabel() == "GOTHIC") return std::string(MOJI_BIN_DIR) + "/GOTHIC";
        return WriteSyntheticFont(TempPath("SYNTH"));
    }();
    return name;
}

// Of the eight equally likely kinds, four give kanji, two hiragana and two ASCII. The length
// counts characters, not bytes, and the same seed gives the same text again.
std::string MixedText(int characters, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> kind(0, 7);
    std::uniform_int_distribution<int> kanjiRow(16, 47);
    std::uniform_int_distribution<int> cell(1, 94);
    std::uniform_int_distribution<int> kana(1, 83);
    std::uniform_int_distribution<int> ascii(0x21, 0x7E);
    std::string text;
    for (int i = 0; i < characters; ++i) {
        const int k = kind(random);
        if (k < 4) {
            int row = kanjiRow(random);
            int c = cell(random);
            if (row == 47 && c > 51) c = 51;  // the last first-level kanji is 47-51
            text += JisAsShiftJis(row, c);
        } else if (k < 6) {
            text += JisAsShiftJis(4, kana(random));  // hiragana
        } else {
            text += static_cast<char>(ascii(random));
        }
    }
    return text;
}

// The first call makes the directory and later calls reuse it. Only the path is formed here; the
// caller creates the file.
std::string TempPath(const std::string& name) {
    static const TempDirectory directory;
    return directory.path + "/" + name;
}

}  // namespace bench
