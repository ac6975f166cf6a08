// The hand-over of the host's exchange file. The host's "jwc_temp.txt" is
// moved aside as "jwc_temp.$$$" and read from there; a new, empty
// "jwc_temp.txt" is created at once. What the converter writes goes to a
// temporary file beside it, which replaces "jwc_temp.txt" in one rename when
// the session ends in order: the host never finds a partial result.
#pragma once

#include <string>
#include <string_view>

#include "exchange/records.h"
#include "util/text_file.h"

namespace exchange {

constexpr const char* kExchangeFile = "jwc_temp.txt";
constexpr const char* kMovedAsideFile = "jwc_temp.$$$";
constexpr const char* kPendingFile = "jwc_temp.new";

class ExchangeSession {
public:
    ExchangeSession() = default;
    // A session that did not end in order leaves "jwc_temp.$$$" in place,
    // "jwc_temp.txt" empty, and removes the pending file.
    ~ExchangeSession();
    ExchangeSession(const ExchangeSession&) = delete;
    ExchangeSession& operator=(const ExchangeSession&) = delete;

    // Takes the host's file over and sets the state to kStarted; without a
    // "jwc_temp.txt" sets kNoSession, touches nothing and returns false.
    bool StartExchange(ExchangeState& state);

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

private:
    void CreatePending();
    // Closes both files and puts what was written in place of "jwc_temp.txt".
    void HandOver();

    util::TextFileReader incoming_;
    util::OutputBuffer outgoing_;
    bool started_ = false;
};

}  // namespace exchange
