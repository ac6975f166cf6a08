/*
 * Turns command words into lines of coordinates for the outlines of a text. Settings are gathered
 * from start values, then a configuration file, then the words, so that a later source overrides
 * an earlier one. DumpText steps through the characters, gives each one's cell to PointWriter and
 * has the font push the glyph's points through it, where they become slanted millimetres.
 * DumperMain settles what can be refused or answered with the usage text before it sets up the
 * font, and adds hints on standard error without changing the dump.
 */
#include "mojixy/dumper.h"

#include <cmath>

#include "font/codes.h"
#include "layout/layout.h"
#include "font/text_word.h"
#include "util/files.h"
#include "util/number.h"
#include "util/run_stop.h"
#include "util/text.h"
#include "platform/platform.h"

namespace mojixy {

namespace {

using util::kPi;

// A short hint on standard error, where the user would otherwise see nothing.
void Hint(const std::string& text) { platform::WriteStandardError("mojixy: " + text); }

// The dumper writes closed contours, point by point back to the first: a
// line font's open strokes have no such form.
constexpr const char* kLineFontsRefused =
    "-FONT= names a stroke font; a line font (.lff) has open strokes, which mojixy does not write "
    "(draw it with mojidxf or mojiplot)";

// The status of a run refused for a line font.
constexpr int kLineFontStatus = 2;

// substr stops at the end of a shorter text, so "FO" is simply unequal to "FONT" and an empty text
// is no special case.
bool BeginsWith(std::string_view text, std::string_view keyword) {
    return text.substr(0, keyword.size()) == keyword;
}

// Only the first "=" divides: "FONT=A=B" gives "A=B".
std::string_view AfterEquals(std::string_view u) {
    std::size_t eq = u.find('=');
    return eq == std::string_view::npos ? u : u.substr(eq + 1);
}

// Writes each contour's points, then (closed contours) its first point again,
// and an empty line; one more empty line ends the glyph.
class PointWriter : public font::OutlineSink {
public:
    // The slant is fixed here from settings.pitch, which must already be in radians.
    PointWriter(const DumperSettings& settings, util::OutputBuffer& out) : out_(out), slant_(settings.pitch) {}

    // To be called before a glyph is walked: the points that follow are converted with this cell
    // until the next call.
    void SetCell(const layout::Cell& cell) { cell_ = cell; }

    // Keeps the first point, since ContourEnd learns only afterwards whether the contour is to be
    // closed.
    void ContourStart(int x, int y) override {
        firstX_ = x;
        firstY_ = y;
        DumpPoint(x, y);
    }
    void ContourPoint(int x, int y) override { DumpPoint(x, y); }
    void ContourEnd(font::ContourKind kind) override {
        // A closed contour of three points thus gives four lines before the empty one.
        if (kind == font::ContourKind::kClosed) DumpPoint(firstX_, firstY_);
        out_.AppendLineEnd();
    }
    void GlyphEnd() override { out_.AppendLineEnd(); }

private:
    // In millimetres, y up, slanted.
    void DumpPoint(int gx, int gy) {
        const layout::LinePoint p = layout::ToLine(cell_, gx, gy, false);
        // The slant shifts x alone; the height goes out as it is.
        const double point[2] = {slant_.Apply(p), p.v};
        out_.AppendRealLine(point, 2);
    }

