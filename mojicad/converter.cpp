#include "mojicad/converter.h"

#include <new>

#include "exchange/session.h"
#include "mojicad/layout.h"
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

// A short hint on standard error, where the user would otherwise see nothing.
void Hint(const std::string& text) { platform::WriteStandardError("mojicad: " + text); }

// Steps from the font list to the end of the drawing run.
void Convert(ConverterSettings& settings, exchange::ExchangeState& state,
             exchange::ExchangeSession& session, const std::string& programDirectory) {
    const std::string listPath = programDirectory + "mojicad.cfg";
    if (!ReadFontList(settings, listPath)) {
        session.WriteMessage("he", kNoFontList);
        Hint("no font list " + listPath);
        return;
    }
    // The name is checked as the font reader will open it: in the current
    // directory, or beside the program where it holds no directory.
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
    if (settings.copyMode) {
        RunCopyMode(converter);
    } else if (settings.drawText.empty()) {
        session.WriteMessage("he", kNoText);
    } else {
        if (settings.drawTextCut) Hint("the text was cut to its first 255 bytes");
        RunTextMode(converter);
    }
    font.CloseFont();
    if (session.incoming().SawLineFeedInLine()) {
        Hint(std::string(exchange::kExchangeFile) +
             " has lines that end in LF alone, which read as one long line: the exchange file needs CR LF "
             "line ends (unix2dos)");
    }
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
    }
    return 0;
}

}  // namespace mojicad
