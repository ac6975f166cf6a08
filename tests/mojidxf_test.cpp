// The DXF writer: contour orientation, the number form, and the structure of
// both versions' files.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/dxf_groups.h"
#include "tests/test_support.h"
#include "writers/dxf.h"
#include "writers/number_text.h"

namespace {

using layout::Point;
using writers::Contour;
using writers::DxfDocument;
using writers::DxfOptions;
using writers::DxfVersion;

Contour Square(double x0, double y0, double size, bool counterClockwise) {
    Contour c = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (!counterClockwise) std::reverse(c.begin() + 1, c.end());
    return c;
}

TEST(DxfWinding, OuterCounterClockwiseHolesClockwise) {
    struct Case {
        const char* name;
        std::vector<Contour> contours;
        std::vector<bool> holes;
    };
    const Case cases[] = {
        {"square with a square hole, both clockwise", {Square(0, 0, 10, false), Square(3, 3, 4, false)}, {false, true}},
        {"both counter-clockwise", {Square(0, 0, 10, true), Square(3, 3, 4, true)}, {false, true}},
        {"already right", {Square(0, 0, 10, true), Square(3, 3, 4, false)}, {false, true}},
        {"hole listed first", {Square(3, 3, 4, true), Square(0, 0, 10, false)}, {true, false}},
        {"two glyph parts side by side", {Square(0, 0, 2, false), Square(5, 0, 2, false)}, {false, false}},
        {"island in a hole", {Square(0, 0, 10, false), Square(2, 2, 6, false), Square(4, 4, 2, false)},
         {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Contour> contours = c.contours;
        EXPECT_EQ(writers::OrientContours(contours), c.holes);
        for (std::size_t i = 0; i < contours.size(); ++i) {
            const double area = writers::SignedArea2(contours[i]);
            EXPECT_EQ(area < 0, c.holes[i]) << "contour " << i << " area " << area;
            // The first vertex stays first; the contour is either as it came
            // or reversed, and reversed only where its sign was wrong.
            Contour reversed = c.contours[i];
            std::reverse(reversed.begin() + 1, reversed.end());
            const bool wasRight = (writers::SignedArea2(c.contours[i]) < 0) == c.holes[i];
            const Contour& expected = wasRight ? c.contours[i] : reversed;
            ASSERT_EQ(contours[i].size(), expected.size());
            for (std::size_t k = 0; k < expected.size(); ++k) {
                EXPECT_EQ(contours[i][k].x, expected[k].x);
                EXPECT_EQ(contours[i][k].y, expected[k].y);
            }
        }
    }
    // Contours without area (a point, a stroke there and back) stay as they are.
    std::vector<Contour> flat = {{{1, 1}}, {{0, 0}, {4, 4}}, Square(-10, -10, 30, false)};
    EXPECT_EQ(writers::OrientContours(flat), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(flat[1][1].x, 4);
}

TEST(DxfNumbers, ShortestFormReadsBackWhateverTheLocale) {
    // A locale with a decimal comma, where the system has one.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool commaLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    struct Case {
        double value;
        const char* text;  // nullptr: only the round trip is checked
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.3333333333333333"},
        {1023.0 / 1023 * 682, nullptr},
        {std::sin(0.3) * 1e7, nullptr},
        {1e21, nullptr},
        {1.7e308, nullptr},
        {5e-324, nullptr},
        {-123456.78901234567, nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = writers::NumberText(c.value);
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        double back = std::numeric_limits<double>::quiet_NaN();
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(back, c.value) << text;
    }
    std::setlocale(LC_ALL, before.c_str());
    if (!commaLocale) GTEST_LOG_(INFO) << "no de_DE.UTF-8 locale: checked in the C locale only";
}

// The file that formats into an output buffer makes: write(out).
template <class Write>
std::string WrittenBy(Write write) {
    testing_support::TempDir dir;
    const std::string path = dir / "out.dxf";
    {
        platform::File file;
        EXPECT_TRUE(file.Create(path));
        util::OutputBuffer out;
        out.Attach(std::move(file));
        write(out);
        out.Close();
    }
    return testing_support::ReadFile(path);
}

// The whole file of a document.
std::string Written(const DxfDocument& document) {
    return WrittenBy([&](util::OutputBuffer& out) { document.Write(out); });
}

std::string ValueAfter(const std::vector<dxf_groups::Group>& groups, const std::string& variable, int code) {
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        if (groups[i].code == 9 && groups[i].value == variable && groups[i + 1].code == code) return groups[i + 1].value;
    }
    return "(none)";
}

TEST(DxfStructure, BothVersions) {
    struct Case {
        DxfVersion version;
        bool fill;
        const char* acadver;
    };
    const Case cases[] = {{DxfVersion::R2000, false, "AC1015"}, {DxfVersion::R2000, true, "AC1015"},
                          {DxfVersion::R12, false, "AC1009"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acadver + std::string(c.fill ? " filled" : ""));
        DxfOptions options;
        options.version = c.version;
        options.fill = c.fill;
        options.layer = "MOJI";
        options.color = 3;
        DxfDocument document(options);
        // A glyph with a hole and a one-point contour, and a second glyph.
        document.AddGlyph({Square(0, 0, 10, false), Square(3, 3, 4, false), {{20, 20}}});
        document.AddGlyph({Square(12, 0, 5, true)});
        const std::string text = Written(document);
        const std::vector<dxf_groups::Group> g = dxf_groups::Parse(text);
        const bool r2000 = c.version == DxfVersion::R2000;

        // The sections in order, then EOF.
        std::vector<std::string> sections;
        for (std::size_t i = 0; i + 1 < g.size(); ++i) {
            if (g[i].code == 0 && g[i].value == "SECTION") sections.push_back(g[i + 1].value);
        }
        std::vector<std::string> expectedSections = {"HEADER", "TABLES", "BLOCKS", "ENTITIES"};
        if (r2000) expectedSections.push_back("OBJECTS");
        EXPECT_EQ(sections, expectedSections);
        ASSERT_FALSE(g.empty());
        EXPECT_EQ(g.back().code, 0);
        EXPECT_EQ(g.back().value, "EOF");
        EXPECT_EQ(ValueAfter(g, "$ACADVER", 1), c.acadver);
        EXPECT_EQ(ValueAfter(g, "$INSUNITS", 70), r2000 ? "4" : "(none)");
        EXPECT_EQ(ValueAfter(g, "$MEASUREMENT", 70), r2000 ? "1" : "(none)");

        // The tables, and the layers 0 and the text layer.
        std::vector<std::string> tables;
        std::set<std::string> layers;
        std::string entity;
        for (std::size_t i = 0; i + 1 < g.size(); ++i) {
            if (g[i].code == 0) entity = g[i].value;
            if (g[i].code == 0 && g[i].value == "TABLE") tables.push_back(g[i + 1].value);
            if (entity == "LAYER" && g[i].code == 2) layers.insert(g[i].value);
        }
        std::vector<std::string> expectedTables = {"VPORT", "LTYPE", "LAYER", "STYLE",
                                                   "VIEW",  "UCS",   "APPID", "DIMSTYLE"};
        if (r2000) expectedTables.push_back("BLOCK_RECORD");
        EXPECT_EQ(tables, expectedTables);
        EXPECT_EQ(layers, (std::set<std::string>{"0", "MOJI"}));

        // R2000: every handle once, below $HANDSEED, every owner a handle.
        std::set<unsigned long> handles;
        std::vector<unsigned long> owners;
        for (std::size_t i = 0; i < g.size(); ++i) {
            const dxf_groups::Group& group = g[i];
            const bool seed = i > 0 && g[i - 1].value == "$HANDSEED";
            if ((group.code == 5 && !seed) || group.code == 105) {
                EXPECT_TRUE(handles.insert(std::stoul(group.value, nullptr, 16)).second) << group.value;
            }
            if (group.code == 330 && group.value != "0") owners.push_back(std::stoul(group.value, nullptr, 16));
        }
        if (r2000) {
            const unsigned long seed = std::stoul(ValueAfter(g, "$HANDSEED", 5), nullptr, 16);
            ASSERT_FALSE(handles.empty());
            EXPECT_GT(seed, *handles.rbegin());
            for (unsigned long owner : owners) EXPECT_TRUE(handles.count(owner)) << std::hex << owner;
            EXPECT_NE(text.find("*Model_Space"), std::string::npos);
            EXPECT_NE(text.find("*Paper_Space"), std::string::npos);
        } else {
            EXPECT_TRUE(handles.empty());
            EXPECT_EQ(text.find("LWPOLYLINE"), std::string::npos);
        }

        // One closed polyline per contour, holes clockwise, outer contours
        // counter-clockwise.
        const std::vector<dxf_groups::Polyline> polylines = dxf_groups::Polylines(g);
        ASSERT_EQ(polylines.size(), 4u);
        const std::vector<std::size_t> sizes = {4, 4, 1, 4};
        const std::vector<int> signs = {1, -1, 0, 1};
        for (std::size_t i = 0; i < polylines.size(); ++i) {
            EXPECT_EQ(polylines[i].flags & 1, 1) << i;
            ASSERT_EQ(polylines[i].vertices.size(), sizes[i]) << i;
            Contour back;
            for (const auto& v : polylines[i].vertices) back.push_back({std::stod(v.first), std::stod(v.second)});
            const double area = writers::SignedArea2(back);
            EXPECT_EQ((area > 0) - (area < 0), signs[i]) << i;
        }
        if (r2000) {
            // R2000 counts its vertices (90); R12 ends each polyline with SEQEND.
            std::vector<std::string> counts;
            for (std::size_t i = 0; i < g.size(); ++i) {
                if (g[i].code == 90) counts.push_back(g[i].value);
            }
            EXPECT_EQ(counts, (std::vector<std::string>{"4", "4", "1", "4"}));
        } else {
            std::size_t seqends = 0;
            for (const auto& group : g) seqends += group.code == 0 && group.value == "SEQEND";
            EXPECT_EQ(seqends, 4u);
        }

        // The fill: a HATCH per glyph, its paths the contours of three points
        // or more, the outer ones marked external.
        std::vector<std::string> hatchGroups;
        entity.clear();
        for (const auto& group : g) {
            if (group.code == 0) entity = group.value;
            if (entity == "HATCH" && (group.code == 0 || group.code == 91 || group.code == 92 || group.code == 93)) {
                hatchGroups.push_back(std::to_string(group.code) + ":" + group.value);
            }
        }
        const std::vector<std::string> filled = {"0:HATCH", "91:2", "92:3", "93:4", "92:2",
                                                 "93:4",    "0:HATCH", "91:1", "92:3", "93:4"};
        EXPECT_EQ(hatchGroups, c.fill ? filled : std::vector<std::string>());
    }
}

}  // namespace

namespace {

// The vertices of the polylines, in the order written.
std::vector<Point> VerticesOf(const std::string& text) {
    const std::vector<dxf_groups::Group> g = dxf_groups::Parse(text);
    std::vector<Point> vertices;
    std::string entity;
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
        if (g[i].code == 0) entity = g[i].value;
        if ((entity == "LWPOLYLINE" || entity == "VERTEX") && g[i].code == 10 && g[i + 1].code == 20) {
            vertices.push_back({std::stod(g[i].value), std::stod(g[i + 1].value)});
        }
    }
    return vertices;
}

}  // namespace

// Numbers are remembered by their bits between vertices: many values that
// share a memory slot, values that come back after others took their slot,
// neighbours one unit apart and signed zeros all come out as their own
// shortest form, also across the blocks the file is formatted in.
TEST(DxfNumbers, EveryVertexAsItsOwnValue) {
    std::vector<Contour> contours;
    std::vector<double> pool;
    for (int i = 0; i < 3000; ++i) pool.push_back(std::ldexp(1.0 + i / 3000.0, i % 40 - 20) * (i % 3 ? 1 : -1));
    for (double v : std::vector<double>(pool)) pool.push_back(std::nextafter(v, 1e300));
    pool.push_back(0.0);
    pool.push_back(-0.0);
    std::uint64_t state = 12345;
    auto next = [&state] { return (state = state * 6364136223846793005u + 1442695040888963407u) >> 33; };
    for (int c = 0; c < 40; ++c) {
        Contour contour;
        for (int k = 0; k < 1000; ++k) contour.push_back({pool[next() % pool.size()], pool[next() % pool.size()]});
        contours.push_back(contour);
    }
    for (const DxfVersion version : {DxfVersion::R2000, DxfVersion::R12}) {
        SCOPED_TRACE(version == DxfVersion::R2000 ? "R2000" : "R12");
        DxfOptions options;
        options.version = version;
        DxfDocument document(options);
        std::vector<Contour> glyph = contours;
        document.AddGlyph(glyph);  // oriented in place: the order written
        const std::vector<Point> written = VerticesOf(Written(document));
        std::vector<Point> expected;
        for (const Contour& c : glyph) expected.insert(expected.end(), c.begin(), c.end());
        ASSERT_EQ(written.size(), expected.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            // Bits compared: -0 is written as 0, which reads back as +0.
            EXPECT_EQ(written[i].x, expected[i].x) << i;
            EXPECT_EQ(written[i].y, expected[i].y) << i;
        }
    }
}

// A large document's entities are formatted by several threads: the file is
// the same with any number of them, handles included (glyphs whose contours
// bound nothing take no HATCH handle).
TEST(DxfStructure, SameFileWithAnyNumberOfWorkers) {
    struct Case {
        DxfVersion version;
        bool fill;
    };
    for (const Case c : {Case{DxfVersion::R2000, false}, Case{DxfVersion::R2000, true}, Case{DxfVersion::R12, false}}) {
        SCOPED_TRACE(std::string(c.version == DxfVersion::R2000 ? "R2000" : "R12") + (c.fill ? " filled" : ""));
        std::string first;
        for (int workers : {1, 2, 3, 8}) {
            SCOPED_TRACE(workers);
            DxfOptions options;
            options.version = c.version;
            options.fill = c.fill;
            options.workers = workers;
            DxfDocument document(options);
            for (int g = 0; g < 301; ++g) {
                const double x = 12.5 * g;
                if (g % 7 == 3) {
                    document.AddGlyph({{{x, 0}}, {{x + 1, 1}, {x + 2, 2}}});  // bounds nothing
                } else {
                    document.AddGlyph({Square(x, 0, 10, g % 2 == 0), Square(x + 3, 3, 4 + g % 3 * 0.1, true)});
                }
            }
            const std::string text = Written(document);
            if (workers == 1) {
                first = text;
                ASSERT_GT(first.size(), 100000u);
            } else {
                EXPECT_TRUE(text == first) << "differs from the file of one worker";
            }
        }
    }
}

namespace {

// The handles of a file: every 5 and 105 but $HANDSEED's, and the seed.
std::pair<std::set<unsigned long>, unsigned long> HandlesAndSeed(const std::vector<dxf_groups::Group>& g) {
    std::set<unsigned long> handles;
    for (std::size_t i = 0; i < g.size(); ++i) {
        const bool seed = i > 0 && g[i - 1].value == "$HANDSEED";
        if ((g[i].code == 5 && !seed) || g[i].code == 105) handles.insert(std::stoul(g[i].value, nullptr, 16));
    }
    const std::string seed = ValueAfter(g, "$HANDSEED", 5);
    return {handles, seed == "(none)" ? 0 : std::stoul(seed, nullptr, 16)};
}

// Open contours (strokes) are written as open polylines with their points as
// they came: not oriented, not counted around other contours, and their
// glyph gets no HATCH; closed contours beside them are written as ever.
TEST(DxfOpenContours, OpenPolylinesAsTheyCame) {
    struct Case {
        DxfVersion version;
        bool fill;
        unsigned long seed;  // $HANDSEED: one handle per polyline, one per HATCH written
    };
    const Case cases[] = {{DxfVersion::R2000, false, 0x105}, {DxfVersion::R2000, true, 0x106},
                          {DxfVersion::R12, false, 0}};
    // An open stroke running counter-clockwise around a small square, the
    // both of them inside an outer square: were the stroke closed, it would
    // be a hole to be reversed, and the small square an outer contour. A
    // second stroke outside runs clockwise: closed, it would be reversed.
    const Contour stroke = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    const Contour outside = {{12, 0}, {12, 5}, {15, 5}, {15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version == DxfVersion::R2000 ? "R2000" : "R12") + (c.fill ? " filled" : ""));
        DxfOptions options;
        options.version = c.version;
        options.fill = c.fill;
        DxfDocument document(options);
        std::vector<Contour> glyph = {Square(0, 0, 10, false), stroke, Square(4, 4, 2, true), outside};
        document.AddGlyph(glyph, {true, false, true, false});
        document.AddGlyph({Square(20, 0, 5, true)});
        const std::vector<dxf_groups::Group> g = dxf_groups::Parse(Written(document));

        const std::vector<dxf_groups::Polyline> polylines = dxf_groups::Polylines(g);
        ASSERT_EQ(polylines.size(), 5u);
        const std::vector<int> flags = {1, 0, 1, 0, 1};
        const std::vector<int> signs = {1, 1, -1, -1, 1};  // outer, stroke as given, hole, stroke as given, outer
        for (std::size_t i = 0; i < polylines.size(); ++i) {
            EXPECT_EQ(polylines[i].flags, flags[i]) << i;
            Contour back;
            for (const auto& v : polylines[i].vertices) back.push_back({std::stod(v.first), std::stod(v.second)});
            const double area = writers::SignedArea2(back);
            EXPECT_EQ((area > 0) - (area < 0), signs[i]) << i;
            if (flags[i] == 0) {
                const Contour& given = i == 1 ? stroke : outside;
                ASSERT_EQ(back.size(), given.size());
                for (std::size_t k = 0; k < given.size(); ++k) {
                    EXPECT_EQ(back[k].x, given[k].x) << k;
                    EXPECT_EQ(back[k].y, given[k].y) << k;
                }
            }
        }

        // Only the glyph of closed contours is filled.
        std::vector<std::string> hatchGroups;
        std::string entity;
        for (const auto& group : g) {
            if (group.code == 0) entity = group.value;
            if (entity == "HATCH" && (group.code == 0 || group.code == 91 || group.code == 93)) {
                hatchGroups.push_back(std::to_string(group.code) + ":" + group.value);
            }
        }
        const std::vector<std::string> filled = {"0:HATCH", "91:1", "93:4"};
        EXPECT_EQ(hatchGroups, c.fill ? filled : std::vector<std::string>());

        // The seed follows the last handle written, none left out or over.
        const auto [handles, seed] = HandlesAndSeed(g);
        EXPECT_EQ(seed, c.seed);
        if (c.version == DxfVersion::R2000) {
            ASSERT_FALSE(handles.empty());
            EXPECT_EQ(*handles.rbegin() + 1, seed);
        }
    }

