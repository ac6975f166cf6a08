// An exchange file's text items: the texts in their order, and the sizes of
// the text types with a table entry that come between them.
#include "exchange/text_items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "util/run_stop.h"

namespace {

using exchange::TextItem;

// An item as one line, so that a whole file's items compare at once.
std::string Shown(const TextItem& item) {
    // to_string writes six decimals; the trailing zeros go, then a bare point: 2.500000 becomes
    // "2.5", and 3.000000 becomes "3." and then "3". The point stops the erasing, so 20.000000
    // keeps its own zero and ends as "20".
    auto n = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    };
    if (item.kind == TextItem::Kind::TextType) {
        return "type " + n(item.width) + " " + n(item.height) + " " + n(item.gap) + " " + n(item.scale);
    }
    return std::string(item.vertical ? "cv " : "ch ") + n(item.x) + " " + n(item.y) + " " + n(item.dx) + " " +
           n(item.dy) + " " + item.text;
}

TEST(ExchangeTextItems, TextsAndTheTextTypesBetweenThem) {
    testing_support::TempDir dir;
    const std::string path = dir / "jwc_temp.txt";
    // Under "lg 2" the scale is the third "hs" value, 3, and "cn 3" takes the third value of each
    // "hc" record, so the first item is 3, 13, 2.5 and 3. After "lg 16" a "cn 10" yields no item,
    // although 10 is a valid type; the same line after "lg 15" yields one, with scale 16.
    testing_support::WriteFile(path,
                               "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n"
                               "hcw 1 2 3 4 5 6 7 8 9 10\r\n"
                               "hch 11 12 13 14 15 16 17 18 19 20\r\n"
                               "hcd 0.5 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5\r\n"
                               "lg 2\r\n"
                               "cn 3\r\n"
                               "ch 1 2 3 4 \"AB\r\n"
                               "1 2 3 4\r\n"
                               "cn 11\r\n"   // no such text type: nothing
                               "cn 0\r\n"    // nor this
                               "cs 1 2 3 4 \"not drawn\r\n"
                               "cv 5 6 0 -1 \"C D\r\n"
                               "lg 16\r\n"   // no such group
                               "cn 10\r\n"
                               "lg 15\r\n"
                               "cn 10\r\n"
                               "ch 0 0 1 0 \"\r\n");
    exchange::TextItemReader reader;
    reader.Open(path);
    std::vector<std::string> items;
    // One object serves every call, so a text may land where a text type was before; Shown picks
    // the fields to read by the item's kind.
    TextItem item;
    while (reader.Next(item)) items.push_back(Shown(item));
    EXPECT_FALSE(reader.Next(item));  // and stays at the end
    reader.Close();
    EXPECT_EQ(items, (std::vector<std::string>{"type 3 13 2.5 3", "ch 1 2 3 4 AB", "cv 5 6 0 -1 C D",
                                               "type 10 20 9.5 16", "ch 0 0 1 0 "}));
}

TEST(ExchangeTextItems, TextTypeValuesOnlyForTableEntries) {
    struct Case {
        int textType, group;
        bool found;
    };
    // The two found cases are the corners of the valid ranges, types 1 to 10 and groups 0 to 15;
    // the others step just outside one end of one range.
    const Case cases[] = {{1, 0, true}, {10, 15, true}, {0, 0, false}, {11, 0, false}, {1, -1, false}, {1, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.textType) + " in group " + std::to_string(c.group));
        exchange::ExchangeState state;
        // The tables get ranges that do not overlap (1 to 10, 11 to 20, 21 to 30, 100 to 115), so
        // a value taken from the wrong table or entry shows: type 10 in group 15 must give 10, 20,
        // 30 and 115.
        for (int k = 1; k <= 10; ++k) {
            state.typeWidths[k] = k;
            state.typeHeights[k] = 10 + k;
            state.typeSpacings[k] = 20 + k;
        }
        for (int g = 0; g < 16; ++g) state.groupScales[g] = 100 + g;
        state.textType = static_cast<std::int16_t>(c.textType);
        state.groupNumber = static_cast<std::int16_t>(c.group);
        // No table entry set above is -1, so a -1 after the call shows that a failed look-up left
        // the output alone.
        double width = -1, height = -1, gap = -1, scale = -1;
        EXPECT_EQ(exchange::TextTypeValues(state, width, height, gap, scale), c.found);
        if (c.found) {
            EXPECT_EQ(width, c.textType);
            EXPECT_EQ(height, 10 + c.textType);
            EXPECT_EQ(gap, 20 + c.textType);
            EXPECT_EQ(scale, 100 + c.group);
        } else {
            EXPECT_EQ(width, -1);
            EXPECT_EQ(height, -1);
            EXPECT_EQ(gap, -1);
            EXPECT_EQ(scale, -1);
        }
    }
}

TEST(ExchangeTextItems, MissingFileStopsTheRun) {
    testing_support::TempDir dir;
    exchange::TextItemReader reader;
    try {
        reader.Open(dir / "absent.txt");
        // Reached only if Open returns. ADD_FAILURE records the failure without throwing, so the
        // handler below is not entered for it.
        ADD_FAILURE() << "opened a file that is not there";
    } catch (const util::RunStop& stop) {
        EXPECT_EQ(stop.kind(), util::RunStop::Kind::RuntimeError);
        EXPECT_EQ(stop.status(), 2);
    }
}

}  // namespace
