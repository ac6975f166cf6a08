#include "mojicad/converter.h"

#include <new>

#include "exchange/session.h"
#include "font/fallback.h"
#include "font/line_font.h"
#include "mojicad/copy_mode.h"
#include "mojicad/text_mode.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/text_file.h"
#include "util/run_stop.h"
#include "util/text.h"

namespace mojicad {

namespace {

// The messages to the host, in Shift-JIS.
constexpr const char* kNoFontList =
    "MOJICAD.CFG \x83" "t\x83" "@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC"
    "\x82\xB9\x82\xF1";  // "MOJICAD.CFG ファイルが見つかりません"
constexpr const char* kFontFile =
    "\x83" "t\x83" "H\x83\x93\x83" "g\x83" "t\x83" "@\x83" "C\x83\x8B";  // "フォントファイル"
constexpr const char* kNotFound =
    "\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // "が見つかりません"
constexpr const char* kNoText =
    "\x95\xB6\x8E\x9A\x97\xF1\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // "文字列がありません"

// A text keeps its first 255 bytes, also when a long name makes it longer.
std::string FontFileMessage(const std::string& name) {
    std::string message = kFontFile;
    util::AppendText(message, name);
    util::AppendText(message, kNotFound);
    return message;
}

// A text word read as Shift-JIS (no UTF-8 locale) that is UTF-8.
constexpr const char* kTextLooksUtf8 =
    "the text looks like UTF-8, but the locale is not UTF-8, so it is drawn as Shift-JIS; convert it with iconv "
    "-t CP932 (or set a UTF-8 locale)";

// A short hint on standard error, where the user would otherwise see nothing.
void Hint(const std::string& text) { platform::WriteStandardError("mojicad: " + text); }

// The drawing run in font: copy mode or text mode as the settings say.
void Draw(Converter& converter) {
    ConverterSettings& settings = converter.settings;
    if (settings.copyMode) {
        RunCopyMode(converter);
    } else if (settings.drawText.empty()) {
        converter.session.WriteMessage("he", kNoText);
    } else {
        if (settings.drawTextCut) Hint("the text was cut to its first 255 bytes");
        if (settings.drawTextLooksUtf8) Hint(kTextLooksUtf8);
        RunTextMode(converter);
    }
}

// A font list line that names a line font (.lff): its file looked up and
// read whole, the run drawn in it, and the characters it lacks told.
void ConvertInLineFont(ConverterSettings& settings, exchange::ExchangeState& state,
                       exchange::ExchangeSession& session, const std::string& programDirectory) {
    const std::string path = util::LocateLineFont(settings.fontBaseName, programDirectory);
    const platform::Probe file = platform::ProbeForReading(path);
    if (file == platform::Probe::Fails) util::FailIo(platform::IoOp::Open);
    if (file == platform::Probe::Missing) {
        session.WriteMessage("he", FontFileMessage(settings.fontBaseName));
        Hint(util::LineFontNotFoundHint(settings.fontBaseName, programDirectory));
        return;
    }
    font::LineFont lineFont = font::LineFont::Load(path);
    Converter converter{settings, state, session, lineFont};
    converter.lineFont = &lineFont;
    Draw(converter);
    if (!converter.missing.empty()) {
        Hint(settings.fontBaseName + " has no glyph for " +
             platform::Utf8ToTextEncoding(font::MissingCharactersList(converter.missing)));
    }
}

// A font list line that names a stroke font: its files found by base name.
void ConvertInStrokeFont(ConverterSettings& settings, exchange::ExchangeState& state,
                         exchange::ExchangeSession& session, const std::string& programDirectory,
                         const std::string& listPath) {
    // The name is checked as the font reader will open it: in the current
    // directory, or beside the program or in the installed fonts' folder
    // where it holds no directory.
    const std::string base = util::LocateFontBase(settings.fontBaseName, programDirectory);
    const platform::Probe firstFile = platform::ProbeForReading(platform::FindFileIgnoringCase(base + ".qs1"));
    // A font that is there and cannot be opened (no permission, too many
    // open files) is a run-time error, not a missing font.
    if (firstFile == platform::Probe::Fails) util::FailIo(platform::IoOp::Open);
    if (firstFile == platform::Probe::Missing) {
        session.WriteMessage("he", FontFileMessage(settings.fontBaseName));
        Hint(settings.fontBaseName.empty() ? "no font named by usable line " +
                                                 std::to_string(settings.fontNumber) + " of " + listPath
                                           : util::FontNotFoundHint(base + ".qs1", programDirectory, true));
        return;
    }
    unsigned char buffer[1024];
    font::StrokeFont font;
    font.SetFont(base, buffer, sizeof buffer);
    Converter converter{settings, state, session, font, base};
    converter.strokeFont = &font;
    Draw(converter);
    font.CloseFont();
}

// Steps from the font list to the end of the drawing run.
void Convert(ConverterSettings& settings, exchange::ExchangeState& state,
             exchange::ExchangeSession& session, const std::string& programDirectory) {
    // Beside the program; where there is none, in the installed layout's
    // configuration folders.
    const std::vector<std::string> lists =
        util::ConfigurationPaths("mojicad.cfg", util::ConfigurationFolders(programDirectory));
    const std::string listPath = ReadFontList(settings, lists);
    if (listPath.empty()) {
        session.WriteMessage("he", kNoFontList);
        Hint("no font list " + util::ListOfPlaces(lists));
        return;
    }
    if (util::IsLineFontName(settings.fontBaseName)) {
        ConvertInLineFont(settings, state, session, programDirectory);
    } else {
        ConvertInStrokeFont(settings, state, session, programDirectory, listPath);
    }
    if (session.incoming().SawLineFeedInLine()) {
        Hint(std::string(exchange::kExchangeFile) +
             " has lines that end in LF alone, which read as one long line: the exchange file needs CR LF "
             "line ends (unix2dos)");
    }
}

// The usage: the options, the files, where the font list is read.
void WriteUsage(util::OutputBuffer& out, const std::string& programDirectory) {
    static const char* const kLines[] = {
        "usage: mojicad [-Fn] [-Wn] [-Hn] [-Pn] [-Sn] [-Dn] [-C[n]] [text ...]",
        "Run by the host program in the folder of its exchange file jwc_temp.txt: draws",
        "the text at the host's point 1, or with -C every text item of the file, as the",
        "line segments of its glyphs, and hands the file back with them.",
        "  -Fn    the font: usable line n of the font list, from 0 (0 to 20)",
        "  -Wn    cell width of a full-width character (0.01 to 1000, default 10)",
        "  -Hn    cell height (0.01 to 1000, default: the width)",
        "  -Pn    slant in degrees (-60 to 60, default 0)",
        "  -Sn    advance after a full-width character (0 to 1000, default: the width)",
        "  -D1    vertical writing",
        "  -C     copy mode: the file's ch and cv records; -C1 also writes the others back",
        "  --help, /?   this text; no file is read or written",
        "Options also begin with /. Files: jwc_temp.txt in the current folder, replaced",
        "by the result; the font list mojicad.cfg (one font base name per line), the",
    };
    out.AppendLine(kBanner);
    for (const char* line : kLines) out.AppendLine(line);
    out.AppendLine("first of " +
                   util::ListOfPlaces(util::ConfigurationPaths("mojicad.cfg", util::ConfigurationFolders(programDirectory))) +
                   ".");
}

// Why there is no session: no "jwc_temp.txt" here, perhaps one of another case.
void HintNoExchangeFile() {
    std::string hint = std::string("no ") + exchange::kExchangeFile + " in " + platform::CurrentDirectory();
    const std::string other = platform::FindFileIgnoringCase(exchange::kExchangeFile);
    if (other != exchange::kExchangeFile) {
        hint += " (there is " + other + ", but the name must be " + exchange::kExchangeFile + ")";
    }
    Hint(hint);
}

}  // namespace

int ConverterMain(const std::vector<std::string>& words, const std::string& programDirectory,
                  bool textFromUtf8, util::OutputBuffer& out) {
    ConverterSettings settings;
    ReadCommandLine(settings, words, textFromUtf8);
    if (settings.help) {
        // Asked for by a person, never by the host: standard output, as
        // the banner, and no file is touched.
        WriteUsage(out, programDirectory);
        return 0;
    }
    out.Append(kBanner);
    // On the screen while the run goes on, and kept by a Ctrl-C.
    out.Flush();
    exchange::ExchangeState state;
    exchange::ExchangeSession session;
    try {
        if (!session.StartExchange(state)) {
            HintNoExchangeFile();
            return 0;
        }
        try {
            Convert(settings, state, session, programDirectory);
        } catch (const util::RunStop& stop) {
            if (stop.kind() != util::RunStop::Kind::FontNotFound) throw;
            // A font file that cannot be opened in the middle of a run: the
            // host hears of it instead of receiving a part of the conversion.
            out.AppendLine(stop.line());
            Hint(util::FontNotFoundHint(stop.fileName(), programDirectory, false) + "; " +
                 exchange::kMovedAsideFile + " keeps the host's lines");
            session.EndWithOnlyMessage("he", FontFileMessage(stop.fileName()));
            return 0;
        }
        session.EndExchange();
    } catch (const util::RunStop& stop) {
        session.RecordFailure(stop.status());
        throw;
    } catch (const std::bad_alloc&) {
        session.RecordFailure(203);
        throw;
    } catch (const std::exception&) {
        session.RecordFailure(util::kUnexpectedFailure);
        throw;
    }
    return 0;
}

}  // namespace mojicad
