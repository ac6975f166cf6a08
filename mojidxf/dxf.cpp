#include "mojidxf/dxf.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <utility>

#include "util/run_stop.h"

namespace mojidxf {

namespace {

constexpr const char* kLineEnd = "\r\n";

// Fixed handles of the file's structure; the entities take handles from
// kFirstEntityHandle on, and $HANDSEED is the next free one.
enum : unsigned {
    kVportTable = 1, kLtypeTable, kLayerTable, kStyleTable, kViewTable, kUcsTable, kAppidTable,
    kDimstyleTable, kBlockRecordTable,
    kActiveVport, kLtypeByBlock, kLtypeByLayer, kLtypeContinuous, kLayerZero, kLayerText, kStyleStandard,
    kAppidAcad, kDimstyleStandard, kModelSpaceRecord, kPaperSpaceRecord,
    kModelSpaceBlock, kModelSpaceEnd, kPaperSpaceBlock, kPaperSpaceEnd,
    kRootDictionary, kGroupDictionary,
    kFirstEntityHandle = 0x100,
};

std::string Hex(unsigned handle) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", handle);
    return text;
}

// Group code and value lines.
// Formatted straight into the text, without temporaries: a file of a
// thousand characters holds a few hundred thousand groups.
class Groups {
public:
    explicit Groups(std::string& s) : s_(s) {}
    void Text(int code, std::string_view value) {
        Code(code);
        s_.append(value);
        s_ += kLineEnd;
    }
    void Int(int code, long value) {
        Code(code);
        char text[24];
        s_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
        s_ += kLineEnd;
    }
    void Real(int code, double value) {
        Code(code);
        if (value == 0) {
            s_ += '0';
        } else {
            char text[32];
            s_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
        }
        s_ += kLineEnd;
    }
    void Handle(int code, unsigned handle) {
        Code(code);
        char text[16];
        char* end = std::to_chars(text, text + sizeof text, handle, 16).ptr;
        for (char* c = text; c != end; ++c) {
            if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');  // as "%X" writes it
        }
        s_.append(text, end);
        s_ += kLineEnd;
    }

private:
    // The group code right-aligned in three characters, as "%3d" writes it.
    void Code(int code) {
        char text[16];
        const char* end = std::to_chars(text, text + sizeof text, code).ptr;
        const std::size_t length = static_cast<std::size_t>(end - text);
        if (length < 3) s_.append(3 - length, ' ');
        s_.append(text, length);
        s_ += kLineEnd;
    }

    std::string& s_;
};

}  // namespace

std::string NumberText(double x) {
    if (x == 0) return "0";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, x);
    return std::string(text, result.ptr);
}

double SignedArea2(const Contour& c) {
    double sum = 0;
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        const layout::Point& a = c[i];
        const layout::Point& b = c[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

bool Inside(layout::Point p, const Contour& polygon) {
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const layout::Point& a = polygon[i];
        const layout::Point& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

std::vector<bool> OrientContours(std::vector<Contour>& contours) {
    std::vector<bool> holes(contours.size(), false);
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (contours[i].empty()) continue;
        int around = 0;
        for (std::size_t j = 0; j < contours.size(); ++j) {
            if (j != i && contours[j].size() >= 3 && Inside(contours[i][0], contours[j])) ++around;
        }
        holes[i] = around % 2 == 1;
    }
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const double area = SignedArea2(contours[i]);
        if (area == 0) continue;
        if ((area < 0) != holes[i]) std::reverse(contours[i].begin() + 1, contours[i].end());
    }
    return holes;
}

DxfDocument::DxfDocument(DxfOptions options) : options_(std::move(options)), nextHandle_(kFirstEntityHandle) {}

std::string DxfDocument::Handle() { return Hex(nextHandle_++); }

void DxfDocument::AddGlyph(std::vector<Contour> contours) {
    for (const Contour& c : contours) {
        for (const layout::Point& p : c) {
            if (!any_) {
                min_ = max_ = p;
                any_ = true;
            }
            min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y)};
            max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y)};
        }
    }
    const std::vector<bool> holes = OrientContours(contours);
    for (const Contour& c : contours) {
        if (!c.empty()) AddPolyline(c);
    }
    if (options_.fill && options_.version == DxfVersion::R2000) AddHatch(contours, holes);
}

void DxfDocument::AddPolyline(const Contour& contour) {
    Groups g(entities_);
    if (options_.version == DxfVersion::R2000) {
        g.Text(0, "LWPOLYLINE");
        g.Text(5, Handle());
        g.Handle(330, kModelSpaceRecord);
        g.Text(100, "AcDbEntity");
        g.Text(8, options_.layer);
        g.Int(62, options_.color);
        g.Text(100, "AcDbPolyline");
        g.Int(90, static_cast<long>(contour.size()));
        g.Int(70, 1);
        for (const layout::Point& p : contour) {
            g.Real(10, p.x);
            g.Real(20, p.y);
        }
        return;
    }
    g.Text(0, "POLYLINE");
    g.Text(8, options_.layer);
    g.Int(62, options_.color);
    g.Int(66, 1);
    g.Real(10, 0);
    g.Real(20, 0);
    g.Real(30, 0);
    g.Int(70, 1);
    for (const layout::Point& p : contour) {
        g.Text(0, "VERTEX");
        g.Text(8, options_.layer);
        g.Real(10, p.x);
        g.Real(20, p.y);
        g.Real(30, 0);
    }
    g.Text(0, "SEQEND");
    g.Text(8, options_.layer);
}

