#include "mojicad/converter.h"

#include "exchange/session.h"
#include "mojicad/layout.h"
#include "platform/platform.h"
#include "util/files.h"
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

// Steps from the font list to the end of the drawing run.
void Convert(ConverterSettings& settings, exchange::ExchangeState& state,
             exchange::ExchangeSession& session, const std::string& programDirectory) {
    if (!ReadFontList(settings, programDirectory + "mojicad.cfg")) {
        session.WriteMessage("he", kNoFontList);
        return;
    }
    // The name is checked as the font reader will open it.
    if (!util::FileExists(platform::FindFileIgnoringCase(settings.fontBaseName + ".qs1"))) {
        session.WriteMessage("he", FontFileMessage(settings.fontBaseName));
        return;
    }
    unsigned char buffer[1024];
    font::StrokeFont font;
    font.SetFont(settings.fontBaseName, buffer, sizeof buffer);
    Converter converter{settings, state, session, font};
    if (settings.copyMode) {
        RunCopyMode(converter);
    } else if (settings.drawText.empty()) {
        session.WriteMessage("he", kNoText);
    } else {
        RunTextMode(converter);
    }
    font.CloseFont();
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
    if (!session.StartExchange(state)) return 0;
    try {
        Convert(settings, state, session, programDirectory);
    } catch (const util::RunStop& stop) {
        if (stop.kind() != util::RunStop::Kind::FontNotFound) throw;
        // A font file that cannot be opened in the middle of a run: the host
        // hears of it instead of receiving a part of the conversion.
        out.AppendLine(stop.line());
        session.EndWithOnlyMessage("he", FontFileMessage(stop.fileName()));
        return 0;
    }
    session.EndExchange();
    return 0;
}

}  // namespace mojicad
