#include "exchange/session.h"

#include <cstdint>

#include "platform/platform.h"
#include "util/files.h"
#include "util/run_stop.h"

namespace exchange {

using platform::IoOp;

namespace {

// The new content is sent on to the disk every few megabytes while it is
// written, so that forcing it there at the hand-over finds little left.
constexpr std::uint64_t kWriteBackEvery = std::uint64_t{4} << 20;

}  // namespace

ExchangeSession::~ExchangeSession() {
    if (!started_) return;
    outgoing_.Abandon();
    platform::RemoveFile(kPendingFile);
    platform::ClearInterruptCleanup();
}

bool ExchangeSession::StartExchange(ExchangeState& state) {
    if (!util::FileExists(kExchangeFile)) {
        state.recordCode = code::kNoSession;
        return false;
    }
    if (util::FileExists(kMovedAsideFile) && !platform::RemoveFile(kMovedAsideFile)) {
        util::FailIo(IoOp::Delete);
    }
    // From here on an interrupt removes the pending file and nothing else:
    // set before the host's file moves, so that at every moment the host's
    // lines are either "jwc_temp.txt" or "jwc_temp.$$$", and no pending file
    // is left behind.
    platform::SetInterruptCleanup(kPendingFile);
    started_ = true;
    if (!platform::RenameFile(kExchangeFile, kMovedAsideFile)) util::FailIo(IoOp::Rename);
    incoming_.Open(kMovedAsideFile);
    platform::File empty;
    if (!empty.Create(kExchangeFile)) util::FailIo(IoOp::Create);
    if (!empty.Close()) util::FailIo(IoOp::Close);
    CreatePending();
    state.recordCode = code::kStarted;
    return true;
}

void ExchangeSession::CreatePending() {
    platform::SetInterruptCleanup(kPendingFile);
    platform::File pending;
    if (!pending.Create(kPendingFile)) util::FailIo(IoOp::Create);
    outgoing_.Attach(std::move(pending), kWriteBackEvery);
}

void ExchangeSession::WriteMessage(std::string_view kind, std::string_view text) {
    outgoing_.Append(kind);
    outgoing_.AppendLine(text);
}

void ExchangeSession::HandOver() {
    incoming_.Close();
    outgoing_.FlushToDisk();
    outgoing_.Close();
    if (!platform::ReplaceFile(kPendingFile, kExchangeFile)) util::FailIo(IoOp::Rename);
    platform::ClearInterruptCleanup();
    started_ = false;
}

void ExchangeSession::EndExchange() {
    HandOver();
    if (!platform::RemoveFile(kMovedAsideFile)) util::FailIo(IoOp::Delete);
}

void ExchangeSession::EndWithOnlyMessage(std::string_view kind, std::string_view text) {
    outgoing_.Abandon();
    CreatePending();
    WriteMessage(kind, text);
    // The host's lines stay in "jwc_temp.$$$": nothing of them was converted.
    HandOver();
}

}  // namespace exchange