void DxfDocument::AddHatch(const std::vector<Contour>& contours, const std::vector<bool>& holes) {
    // Paths of fewer than three points bound nothing.
    std::vector<std::size_t> paths;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (contours[i].size() >= 3) paths.push_back(i);
    }
    if (paths.empty()) return;
    Groups g(entities_);
    g.Text(0, "HATCH");
    g.Text(5, Handle());
    g.Handle(330, kModelSpaceRecord);
    g.Text(100, "AcDbEntity");
    g.Text(8, options_.layer);
    g.Int(62, options_.color);
    g.Text(100, "AcDbHatch");
    g.Real(10, 0);
    g.Real(20, 0);
    g.Real(30, 0);
    g.Real(210, 0);
    g.Real(220, 0);
    g.Real(230, 1);
    g.Text(2, "SOLID");
    g.Int(70, 1);  // solid fill
    g.Int(71, 0);  // not associative
    g.Int(91, static_cast<long>(paths.size()));
    for (std::size_t i : paths) {
        g.Int(92, holes[i] ? 2 : 3);  // polyline path, external where it is an outer contour
        g.Int(72, 0);                 // no bulges
        g.Int(73, 1);                 // closed
        g.Int(93, static_cast<long>(contours[i].size()));
        for (const layout::Point& p : contours[i]) {
            g.Real(10, p.x);
            g.Real(20, p.y);
        }
        g.Int(97, 0);
    }
    g.Int(75, 0);  // odd parity: holes stay open
    g.Int(76, 1);
    g.Int(98, 0);
}

