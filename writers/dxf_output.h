// The DXF writer's own: group lines formatted into blocks, the structure's
// fixed handles, and the writers of the file's sections.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "layout/layout.h"
#include "util/text_file.h"
#include "writers/dxf.h"

namespace writers::dxf {

// Fixed handles of the file's structure, all below the first entity's
// (HandleCounter::kFirstEntityHandle).
enum : unsigned {
    kVportTable = 1, kLtypeTable, kLayerTable, kStyleTable, kViewTable, kUcsTable, kAppidTable,
    kDimstyleTable, kBlockRecordTable,
    kActiveVport, kLtypeByBlock, kLtypeByLayer, kLtypeContinuous, kLayerZero, kLayerText, kStyleStandard,
    kAppidAcad, kDimstyleStandard, kModelSpaceRecord, kPaperSpaceRecord,
    kModelSpaceBlock, kModelSpaceEnd, kPaperSpaceBlock, kPaperSpaceEnd,
    kRootDictionary, kGroupDictionary,
};
static_assert(kGroupDictionary < HandleCounter::kFirstEntityHandle, "the entities' handles follow the structure's");

// The shortest text of the numbers met lately, by their bits: the points of
// a line of text share their y (and a glyph's strokes their x) many times.
class NumberCache {
public:
    // The text of x (not zero) at text; returns its end.
    char* Put(double x, char* text) {
        if (slots_.empty()) slots_.resize(kSlots);  // at the first number: many writers format only a few
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        Slot& slot = slots_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits)];
        // No slot holds the bits of 0 (x is never 0), so a fresh slot never matches.
        if (slot.bits != bits) {
            slot.bits = bits;
            slot.length = static_cast<std::uint32_t>(std::to_chars(slot.text, slot.text + sizeof slot.text, x).ptr -
                                                     slot.text);
        }
        std::memcpy(text, slot.text, sizeof slot.text);
        return text + slot.length;
    }

private:
    static constexpr int kSlotBits = 12;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    struct Slot {
        std::uint64_t bits = 0;
        std::uint32_t length = 0;
        char text[28] = {};  // the longest shortest form has 24 characters
    };
    std::vector<Slot> slots_;
};

// Where formatted bytes go: the output, or a worker's item (dxf_entities.cpp).
class Sink {
public:
    virtual void Put(std::string_view bytes) = 0;

protected:
    ~Sink() = default;
};

class OutputSink final : public Sink {
public:
    explicit OutputSink(util::OutputBuffer& out) : out_(out) {}
    void Put(std::string_view bytes) override { out_.Append(bytes); }

private:
    util::OutputBuffer& out_;
};

// Group code and value lines, formatted straight into a block that goes to
// the sink whole: a file of a thousand characters holds a few hundred
// thousand groups. Numbers are written as NumberText writes them.
class Groups {
public:
    explicit Groups(Sink* out = nullptr) : out_(out), block_(new char[kBlock]) {}
    // The bytes from here on go to out (the ones before are drained).
    void Retarget(Sink& out) { out_ = &out; }
    Groups(const Groups&) = delete;
    Groups& operator=(const Groups&) = delete;

    void Text(int code, std::string_view value) {
        Code(code);
        if (value.size() > kBlock / 2) {
            Drain();
            out_->Put(value);
        } else {
            char* c = Room(value.size());
            std::memcpy(c, value.data(), value.size());
            used_ += value.size();
        }
        LineEnd();
    }
    void Int(int code, long value) {
        Code(code);
        char* c = Room(24);
        used_ = static_cast<std::size_t>(std::to_chars(c, c + 24, value).ptr - block_.get());
        LineEnd();
    }
    void Real(int code, double value) {
        Code(code);
        Number(value);
        LineEnd();
    }
    // The groups 10 and 20 of a vertex.
    void Point(layout::Point p) {
        char* c = Room(2 * (kMaxNumber + 10));
        std::memcpy(c, " 10\r\n", 5);
        used_ += 5;
        Number(p.x);
        c = block_.get() + used_;
        std::memcpy(c, "\r\n 20\r\n", 7);
        used_ += 7;
        Number(p.y);
        LineEnd();
    }
    void Handle(int code, unsigned handle) {
        Code(code);
        char* c = Room(16);
        char* end = std::to_chars(c, c + 16, handle, 16).ptr;
        for (char* d = c; d != end; ++d) {
            if (*d >= 'a' && *d <= 'f') *d = static_cast<char>(*d - 'a' + 'A');  // as "%X" writes it
        }
        used_ = static_cast<std::size_t>(end - block_.get());
        LineEnd();
    }
    // Hands what is formatted to the output.
    void Drain() {
        out_->Put(std::string_view(block_.get(), used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 16;
    static constexpr std::size_t kMaxNumber = 32;

    // Room for n more bytes (n well below the block's size).
    char* Room(std::size_t n) {
        if (used_ + n + 2 > kBlock) Drain();
        return block_.get() + used_;
    }
    // The group code right-aligned in three characters, as "%3d" writes it.
    void Code(int code) {
        char* c = Room(24);
        char text[16];
        const char* end = std::to_chars(text, text + sizeof text, code).ptr;
        const std::size_t length = static_cast<std::size_t>(end - text);
        for (std::size_t i = length; i < 3; ++i) *c++ = ' ';
        std::memcpy(c, text, length);
        c += length;
        std::memcpy(c, "\r\n", 2);
        used_ = static_cast<std::size_t>(c + 2 - block_.get());
    }
    void Number(double x) {
        char* c = Room(kMaxNumber);
        if (x == 0) {
            *c = '0';  // also negative zero
            ++used_;
        } else {
            used_ = static_cast<std::size_t>(numbers_.Put(x, c) - block_.get());
        }
    }
    void LineEnd() {
        std::memcpy(block_.get() + used_, "\r\n", 2);  // Room keeps two bytes for it
        used_ += 2;
    }

    Sink* out_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    NumberCache numbers_;
};

// The drawing's extents: the box of every point, or the origin alone.
struct Extents {
    layout::Point lo;
    layout::Point hi;
};

// The sections, in the file's order; each from its SECTION to its ENDSEC.
// R12 has no handles, no subclass markers and no OBJECTS section.
void WriteHeader(Groups& g, const DxfOptions& options, const Extents& extents, unsigned handleSeed);
void WriteTables(Groups& g, const DxfOptions& options, const Extents& extents);
void WriteBlocks(Groups& g, const DxfOptions& options);
void WriteObjects(Groups& g, const DxfOptions& options);

// The file up to the entities' first, the ENTITIES section begun, for the
// drawing of the glyphs summarized.
void WriteBeforeEntities(Groups& g, const DxfOptions& options, const DxfSummary& summary);
// The entities of every glyph kept: to out after what g holds (drained
// first), on the workers where there are enough glyphs.
void WriteEntities(Groups& g, const DxfGlyphs& glyphs, const DxfOptions& options, util::OutputBuffer& out);
// The end of the ENTITIES section and the rest of the file, g drained.
void WriteAfterEntities(Groups& g, const DxfOptions& options);

}  // namespace writers::dxf
