// The dumper's settings: option texts, their sources and precedence.
#include <cmath>

#include <gtest/gtest.h>

#include "mojixy/dumper.h"
#include "tests/test_support.h"
#include "util/number.h"

using mojixy::DumperSettings;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using util::kPi;

struct SettingsCase {
    std::vector<std::string> words;
    std::string config;  // lines of mojixy.cfg, CR LF; empty: no file
    DumperSettings expected;
};

DumperSettings Make(std::string font, std::string text, double width, double height,
                    double pitch, double step) {
    DumperSettings s;
    s.fontBaseName = std::move(font);
    s.dumpText = std::move(text);
    s.width = width;
    s.height = height;
    s.pitch = pitch;
    s.step = step;
    return s;
}

TEST(DumperSettings, SourcesAndOptionValues) {
    const SettingsCase cases[] = {
        // Keyword forms: case, slash, a longer word that begins with it.
        {{"-width=5"}, "", Make("", "", 5, 10, 0, 5)},
        {{"/WIDTH=5"}, "", Make("", "", 5, 10, 0, 5)},
        {{"-WIDTHS=5"}, "", Make("", "", 5, 10, 0, 5)},
        {{"-W=5"}, "", Make("", "", 10, 10, 0, 10)},
        {{"-", "/"}, "", Make("", "", 10, 10, 0, 10)},
        // Values: a unit after the number, hexadecimal, out of range, a plus sign.
        {{"-WIDTH=5mm"}, "", Make("", "", 5, 10, 0, 5)},
        {{"-WIDTH=$10"}, "", Make("", "", 16, 10, 0, 16)},
        {{"-WIDTH=0"}, "", Make("", "", 10, 10, 0, 10)},
        {{"-WIDTH=1000.5"}, "", Make("", "", 10, 10, 0, 10)},
        {{"-WIDTH=1000"}, "", Make("", "", 1000, 10, 0, 1000)},
        {{"-WIDTH=+5"}, "", Make("", "", 10, 10, 0, 10)},
        {{"-WIDTH"}, "", Make("", "", 10, 10, 0, 10)},
        {{"-PITCH=30"}, "", Make("", "", 10, 10, 30 * kPi / 180, 10)},
        {{"-PITCH=61"}, "", Make("", "", 10, 10, 0, 10)},
        {{"-PITCH=-60"}, "", Make("", "", 10, 10, -60 * kPi / 180, 10)},
        {{"-PITCH=abc"}, "", Make("", "", 10, 10, 0, 10)},
        {{"-STEP=0", "-WIDTH=7"}, "", Make("", "", 7, 10, 0, 7)},
        {{"-STEP=abc"}, "", Make("", "", 10, 10, 0, 10)},
        {{"-STEP=-1", "-WIDTH=7"}, "", Make("", "", 7, 10, 0, 10)},
        {{"-STEP=3"}, "", Make("", "", 10, 10, 0, 3)},
        // SIZE sets both; order decides.
        {{"-SIZE=3", "-WIDTH=5"}, "", Make("", "", 5, 3, 0, 5)},
        {{"-WIDTH=5", "-SIZE=3"}, "", Make("", "", 3, 3, 0, 3)},
        // FONT: upper case, possibly empty.
        {{"-FONT=mincho"}, "", Make("MINCHO", "", 10, 10, 0, 10)},
        {{"-FONT="}, "FONT=GOTHIC\r\n", Make("", "", 10, 10, 0, 10)},
        // Words join with one blank, options anywhere.
        {{"-SIZE=5", "A", "-FONT=X", "B"}, "", Make("X", "A B", 5, 5, 0, 5)},
        // Configuration lines: no dash, any case, blanks make values unreadable.
        {{"T"}, "WIDTH=5\r\nheight=4\r\n", Make("", "T", 5, 4, 0, 5)},
        {{"T"}, "WIDTH = 5\r\n", Make("", "T", 10, 10, 0, 10)},
        {{"T"}, "FONT= MINCHO\r\n", Make(" MINCHO", "T", 10, 10, 0, 10)},
        {{"T"}, "-WIDTH=5\r\n", Make("", "T", 10, 10, 0, 10)},
        {{"T"}, "Font list\r\n", Make("FONT LIST", "T", 10, 10, 0, 10)},
        {{"T"}, "\r\nnothing\r\nSTEP=2\r\n", Make("", "T", 10, 10, 0, 2)},
        // The command line overrides the file, also with an unusable value.
        {{"-WIDTH=0"}, "WIDTH=5\r\n", Make("", "", 10, 10, 0, 10)},
        {{"-WIDTH=6"}, "WIDTH=5\r\n", Make("", "", 6, 10, 0, 6)},
    };
    for (const SettingsCase& c : cases) {
        TempDir dir;
        if (!c.config.empty()) WriteFile(dir / "mojixy.cfg", c.config);
        DumperSettings s;
        s.width = -1;  // start values must be set by the reader itself
        mojixy::ReadDumperSettings(s, c.words, {dir.path() + "/"}, false);
        std::string name = c.words[0] + " | " + c.config;
        EXPECT_EQ(s.fontBaseName, c.expected.fontBaseName) << name;
        EXPECT_EQ(s.dumpText, c.expected.dumpText) << name;
        EXPECT_EQ(s.width, c.expected.width) << name;
        EXPECT_EQ(s.height, c.expected.height) << name;
        EXPECT_EQ(s.pitch, c.expected.pitch) << name;
        EXPECT_EQ(s.step, c.expected.step) << name;
    }
}

