#include "font/binary_reader.h"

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
    if (!file_.OpenRead(name)) return false;
    filled_ = 0;
    next_ = 0;
    positionLost_ = false;
    return true;
}

void BinaryReader::Seek(std::uint32_t position) {
    filled_ = 0;
    next_ = 0;
    if (!file_.IsOpen()) return;
    positionLost_ = !file_.Seek(position);
}

std::uint16_t BinaryReader::ReadWord() {
    const unsigned low = ReadByte();
    const unsigned high = ReadByte();
    return static_cast<std::uint16_t>(high << 8 | low);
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
        if (!file_.IsOpen() || positionLost_ || size_ == 0) return kMissingByte;
        const long count = file_.Read(buffer_, size_);
        if (count <= 0) return kMissingByte;
        filled_ = static_cast<std::size_t>(count);
    }
    return buffer_[next_++];
}

}  // namespace font
