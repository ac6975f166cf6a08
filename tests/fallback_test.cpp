// A font with a fallback: every kind of walk (ordinary, vertical, half-width)
// asks the first font, then the fallback, and what neither has is kept once
// for the report, which lists at most twenty characters and counts the rest.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "font/fallback.h"

namespace {

using font::GlyphCode;

// Draws each code of its set, and tells which walk drew it.
class TaggedFont : public font::GlyphSource {
public:
    TaggedFont(std::string tag, std::set<GlyphCode> codes) : tag_(std::move(tag)), codes_(std::move(codes)) {}

    // The kind passed on here must match a Case::kind of the test below word for word, since the
    // expected value of last is built from it.
    bool WalkGlyph(GlyphCode code, font::OutlineSink& sink) override { return Walk("ordinary", code, sink); }
    bool WalkVerticalGlyph(GlyphCode code, font::OutlineSink& sink) override { return Walk("vertical", code, sink); }
    bool WalkHalfWidthGlyph(GlyphCode code, bool vertical, font::OutlineSink& sink) override {
        return Walk(vertical ? "half-width vertical" : "half-width", code, sink);
    }

    // Tag and kind of the last glyph drawn, such as "first vertical"; empty until this font draws
    // one.
    std::string last;

private:
    bool Walk(const char* kind, GlyphCode code, font::OutlineSink& sink) {
        // A code outside the set returns before last or the sink is touched, so last tells what
        // was drawn, not what was merely asked for.
        if (codes_.count(code) == 0) return false;
        last = tag_ + " " + kind;
        sink.ContourStart(0, 0);
        sink.ContourEnd(font::ContourKind::kOpen);
        sink.GlyphEnd();
        return true;
    }

    std::string tag_;
    std::set<GlyphCode> codes_;
};

// The tests judge a walk by its return value and by TaggedFont::last, so the outline itself can be
// dropped.
struct NullSink : font::OutlineSink {
    void ContourStart(int, int) override {}
    void ContourPoint(int, int) override {}
    void ContourEnd(font::ContourKind) override {}
    void GlyphEnd() override {}
};

// A code is the JIS number less 0x2020: 0x0321 is JIS 0x2341.
constexpr GlyphCode kInFirst = 0x0321;   // Ａ
constexpr GlyphCode kInSecond = 0x0322;  // Ｂ
constexpr GlyphCode kInNeither = 0x0323; // Ｃ

TEST(FallbackFont, EveryWalkAsksTheFirstFontThenTheFallback) {
    struct Case {
        const char* kind;
        // The lambdas below capture nothing, which lets them convert to this plain function
        // pointer.
        bool (*walk)(font::GlyphSource&, GlyphCode, font::OutlineSink&);
    };
    const Case cases[] = {
        {"ordinary", [](font::GlyphSource& f, GlyphCode c, font::OutlineSink& s) { return f.WalkGlyph(c, s); }},
        {"vertical", [](font::GlyphSource& f, GlyphCode c, font::OutlineSink& s) { return f.WalkVerticalGlyph(c, s); }},
        {"half-width",
         [](font::GlyphSource& f, GlyphCode c, font::OutlineSink& s) { return f.WalkHalfWidthGlyph(c, false, s); }},
        {"half-width vertical",
         [](font::GlyphSource& f, GlyphCode c, font::OutlineSink& s) { return f.WalkHalfWidthGlyph(c, true, s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TaggedFont first("first", {kInFirst});
        // The fallback holds kInFirst as well: were it asked for that code, it would draw it and
        // set last, and the check for an empty string would fail.
        TaggedFont second("second", {kInFirst, kInSecond});
        font::FallbackFont both(first, &second);
        NullSink sink;
        EXPECT_TRUE(c.walk(both, kInFirst, sink));
        EXPECT_EQ(first.last, std::string("first ") + c.kind);
        EXPECT_EQ(second.last, "") << "the fallback asked for a glyph the first font has";
        EXPECT_TRUE(c.walk(both, kInSecond, sink));
        EXPECT_EQ(second.last, std::string("second ") + c.kind);
        EXPECT_FALSE(c.walk(both, kInNeither, sink));
        // The same miss a second time must leave Missing() with a single entry.
        EXPECT_FALSE(c.walk(both, kInNeither, sink));
        EXPECT_EQ(both.Missing(), std::set<GlyphCode>{kInNeither});

        // Null means no fallback. This font lacks both codes asked for below, so both walks return
        // false, but only kInNeither may be recorded.
        font::FallbackFont alone(second, nullptr);
        EXPECT_FALSE(c.walk(alone, kInNeither, sink));
        EXPECT_FALSE(c.walk(alone, font::kIdeographicSpace, sink)) << "a blank the font lacks";
        EXPECT_EQ(alone.Missing(), std::set<GlyphCode>{kInNeither}) << "a blank is never missing";
    }
}

TEST(FallbackFont, TheReportListsTwentyAndCountsTheRest) {
    struct Case {
        const char* name;
        std::set<GlyphCode> missing;
        std::string expected;
    };
    std::set<GlyphCode> kanji;  // 亜 (JIS 0x3021) and the 24 after it
    // The codes run from 0x1001 to 0x1019. The twentieth is 0x1014 (JIS 0x3034), the last to be
    // listed; 0x1015 (JIS 0x3035) and the four after it make up the "5 more".
    for (GlyphCode code = 0x1001; code < 0x1001 + 25; ++code) kanji.insert(code);
    // A std::set iterates in ascending order, so the pair given as 0x1002, 0x1001 is listed with
    // 0x1001 first. A code without a character shows its JIS number alone, and an empty set gives
    // an empty string, not "0 characters".
    const Case cases[] = {
        {"none", {}, ""},
        {"one", {0x0342}, "1 character: \xef\xbd\x82 (JIS 0x2362)"},
        {"one without a code point (user-defined row)", {0x5F01}, "1 character: (JIS 0x7F21)"},
        {"two, by code", {0x1002, 0x1001}, "2 characters: \xe4\xba\x9c (JIS 0x3021), \xe5\x94\x96 (JIS 0x3022)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(font::MissingCharactersList(c.missing), c.expected);
    }
    const std::string many = font::MissingCharactersList(kanji);
    const std::string head = "25 characters: \xe4\xba\x9c (JIS 0x3021), ";
    EXPECT_EQ(many.substr(0, head.size()), head);
    // Finding the count directly behind the twentieth entry pins the place where the list stops.
    EXPECT_NE(many.find("(JIS 0x3034) and 5 more"), std::string::npos) << many;
    EXPECT_EQ(many.find("0x3035"), std::string::npos) << "a 21st listed: " << many;
}

}  // namespace
