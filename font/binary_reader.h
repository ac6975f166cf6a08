// The buffered binary reader: one file at a time, read as little-endian 16-bit
// words through a buffer that the caller lends. Reads are positional: moving
// to a position asks nothing of the system, and each refill of the buffer is
// one read at the position reached. Bytes that are not there (at or past the
// end of the file, no file open) read as 0xFF; a read that fails (a device
// error) ends the run by the run-time error rule, so that no result drawn
// from bytes never read counts as complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace font {

class BinaryReader {
public:
    // Every later read goes through buffer (size bytes, owned by the caller,
    // which keeps it alive while the reader is used). The buffer is refilled
    // with reads of its whole size. A null buffer or size 0 reads nothing.
    void SetBuffer(unsigned char* buffer, std::uint16_t size);
    // Opens an existing file for reading only, closing the one open before.
    // A directory does not open. Reading starts at position 0.
    bool Open(const std::string& name);
    // Takes over a file already open for reading, as Open would leave it.
    void Attach(platform::File file);
    bool IsOpen() const { return file_.IsOpen(); }
    // The next read starts at position (from the start of the file); what was
    // buffered is discarded. A position past the end is accepted.
    void Seek(std::uint32_t position);
    // The next two bytes, the first one low.
    std::uint16_t ReadWord();
    // size bytes from position straight into the caller's memory, not
    // through the buffer, which keeps what it holds; bytes that cannot be
    // had are 0xFF there too.
    void ReadBytes(std::uint64_t position, unsigned char* into, std::size_t size);
    // Closes the open file; no effect when none is open.
    void Close();

private:
    unsigned ReadByte();

    platform::File file_;
    unsigned char* buffer_ = nullptr;
    std::uint16_t size_ = 0;
    std::size_t filled_ = 0;      // bytes of the buffer holding file data
    std::size_t next_ = 0;        // the next of them to hand out
    std::uint64_t position_ = 0;  // of the file byte after the buffered ones
};

}  // namespace font