    util::OutputBuffer& out_;
    layout::Slant slant_;
    layout::Cell cell_;
    // Kept in the glyph's own units, so that the closing point takes the same conversion as the
    // first and gives the same line.
    int firstX_ = 0;
    int firstY_ = 0;
};

}  // namespace

// A number out of range is replaced, not brought to the nearest limit: "WIDTH=2000" gives 10, not
// 1000.
double DumperOptionValue(std::string_view u, double minimum, double maximum, double fallback) {
    double v = util::NumberValue(AfterEquals(u));
    if (v < minimum || v > maximum) v = fallback;
    return v;
}

// Keywords match by their beginning, and the whole text is put in upper case first, a font name
// included. A text that matches no keyword changes nothing and raises no error.
void ApplyDumperOption(DumperSettings& settings, std::string_view optionText) {
    const std::string upper = util::UpperCase(optionText);
    const std::string_view u = upper;
    if (BeginsWith(u, "FONT")) {
        // A name in double quotes comes without them.
        settings.fontBaseName = std::string(util::NameInText(AfterEquals(u), false));
    } else if (BeginsWith(u, "WIDTH")) {
        settings.width = DumperOptionValue(u, 0.01, 1000, 10);
    } else if (BeginsWith(u, "HEIGHT")) {
        settings.height = DumperOptionValue(u, 0.01, 1000, 10);
    } else if (BeginsWith(u, "PITCH")) {
        // Given in degrees, kept in radians: 30 becomes about 0.524, while 75 is out of range and
        // becomes 0.
        settings.pitch = DumperOptionValue(u, -60, 60, 0) * kPi / 180;
    } else if (BeginsWith(u, "STEP")) {
        // 0 is allowed and stands for the cell width, which ReadDumperSettings fills in at the
        // end.
        settings.step = DumperOptionValue(u, 0, 1000, 10);
    } else if (BeginsWith(u, "SIZE")) {
        // Sets both sides, so the order of options counts: "-SIZE=20 -WIDTH=15" gives 15 by 20,
        // the reverse 20 by 20.
        double v = DumperOptionValue(u, 0.01, 1000, 10);
        settings.width = v;
        settings.height = v;
    }
}

std::vector<std::string> DumperConfigPaths(const std::vector<std::string>& words,
                                           const std::vector<std::string>& configFolders) {
    std::string name = "mojixy.cfg";
    for (const std::string& word : words) {
        if (word[0] == '=') name = word.substr(1);
    }
    return util::ConfigurationPaths(name, configFolders);
}

std::string ReadDumperConfig(DumperSettings& settings, const std::vector<std::string>& words,
                             const std::vector<std::string>& configFolders) {
    util::TextFileReader config;
    const std::string path = config.OpenFirstConfiguration(DumperConfigPaths(words, configFolders));
    // A missing configuration file is no error; the settings stay as they were.
    if (path.empty()) return path;
    while (!config.AtEnd()) ApplyDumperOption(settings, config.ReadLine());
    config.Close();
    return path;
}

void ReadDumperSettings(DumperSettings& settings, const std::vector<std::string>& words,
                        const std::vector<std::string>& configFolders, bool textFromUtf8) {
    // Clears everything from an earlier use, the text and its two flags included, as words are
    // appended below.
    settings = DumperSettings();
    settings.configRead = ReadDumperConfig(settings, words, configFolders);
    for (const std::string& word : words) {
        // A word that begins with either sign is taken as an option, known or not, and never
        // becomes text.
        if (word[0] == '-' || word[0] == '/') {
            ApplyDumperOption(settings, std::string_view(word).substr(1));
        } else if (word[0] != '=') {
            // Words with "=" in front are left out here, because DumperConfigPaths has already
            // used them.
            const std::string shiftJis = font::TextWordAsShiftJis(platform::TextOfWord(word), textFromUtf8);
            if (!textFromUtf8 && util::IsUtf8WithNonAscii(shiftJis)) settings.dumpTextLooksUtf8 = true;
            // Measured before joining, with one byte for the separator: 250 bytes and a word of 5
            // make 256, one more than the 255 that the hint in DumperMain names.
            if (settings.dumpText.size() + (settings.dumpText.empty() ? 0 : 1) + shiftJis.size() > util::kMaxText) {
                settings.dumpTextCut = true;
            }
            util::JoinWord(settings.dumpText, shiftJis);
        }
    }
    // Done after all sources are read, so that a width given after the step still counts: "-STEP=0
    // -WIDTH=20" advances by 20.
    if (settings.step == 0) settings.step = settings.width;
}

void WriteDumperUsage(util::OutputBuffer& out) {
    static const char* const kLines[] = {
        "QS to coordinates 0.04 (94/07/22)",
        "usage:",
        "        mojixy [option] string > outfile",
        "          -FONT=       font name",
        "          -SIZE=       size(mm)",
        "          -WIDTH=      width(mm)",
        "          -HEIGHT=     height(mm)",
        "          -PITCH=      pitch(dig)",
        "          -STEP=       step(mm)",
        "",
    };
    for (const char* line : kLines) out.AppendLine(line);
}

void DumpText(DumperSettings& settings, font::GlyphSource& font, util::OutputBuffer& out) {
    PointWriter writer(settings, out);
    // The text is taken out of the settings before the walk, so a second call with the same
    // settings writes nothing.
    const std::string text = settings.dumpText;
    settings.dumpText.clear();
    layout::ForEachCharacter(text, {settings.width, settings.height, settings.step},
                             [&](font::GlyphCode code, const layout::Cell& cell) {
                                 // The cell must be set first, because WalkGlyph calls back into
                                 // the writer, which converts with it.
                                 writer.SetCell(cell);
                                 font.WalkGlyph(code, writer);
                             });
}

int DumperMain(const std::vector<std::string>& words, const std::string& programDirectory,
               bool textFromUtf8, util::OutputBuffer& out) {
    // A call without words is a request for the usage, so no hint is given.
    if (words.empty()) {
        WriteDumperUsage(out);
        return 0;
    }
    // Beside the program; where there is none, in the installed layout's
    // configuration folders.
    const std::vector<std::string> configFolders = util::ConfigurationFolders(programDirectory);
    DumperSettings settings;
    ReadDumperSettings(settings, words, configFolders, textFromUtf8);
    if (settings.dumpText.empty() || settings.fontBaseName.empty()) {
        const std::string config =
            settings.configRead.empty()
                ? "no configuration file " + util::ListOfPlaces(DumperConfigPaths(words, configFolders))
                : "configuration read from " + settings.configRead;
        // When both are missing, only the text is named.
        Hint(std::string(settings.dumpText.empty() ? "no text" : "no font") + " given, so the usage follows (" +
             config + ")");
        WriteDumperUsage(out);
        return 0;
    }
    if (settings.dumpTextCut) Hint("the text was cut to its first 255 bytes");
    if (settings.dumpTextLooksUtf8) {
        Hint("the text looks like UTF-8, but the locale is not UTF-8, so it is drawn as Shift-JIS; convert it with "
             "iconv -t CP932 (or set a UTF-8 locale)");
    }
    // Checked before the font is looked for, so a line font is refused whether or not its file
    // exists.
    if (util::IsLineFontName(settings.fontBaseName)) {
        Hint(kLineFontsRefused);
        return kLineFontStatus;
    }
    // A name without a directory that is not in the current directory may
    // lie beside the program or in the installed fonts' folder.
    const std::string base = util::LocateFontBase(settings.fontBaseName, programDirectory);
    // Declared before the font that is given it, so it is still there when the font is destroyed.
    unsigned char buffer[1024];
    font::StrokeFont font;
    font.SetFont(base, buffer, sizeof buffer);
    try {
        DumpText(settings, font, out);
    } catch (const util::RunStop& stop) {
        // Caught only to add a hint: the same exception goes on to the caller, which ends the run.
        if (stop.kind() == util::RunStop::Kind::FontNotFound) {
            // The length is tested first, since size() - 4 would wrap around for a shorter name.
            const bool first = stop.fileName().size() >= 4 &&
                               stop.fileName().compare(stop.fileName().size() - 4, 4, ".qs1") == 0;
            Hint(util::FontNotFoundHint(stop.fileName(), programDirectory, first && base == settings.fontBaseName));
        }
        throw;
    }
    font.CloseFont();
    return 0;
}

}  // namespace mojixy