TEST(DumperSettings, OtherConfigurationFileByEqualsWord) {
    TempDir dir;
    WriteFile(dir / "mojixy.cfg", "WIDTH=3\r\n");
    WriteFile(dir / "my.cfg", "WIDTH=7\r\nHEIGHT=2\r\n");
    WriteFile(dir / "last.cfg", "HEIGHT=9\r\n");
    DumperSettings s;
    // The file is read first, whatever the position of the "=" word; the last one wins.
    mojixy::ReadDumperSettings(s, {"-WIDTH=5", "=my.cfg", "=last.cfg", "T"}, {dir.path() + "/"}, false);
    EXPECT_EQ(s.width, 5);
    EXPECT_EQ(s.height, 9);
    EXPECT_EQ(s.dumpText, "T");
    // A lone "=" names the directory itself: no configuration.
    mojixy::ReadDumperSettings(s, {"=", "T"}, {dir.path() + "/"}, false);
    EXPECT_EQ(s.width, 10);
}

TEST(DumperSettings, TextLongerThan255BytesIsCut) {
    std::vector<std::string> words(100, "abc");
    DumperSettings s;
    mojixy::ReadDumperSettings(s, words, {"/nonexistent/"}, false);
    EXPECT_EQ(s.dumpText.size(), 255u);
    EXPECT_EQ(s.dumpText.substr(0, 8), "abc abc ");
}

TEST(DumperSettings, TextWordsFromUtf8OnlyWhenAsked) {
    DumperSettings s;
    mojixy::ReadDumperSettings(s, {"\xe3\x81\x82" "A", "-FONT=\xe3\x81\x82"}, {"/nonexistent/"}, true);
    EXPECT_EQ(s.dumpText, "\x82\xa0" "A");          // converted to Shift-JIS
    EXPECT_EQ(s.fontBaseName, "\xe3\x81\x82");       // option values never are
    mojixy::ReadDumperSettings(s, {"\xe3\x81\x82"}, {"/nonexistent/"}, false);
    EXPECT_EQ(s.dumpText, "\xe3\x81\x82");
    mojixy::ReadDumperSettings(s, {"\x82\xa0"}, {"/nonexistent/"}, true);  // no UTF-8: kept
    EXPECT_EQ(s.dumpText, "\x82\xa0");
}

}  // namespace