    DxfDocument document{DxfOptions()};
    std::vector<Contour> two = {stroke, stroke};
    EXPECT_THROW(document.AddGlyph(two, {false}), std::invalid_argument);
}

// Glyphs with open contours among filled ones, formatted by several threads:
// the same file with any number of them, its seed right after its handles.
TEST(DxfOpenContours, SameFileWithAnyNumberOfWorkers) {
    std::string first;
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        DxfOptions options;
        options.fill = true;
        options.workers = workers;
        DxfDocument document(options);
        for (int i = 0; i < 301; ++i) {
            const double x = 12.5 * i;
            std::vector<Contour> glyph = {Square(x, 0, 10, i % 2 == 0), {{x + 2, 2}, {x + 8, 8}, {x + 2, 8}}};
            if (i % 5 == 0) {
                document.AddGlyph(glyph, {true, false});  // no HATCH
            } else {
                document.AddGlyph(glyph);
            }
        }
        const std::string text = Written(document);
        const auto [handles, seed] = HandlesAndSeed(dxf_groups::Parse(text));
        ASSERT_FALSE(handles.empty());
        EXPECT_EQ(*handles.rbegin() + 1, seed);
        // Two polylines per glyph, a HATCH for each of the 240 closed ones.
        EXPECT_EQ(seed, 0x100u + 301 * 2 + 240);
        if (workers == 1) {
            first = text;
        } else {
            EXPECT_TRUE(text == first) << "differs from the file of one worker";
        }
    }
}

}  // namespace

