// Fixture data shared by the end-to-end tests of the built programs: the
// converter's banner and messages, Shift-JIS texts, the fonts the tests
// install and the host's sample selection. A test file takes all of it, with
// the helpers of test_support.h it uses most, by `using namespace fixtures;`.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "font/font_writer.h"
#include "tests/test_support.h"

namespace fixtures {

using testing_support::CrLf;
using testing_support::PathExists;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

inline const std::string kBanner = "MOJICAD ver 0.03 (95/10/04)";

// Shift-JIS texts.
inline const std::string kA = "\x82\x60";           // Ａ
inline const std::string kB = "\x82\x61";           // Ｂ
inline const std::string kC = "\x82\x62";           // Ｃ, not in the fonts
inline const std::string kSecondFile = "\x98\x9f";  // 弌, code 0x3001, in the .qs2 file
inline const std::string kFontFile =
    "\x83\x74\x83\x48\x83\x93\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8b";  // フォントファイル
inline const std::string kNotFound =
    "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";  // が見つかりません
// The converter's message for a missing font list: MOJICAD.CFG ファイルが見つかりません.
inline const std::string kNoFontList = "heMOJICAD.CFG \x83\x74\x83\x40\x83\x43\x83\x8b" + kNotFound;

// The converter's font in the end-to-end tests: Ａ a square two thirds of the
// cell wide; Ｂ one point at the top, a third across; あ a stroke from the top
// left; 弌 one point at the bottom left.
inline font::StrokeFontWriter ConverterFont() {
    font::StrokeFontWriter w;
    w.SetGlyph(0x0321, {{{0, 0}, {682, 0}, {682, 1023}, {0, 1023}}});
    w.SetGlyph(0x0322, {{{341, 0}}});
    w.SetGlyph(0x0402, {{{0, 0}, {682, 1023}}});
    w.SetGlyph(0x3001, {{{0, 1023}}});
    return w;
}

// The dumper's font in the end-to-end tests: Ａ a triangle with a repeated
// point and a one-point contour; Ｂ no contours; Ｃ absent; 弌 (the first code
// of the second file) a square.
inline font::StrokeFontWriter DumperFont() {
    font::StrokeFontWriter w;
    w.SetGlyph(0x0321, {{{0, 1023}, {1022, 1023}, {1022, 1023}, {511, 0}}, {{100, 200}}});
    w.SetGlyph(0x0322, {});
    w.SetGlyph(0x3001, {{{0, 0}, {1022, 0}, {1022, 1023}, {0, 1023}}});
    return w;
}

// The host's selection: settings, records to pass over or echo, a "ch" and a
// "cv" record. Group 1 scales by 100; text type 2 is 3 wide, 4 high with a
// gap of 1 (cell 300 x 400, step 400), text type 3 is 6 wide, 3 high, no gap.
inline const std::vector<std::string> kSelection = {
    "# the host's selection",
    "hq",
    "hk 2.5",
    "hs 50 100 50 50 50 50 50 50 50 50 50 50 50 50 50 50",
    "lg1",
    "ly3",
    "hcw 1 3 6 1 1 1 1 1 1 1",
    "hch 1 4 3 1 1 1 1 1 1 1",
    "hcd 1 1 0 1 1 1 1 1 1 1",
    "hn 1 2 3 4",
    "hp 1 5 6",
    "lt2",
    "lc-4",
    "pn7",
    "cn2",
    "ch 1000 2000 1 0 \"" + kA + kB,
    "pt 1 2",
    "cn3",
    "cv 1000 2000 1 0 \"" + kA + "B",
    "ci 1 2 3",
    "1 2 3 4",
    "cs 1 2 3 4 \"not drawn",
};

// The host's file in text mode: only point 1 is used, nothing is written back.
inline const std::string kTextModeHost = CrLf({
    "hp 0 1 1",
    "hp 1 100 200",
    "hp 12 7 7",
    "hs 100 100",
    "cn2",
    "ch 1000 2000 1 0 \"" + kA,
    "lg1",
});

// Both programs in prog/ with a font list naming "fix", and work/, the
// host's directory, holding the font fix: the setting in which the runs
// with bad inputs and faults are made.
class InstalledPrograms : public ::testing::Test {
protected:
    void Install(const font::StrokeFontWriter& font) {
        ASSERT_EQ(::mkdir((dir_ / "prog").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir_ / "work").c_str(), 0755), 0);
        mojicad_ = dir_ / "prog/mojicad";
        mojixy_ = dir_ / "prog/mojixy";
        testing_support::CopyFile(MOJICAD_PATH, mojicad_);
        testing_support::CopyFile(MOJIXY_PATH, mojixy_);
        WriteFile(dir_ / "prog/mojicad.cfg", "fix\r\n");
        ASSERT_TRUE(font.Write(Work("fix")));
    }

    std::string Work(const std::string& name) const { return dir_ / ("work/" + name); }

    TempDir dir_;
    std::string mojicad_;
    std::string mojixy_;
};

inline std::string Repeat(const std::string& piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// The parts one after another.
inline std::vector<std::string> Join(const std::vector<std::vector<std::string>>& parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace fixtures
