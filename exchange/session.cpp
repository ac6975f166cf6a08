#include "exchange/session.h"

#include <cstdint>
#include <cstdio>

#include "util/run_stop.h"

namespace exchange {

using platform::IoOp;

namespace {

// The new content is sent on to the disk every few megabytes while it is
// written, so that forcing it there at the hand-over finds little left.
constexpr std::uint64_t kWriteBackEvery = std::uint64_t{4} << 20;

// The messages of the placeholder, in Shift-JIS.
constexpr const char* kNotFinished =
    "\x95\xCF\x8A\xB7\x82\xAA\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";  // "変換が終わっていません"
constexpr const char* kKeptIn = "\x81" "B\x8C\xB3\x82\xCC\x83" "f\x81[\x83^\x82\xCD jwc_temp.$$$ "
                                "\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB7";  // "。元のデータは jwc_temp.$$$ にあります"
constexpr const char* kOpen = "\x81i";   // "（"
constexpr const char* kClose = "\x81j";  // "）"
constexpr const char* kInterrupted = "\x92\x86\x92" "f\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";  // "中断されました"
constexpr const char* kRuntimeError = "\x8E\xC0\x8Ds\x8E\x9E\x83G\x83\x89\x81[ ";  // "実行時エラー "

struct Reason {
    int status;
    const char* text;
};

constexpr Reason kReasons[] = {
    {2, "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // ファイルが見つかりません
    {3, "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // ファイルが見つかりません
    {4, "\x8AJ\x82\xA2\x82\xC4\x82\xA2\x82\xE9\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC"
        "\x82\xB7"},  // 開いているファイルが多すぎます
    {5, "\x83" "A\x83N\x83Z\x83X\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD"},  // アクセスが拒否されました
    {8, "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // メモリが足りません
    {203, "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // メモリが足りません
    {101, "\x83" "f\x83" "B\x83X\x83N\x82\xAA\x82\xA2\x82\xC1\x82\xCF\x82\xA2\x82\xC5\x82\xB7"},  // ディスクがいっぱいです
    {150, "\x83" "f\x83" "B\x83X\x83N\x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E~\x82\xC5\x82\xB7"},  // ディスクが書き込み禁止です
    {205, "\x90\x94\x92l\x82\xAA\x94\xCD\x88\xCD\x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB5\x82\xBD"},  // 数値が範囲を超えました
};

// ディスクの読み書きに失敗しました: the device errors.
constexpr const char* kDeviceFault = "\x83" "f\x83" "B\x83X\x83N\x82\xCC\x93\xC7\x82\xDD\x8F\x91\x82\xAB\x82\xC9"
                                     "\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// A placeholder is a few hundred bytes at most.
constexpr std::uint64_t kPlaceholderMax = 1024;

void Hint(const std::string& text) { platform::WriteStandardError("mojicad: " + text); }

std::string ReadSmallFile(const std::string& path, std::uint64_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    platform::File file;
    if (!file.OpenRead(path)) util::FailIo(IoOp::Open);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const long n = file.Read(&bytes[got], bytes.size() - got);
        if (n < 0) util::FailIo(IoOp::Read);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

std::string PlaceholderLine(std::string_view reason) {
    std::string line = "he";
    line += kNotFinished;
    if (!reason.empty()) {
        line += kOpen;
        line += reason;
        line += kClose;
    }
    line += kKeptIn;
    line += "\r\n";
    return line;
}

std::string FailureReason(int status) {
    if (status == 255) return kInterrupted;
    char number[8];
    std::snprintf(number, sizeof number, "%03d", status % 1000);
    std::string reason = kRuntimeError + std::string(number);
    const char* text = status >= 151 && status <= 162 ? kDeviceFault : nullptr;
    for (const Reason& r : kReasons) {
        if (r.status == status) text = r.text;
    }
    if (text != nullptr) reason += std::string(" ") + text;
    return reason;
}

bool LeftByUnfinishedRun(std::string_view bytes) {
    if (bytes.empty()) return true;
    if (bytes.size() > kPlaceholderMax || bytes.compare(0, 2, "he") != 0) return false;
    // One line, ended by CR LF.
    const std::size_t end = bytes.find('\r');
    return end != std::string_view::npos && end + 2 == bytes.size() && bytes[end + 1] == '\n';
}

ExchangeSession::~ExchangeSession() {
    if (!started_) return;
    outgoing_.Abandon();
    pending_.Abandon();
    platform::SetInterruptMessage(std::string(), std::string());
}

bool ExchangeSession::StartExchange(ExchangeState& state) {
    // Nothing is touched, not even the lock, where the host left no file; a
    // file that is there and cannot be read is an error, not "no file".
    platform::Probe probe = platform::ProbeForReading(kExchangeFile);
    if (probe == platform::Probe::Fails) util::FailIo(IoOp::Open);
    if (probe == platform::Probe::Missing) {
        state.recordCode = code::kNoSession;
        return false;
    }
    if (!lock_.Acquire(kLockFile, kLockWaitMs)) {
        if (lock_.TimedOut()) {
            Hint(std::string("another run is converting in this folder (it holds ") + kLockFile +
                 "); nothing was touched: run again when it has ended");
        } else {
            Hint(std::string("cannot create the lock file ") + kLockFile + " here; nothing was touched");
        }
        util::FailIo(IoOp::Lock);
    }
    // The run that held the lock may have ended with the file gone.
    probe = platform::ProbeForReading(kExchangeFile);
    if (probe == platform::Probe::Fails) util::FailIo(IoOp::Open);
    if (probe == platform::Probe::Missing) {
        lock_.Release();
        state.recordCode = code::kNoSession;
        return false;
    }
    platform::RemoveOrphanTemporaries(kExchangeFile);

    // The host's file, or what a run which did not finish left beside the
    // host's lines.
    std::uint64_t size = 0;
    const bool regular = platform::SizeOfFile(kExchangeFile, size);
    const platform::Kind aside = platform::KindOf(kMovedAsideFile);
    recovered_ = aside == platform::Kind::Regular && regular && size <= kPlaceholderMax &&
                 LeftByUnfinishedRun(ReadSmallFile(kExchangeFile, size));
    if (recovered_) {
        Hint(std::string("converting the host's lines kept in ") + kMovedAsideFile +
             " by a run that did not finish");
    } else {
        if (aside != platform::Kind::Missing && !platform::RemoveFile(kMovedAsideFile)) {
            util::FailIo(IoOp::Delete);
        }
        // From here on the host's lines are in "jwc_temp.$$$": under a second
        // name of the same file, so that "jwc_temp.txt" never goes missing,
        // where the file system has such names and the file is a plain one.
        bool linked = false;
        if (regular) {
            linked = platform::LinkFile(kExchangeFile, kMovedAsideFile);
            if (!linked && !platform::NoLinks()) util::FailIo(IoOp::Rename);
        }
        if (!linked && !platform::RenameFile(kExchangeFile, kMovedAsideFile)) util::FailIo(IoOp::Rename);
        // Only now may a failure put a placeholder in "jwc_temp.txt"'s place.
        started_ = true;
        IoOp failed;
        if (!WritePlaceholder(std::string(), failed)) util::FailIo(failed);
    }
    started_ = true;
    incoming_.Open(kMovedAsideFile);
    CreatePending();
    state.recordCode = code::kStarted;
    return true;
}

bool ExchangeSession::WritePlaceholder(std::string_view reason, IoOp& failed) {
    platform::ReplacingFile placeholder;
    failed = IoOp::Create;
    if (!placeholder.Begin(kExchangeFile, false)) return false;
    const std::string line = PlaceholderLine(reason);
    failed = IoOp::Write;
    if (!placeholder.file().WriteAll(line.data(), line.size())) return false;
    failed = IoOp::Close;
    if (!placeholder.Finish()) return false;
    failed = IoOp::Rename;
    return placeholder.Rename();
}

void ExchangeSession::CreatePending() {
    // From here on an interrupt says so in the placeholder (which stands as
    // "jwc_temp.txt" now), and removes the pending file once it is there.
    platform::SetInterruptMessage(kExchangeFile, PlaceholderLine(FailureReason(255)));
    if (!pending_.Begin(kExchangeFile, false)) util::FailIo(IoOp::Create);
    outgoing_.Attach(std::move(pending_.file()), kWriteBackEvery);
}

void ExchangeSession::WriteMessage(std::string_view kind, std::string_view text) {
    outgoing_.Append(kind);
    outgoing_.AppendLine(text);
}

void ExchangeSession::HandOver() {
    incoming_.Close();
    outgoing_.FlushToDisk();
    outgoing_.Close();
    // Before the result takes the placeholder's place, which an interrupt
    // must then leave alone.
    platform::SetInterruptMessage(std::string(), std::string());
    if (!pending_.Rename()) util::FailIo(IoOp::Rename);
    started_ = false;
}

void ExchangeSession::EndExchange() {
    HandOver();
    if (!platform::RemoveFile(kMovedAsideFile)) util::FailIo(IoOp::Delete);
    lock_.Release();
}

void ExchangeSession::EndWithOnlyMessage(std::string_view kind, std::string_view text) {
    outgoing_.Abandon();
    pending_.Abandon();
    CreatePending();
    WriteMessage(kind, text);
    // The host's lines stay in "jwc_temp.$$$": nothing of them was converted.
    HandOver();
    lock_.Release();
}

void ExchangeSession::RecordFailure(int status) {
    if (!started_) return;
    outgoing_.Abandon();
    pending_.Abandon();
    platform::SetInterruptMessage(std::string(), std::string());
    // Where even this cannot be written (a full disk), the placeholder that
    // says the run did not finish stays.
    IoOp failed;
    WritePlaceholder(FailureReason(status), failed);
    started_ = false;
    Hint(std::string("the run did not finish; the host's lines are kept in ") + kMovedAsideFile +
         " and a new run converts them");
}

}  // namespace exchange