void DxfDocument::Write(util::OutputBuffer& out) const {
    const bool r2000 = options_.version == DxfVersion::R2000;
    const bool textLayer = options_.layer != "0";
    std::string s;
    Groups g(s);
    const layout::Point lo = any_ ? min_ : layout::Point{0, 0};
    const layout::Point hi = any_ ? max_ : layout::Point{0, 0};

    g.Text(0, "SECTION");
    g.Text(2, "HEADER");
    g.Text(9, "$ACADVER");
    g.Text(1, r2000 ? "AC1015" : "AC1009");
    if (r2000) {
        g.Text(9, "$HANDSEED");
        g.Handle(5, nextHandle_);
        g.Text(9, "$INSUNITS");
        g.Int(70, 4);
        g.Text(9, "$MEASUREMENT");
        g.Int(70, 1);
    }
    g.Text(9, "$EXTMIN");
    g.Real(10, lo.x);
    g.Real(20, lo.y);
    g.Real(30, 0);
    g.Text(9, "$EXTMAX");
    g.Real(10, hi.x);
    g.Real(20, hi.y);
    g.Real(30, 0);
    g.Text(0, "ENDSEC");

    g.Text(0, "SECTION");
    g.Text(2, "TABLES");
    // A table and its records; R12 has no handles and no subclass markers.
    auto table = [&](const char* name, unsigned handle, int count) {
        g.Text(0, "TABLE");
        g.Text(2, name);
        if (r2000) {
            g.Handle(5, handle);
            g.Text(330, "0");
            g.Text(100, "AcDbSymbolTable");
        }
        g.Int(70, count);
    };
    auto record = [&](const char* type, unsigned handle, unsigned table, const char* subclass) {
        g.Text(0, type);
        if (r2000) {
            g.Handle(std::string(type) == "DIMSTYLE" ? 105 : 5, handle);
            g.Handle(330, table);
            g.Text(100, "AcDbSymbolTableRecord");
            g.Text(100, subclass);
        }
    };
    auto endTable = [&] { g.Text(0, "ENDTAB"); };

    table("VPORT", kVportTable, 1);
    record("VPORT", kActiveVport, kVportTable, "AcDbViewportTableRecord");
    g.Text(2, "*ACTIVE");
    g.Int(70, 0);
    g.Real(10, 0);
    g.Real(20, 0);
    g.Real(11, 1);
    g.Real(21, 1);
    g.Real(12, (lo.x + hi.x) / 2);
    g.Real(22, (lo.y + hi.y) / 2);
    {
        const double w = hi.x - lo.x;
        const double h = hi.y - lo.y;
        g.Real(40, h > 0 || w > 0 ? std::max(h, w / 1.5) * 1.1 : 100);
        g.Real(41, 1.5);
    }
    endTable();

    const int ltypes = r2000 ? 3 : 1;
    table("LTYPE", kLtypeTable, ltypes);
    auto ltype = [&](const char* name, unsigned handle, const char* description) {
        record("LTYPE", handle, kLtypeTable, "AcDbLinetypeTableRecord");
        g.Text(2, name);
        g.Int(70, 0);
        g.Text(3, description);
        g.Int(72, 65);
        g.Int(73, 0);
        g.Real(40, 0);
    };
    if (r2000) {
        ltype("ByBlock", kLtypeByBlock, "");
        ltype("ByLayer", kLtypeByLayer, "");
    }
    ltype("CONTINUOUS", kLtypeContinuous, "Solid line");
    endTable();

    table("LAYER", kLayerTable, textLayer ? 2 : 1);
    auto layer = [&](const std::string& name, unsigned handle, int color) {
        record("LAYER", handle, kLayerTable, "AcDbLayerTableRecord");
        g.Text(2, name);
        g.Int(70, 0);
        g.Int(62, color);
        g.Text(6, "CONTINUOUS");
    };
    // A layer's own color is 1 to 255; BYBLOCK and BYLAYER are for entities.
    const int layerColor = options_.color >= 1 && options_.color <= 255 ? options_.color : 7;
    layer("0", kLayerZero, textLayer ? 7 : layerColor);
    if (textLayer) layer(options_.layer, kLayerText, layerColor);
    endTable();

    table("STYLE", kStyleTable, 1);
    record("STYLE", kStyleStandard, kStyleTable, "AcDbTextStyleTableRecord");
    g.Text(2, "STANDARD");
    g.Int(70, 0);
    g.Real(40, 0);
    g.Real(41, 1);
    g.Real(50, 0);
    g.Int(71, 0);
    g.Real(42, 2.5);
    g.Text(3, "txt");
    g.Text(4, "");
    endTable();

    table("VIEW", kViewTable, 0);
    endTable();
    table("UCS", kUcsTable, 0);
    endTable();

    table("APPID", kAppidTable, 1);
    record("APPID", kAppidAcad, kAppidTable, "AcDbRegAppTableRecord");
    g.Text(2, "ACAD");
    g.Int(70, 0);
    endTable();

    table("DIMSTYLE", kDimstyleTable, 1);
    if (r2000) g.Text(100, "AcDbDimStyleTable");
    record("DIMSTYLE", kDimstyleStandard, kDimstyleTable, "AcDbDimStyleTableRecord");
    g.Text(2, "STANDARD");
    g.Int(70, 0);
    endTable();

    if (r2000) {
        table("BLOCK_RECORD", kBlockRecordTable, 2);
        record("BLOCK_RECORD", kModelSpaceRecord, kBlockRecordTable, "AcDbBlockTableRecord");
        g.Text(2, "*Model_Space");
        record("BLOCK_RECORD", kPaperSpaceRecord, kBlockRecordTable, "AcDbBlockTableRecord");
        g.Text(2, "*Paper_Space");
        endTable();
    }
    g.Text(0, "ENDSEC");

    g.Text(0, "SECTION");
    g.Text(2, "BLOCKS");
    if (r2000) {
        auto block = [&](const char* name, unsigned begin, unsigned end, unsigned owner, bool paper) {
            g.Text(0, "BLOCK");
            g.Handle(5, begin);
            g.Handle(330, owner);
            g.Text(100, "AcDbEntity");
            if (paper) g.Int(67, 1);
            g.Text(8, "0");
            g.Text(100, "AcDbBlockBegin");
            g.Text(2, name);
            g.Int(70, 0);
            g.Real(10, 0);
            g.Real(20, 0);
            g.Real(30, 0);
            g.Text(3, name);
            g.Text(1, "");
            g.Text(0, "ENDBLK");
            g.Handle(5, end);
            g.Handle(330, owner);
            g.Text(100, "AcDbEntity");
            if (paper) g.Int(67, 1);
            g.Text(8, "0");
            g.Text(100, "AcDbBlockEnd");
        };
        block("*Model_Space", kModelSpaceBlock, kModelSpaceEnd, kModelSpaceRecord, false);
        block("*Paper_Space", kPaperSpaceBlock, kPaperSpaceEnd, kPaperSpaceRecord, true);
    }
    g.Text(0, "ENDSEC");

    g.Text(0, "SECTION");
    g.Text(2, "ENTITIES");
    out.Append(s);
    s.clear();
    out.Append(entities_);
    g.Text(0, "ENDSEC");
    if (r2000) {
        g.Text(0, "SECTION");
        g.Text(2, "OBJECTS");
        g.Text(0, "DICTIONARY");
        g.Handle(5, kRootDictionary);
        g.Text(330, "0");
        g.Text(100, "AcDbDictionary");
        g.Int(281, 1);
        g.Text(3, "ACAD_GROUP");
        g.Handle(350, kGroupDictionary);
        g.Text(0, "DICTIONARY");
        g.Handle(5, kGroupDictionary);
        g.Handle(330, kRootDictionary);
        g.Text(100, "AcDbDictionary");
        g.Int(281, 1);
        g.Text(0, "ENDSEC");
    }
    g.Text(0, "EOF");
    out.Append(s);
}

}  // namespace mojidxf