namespace {

// A glyph as the tests hand it over: its contours and, per contour, whether
// it is closed.
struct TestGlyph {
    std::vector<Contour> contours;
    std::vector<bool> closed;
};

// Glyphs of every kind the writer tells apart: closed ones with holes, one
// whose contours bound nothing, one with an open stroke, one with an empty
// contour among others and one without points at all.
std::vector<TestGlyph> MixedGlyphs(int count) {
    std::vector<TestGlyph> glyphs;
    for (int g = 0; g < count; ++g) {
        const double x = 12.5 * g - 1000;
        const double y = (g % 11) * 0.3 - (g % 4) * 7.0;
        TestGlyph glyph;
        switch (g % 6) {
            case 0:
                glyph.contours = {Square(x, y, 10, g % 2 == 0), Square(x + 3, y + 3, 4 + g % 3 * 0.1, true)};
                break;
            case 1:
                glyph.contours = {{{x, y}}, {{x + 1, y + 1}, {x + 2, y + 2}}};  // bounds nothing
                break;
            case 2:
                glyph.contours = {Square(x, y, 9, false), {{x + 2, y + 2}, {x + 8, y + 8}, {x + 2, y + 8}}};
                glyph.closed = {true, false};
                break;
            case 3:
                glyph.contours = {{}, Square(x, y, 5, false), {}};
                break;
            case 4:
                glyph.contours = {{}};
                break;
            default:
                glyph.contours = {Square(x, y, 10, true), Square(x + 2, y + 2, 6, true), Square(x + 4, y + 4, 2, true)};
        }
        if (glyph.closed.empty()) glyph.closed.assign(glyph.contours.size(), true);
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// The glyphs summarized in two parts, the second merged into the first,
// as the first pass does with the parts of a long text.
writers::DxfSummary SummaryInParts(const DxfOptions& options, const std::vector<TestGlyph>& glyphs, std::size_t split) {
    writers::DxfSummary first(options);
    writers::DxfSummary second(options);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        (i < split ? first : second).AddGlyph(glyphs[i].contours.data(), glyphs[i].contours.size(), glyphs[i].closed);
    }
    first.Merge(second);
    return first;
}

// The glyphs streamed after summary; Finish's answer in finished.
std::string Streamed(const DxfOptions& options, const writers::DxfSummary& summary, std::vector<TestGlyph> glyphs,
                     bool& finished) {
    return WrittenBy([&](util::OutputBuffer& out) {
        writers::DxfStream stream(options, summary, out);
        for (TestGlyph& g : glyphs) stream.AddGlyph(g.contours, g.closed);
        finished = stream.Finish();
    });
}

// The stream writes what the whole document in memory writes, byte for
// byte, whatever the number of glyphs (none, fewer than a run, runs and a
// part), of workers and of parts the summary came in.
TEST(DxfStream, SameFileAsTheWholeDocument) {
    struct Case {
        DxfVersion version;
        bool fill;
    };
    for (const Case c : {Case{DxfVersion::R2000, false}, Case{DxfVersion::R2000, true}, Case{DxfVersion::R12, false}}) {
        for (const int count : {0, 1, 31, 32, 33, 64, 65, 301}) {
            const std::vector<TestGlyph> glyphs = MixedGlyphs(count);
            DxfOptions options;
            options.version = c.version;
            options.fill = c.fill;
            DxfDocument document(options);
            for (TestGlyph g : glyphs) document.AddGlyph(g.contours, g.closed);
            const std::string whole = Written(document);
            for (const int workers : {1, 2, 4}) {
                SCOPED_TRACE(std::string(c.version == DxfVersion::R2000 ? "R2000" : "R12") + (c.fill ? " filled" : "") +
                             ", " + std::to_string(count) + " glyphs, " + std::to_string(workers) + " workers");
                options.workers = workers;
                const writers::DxfSummary summary = SummaryInParts(options, glyphs, glyphs.size() / 3);
                bool finished = false;
                const std::string streamed = Streamed(options, summary, glyphs, finished);
                EXPECT_TRUE(finished);
                EXPECT_TRUE(streamed == whole) << "differs from the whole document's file (" << streamed.size()
                                               << " bytes against " << whole.size() << ")";
            }
        }
    }
}

// Glyphs other than the ones summarized (the input changed between the
// passes) are refused at the end: one glyph fewer or more, one moved, one
// with a handle more.
TEST(DxfStream, GlyphsOtherThanTheSummarizedAreRefused) {
    DxfOptions options;
    options.fill = true;
    const std::vector<TestGlyph> glyphs = MixedGlyphs(70);
    for (const int workers : {1, 4}) {
        options.workers = workers;
        const writers::DxfSummary summary = SummaryInParts(options, glyphs, glyphs.size());
        struct Change {
            const char* name;
            std::vector<TestGlyph> glyphs;
            bool same;
        };
        std::vector<Change> changes = {{"the same", glyphs, true},
                                       {"one fewer", glyphs, false},
                                       {"one more", glyphs, false},
                                       {"a point beyond the extents", glyphs, false},
                                       {"an open contour closed", glyphs, false}};
        changes[1].glyphs.pop_back();
        changes[2].glyphs.push_back(glyphs[0]);
        changes[3].glyphs[36].contours[0][1].x += 1e6;  // a square
        ASSERT_FALSE(changes[4].glyphs[2].closed[1]);
        changes[4].glyphs[2].closed[1] = true;  // the glyph gets a HATCH: one handle more
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.name) + ", " + std::to_string(workers) + " workers");
            bool finished = !change.same;
            const std::string text = Streamed(options, summary, change.glyphs, finished);
            EXPECT_EQ(finished, change.same);
            EXPECT_EQ(text.find("EOF") != std::string::npos, change.same);
        }
    }
}

}  // namespace
