// The hand-over of the host's exchange file. One run at a time per folder:
// the session locks "jwc_temp.lck" before it touches a file. The host's
// "jwc_temp.txt" is kept as "jwc_temp.$$$" and read from there, and in its
// place stands a placeholder, one "he" line saying that the conversion has
// not finished and where the host's lines are, so that a run that ends in
// any way leaves the host a message rather than an empty file. What the
// converter writes goes to a temporary file beside it, which replaces the
// placeholder in one rename when the session ends in order: the host never
// finds a partial result. A later run that finds a placeholder beside
// "jwc_temp.$$$" converts the lines kept there.
#pragma once

#include <string>
#include <string_view>

#include "exchange/records.h"
#include "platform/platform.h"
#include "util/text_file.h"

namespace exchange {

constexpr const char* kExchangeFile = "jwc_temp.txt";
constexpr const char* kMovedAsideFile = "jwc_temp.$$$";
constexpr const char* kLockFile = "jwc_temp.lck";

// How long a run waits for another one in the same folder to end.
constexpr int kLockWaitMs = 10000;

// The placeholder's line: "he" and the message, with the reason in
// parentheses where there is one (empty: none yet), and CR LF.
std::string PlaceholderLine(std::string_view reason);
// The reason for a run-time error of that number, or for an interrupt.
std::string FailureReason(int status);
// True for what a run that did not convert the host's lines leaves as
// "jwc_temp.txt" beside "jwc_temp.$$$": a placeholder, the one message line
// of a run that stopped for a font file (any single "he" line: the host
// writes none), or an empty file (as earlier versions left it).
bool LeftByUnfinishedRun(std::string_view bytes);

class ExchangeSession {
public:
    ExchangeSession() = default;
    // A session that did not end in order leaves "jwc_temp.$$$" in place and
    // the placeholder in "jwc_temp.txt", and removes its temporary file.
    ~ExchangeSession();
    ExchangeSession(const ExchangeSession&) = delete;
    ExchangeSession& operator=(const ExchangeSession&) = delete;

    // Takes the host's file over (or the lines an unfinished run kept in
    // "jwc_temp.$$$") and sets the state to kStarted; without a
    // "jwc_temp.txt" sets kNoSession, touches nothing and returns false.
    bool StartExchange(ExchangeState& state);

    // True when this session took the host's lines over from a run that did
    // not finish.
    bool recovered() const { return recovered_; }

    // kind ("he" or "hd") directly followed by text, as one line.
    void WriteMessage(std::string_view kind, std::string_view text);

    util::TextFileReader& incoming() { return incoming_; }
    util::OutputBuffer& outgoing() { return outgoing_; }

    // Closes both files, hands the new content over as "jwc_temp.txt" and
    // deletes "jwc_temp.$$$".
    void EndExchange();

    // Drops everything written so far and ends the session with only this
    // message line in "jwc_temp.txt"; the host's lines stay in
    // "jwc_temp.$$$".
    void EndWithOnlyMessage(std::string_view kind, std::string_view text);

    // The run ends with the run-time error status: what was written is
    // dropped, and the placeholder says why where it can be rewritten.
    void RecordFailure(int status);

private:
    // Puts the placeholder with reason in place of "jwc_temp.txt"; false
    // where that failed (nothing then changed), with failed the kind of the
    // operation that did.
    bool WritePlaceholder(std::string_view reason, platform::IoOp& failed);
    void CreatePending();
    // Closes both files and puts what was written in place of "jwc_temp.txt".
    void HandOver();

    // Declared first: held until everything else is closed and removed.
    platform::FolderLock lock_;
    util::TextFileReader incoming_;
    util::OutputBuffer outgoing_;
    platform::ReplacingFile pending_;
    bool started_ = false;     // from taking the host's lines over to the hand-over
    bool recovered_ = false;
};

}  // namespace exchange
