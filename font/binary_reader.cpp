/*
 * Hands out a file's bytes through the borrowed buffer, refilling it when ReadByte finds next_
 * equal to filled_. Attach, Seek and Close set both to zero, so nothing from an earlier file or
 * position is handed out. ReadBytes works from its own position argument and leaves that state
 * alone.
 */
#include "font/binary_reader.h"

#include "util/run_stop.h"

#include <cstring>
#include <utility>

namespace font {

namespace {

constexpr unsigned kMissingByte = 0xFF;

}  // namespace

void BinaryReader::SetBuffer(unsigned char* buffer, std::uint16_t size) {
    buffer_ = buffer;
    size_ = buffer == nullptr ? 0 : size;
    filled_ = 0;
    next_ = 0;
}

bool BinaryReader::Open(const std::string& name) {
    Close();
    platform::File file;
    if (!file.OpenRead(name)) return false;
    Attach(std::move(file));
    return true;
}

void BinaryReader::Attach(platform::File file) {
    file_ = std::move(file);
    filled_ = 0;
    next_ = 0;
    position_ = 0;
}

void BinaryReader::Seek(std::uint32_t position) {
    filled_ = 0;
    next_ = 0;
    position_ = position;
}

std::uint16_t BinaryReader::ReadWord() {
    // Separate statements fix the order of the two reads, which a single expression would leave to
    // the compiler. Bytes 0x34, 0x12 give 0x1234.
    const unsigned low = ReadByte();
    const unsigned high = ReadByte();
    return static_cast<std::uint16_t>(high << 8 | low);
}

void BinaryReader::ReadBytes(std::uint64_t position, unsigned char* into, std::size_t size) {
    std::size_t got = 0;
    // A read may give less than asked before the end (a device, a signal):
    // the rest is asked for again until the end or a failure.
    while (got < size && file_.IsOpen()) {
        const long count = file_.ReadAt(into + got, size - got, position + got);
        if (count < 0) util::FailIo(platform::IoOp::Read);
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
    }
    std::memset(into + got, kMissingByte, size - got);
}

void BinaryReader::Close() {
    file_.Close();
    filled_ = 0;
    next_ = 0;
}

unsigned BinaryReader::ReadByte() {
    if (next_ == filled_) {
        filled_ = 0;
        next_ = 0;
        if (!file_.IsOpen() || size_ == 0) return kMissingByte;
        const long count = file_.ReadAt(buffer_, size_, position_);
        if (count < 0) util::FailIo(platform::IoOp::Read);
        if (count == 0) return kMissingByte;
        filled_ = static_cast<std::size_t>(count);
        // Advances by the bytes really read, not by size_, so after a short read the next refill
        // continues without a gap.
        position_ += filled_;
    }
    return buffer_[next_++];
}

}  // namespace font
