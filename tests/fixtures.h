// Fixture data shared by the end-to-end tests of the built programs: the
// converter's banner and messages, Shift-JIS texts, the fonts the tests
// install and the host's sample selection. A test file takes all of it, with
// the helpers of test_support.h it uses most, by `using namespace fixtures;`.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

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

// What stands as "jwc_temp.txt" while a run goes on, and after one that did
// not finish: "he", 変換が終わっていません, the reason in （）where there is one,
// and 。元のデータは jwc_temp.$$$ にあります.
inline std::string Placeholder(const std::string& reason = std::string()) {
    std::string line = "he\x95\xcf\x8a\xb7\x82\xaa\x8f\x49\x82\xed\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1";
    if (!reason.empty()) line += "\x81\x69" + reason + "\x81\x6a";
    return line + "\x81\x42\x8c\xb3\x82\xcc\x83\x66\x81\x5b\x83\x5e\x82\xcd\x20\x6a\x77\x63\x5f\x74\x65\x6d\x70\x2e\x24\x24\x24\x20\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb7\r\n";
}
inline const std::string kInterruptedReason = "\x92\x86\x92\x66\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd";  // 中断されました
// 実行時エラー NNN and the words of the error.
inline std::string RuntimeErrorReason(const std::string& number, const std::string& words) {
    return "\x8e\xc0\x8d\x73\x8e\x9e\x83\x47\x83\x89\x81\x5b\x20" + number + (words.empty() ? "" : " " + words);
}
inline const std::string kDiskFullWords = "\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xaa\x82\xa2\x82\xc1\x82\xcf\x82\xa2\x82\xc5\x82\xb7";  // ディスクがいっぱいです
inline const std::string kAccessDeniedWords = "\x83\x41\x83\x4e\x83\x5a\x83\x58\x82\xaa\x8b\x91\x94\xdb\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd";  // アクセスが拒否されました
inline const std::string kTooManyFilesWords = "\x8a\x4a\x82\xa2\x82\xc4\x82\xa2\x82\xe9\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xbd\x82\xb7\x82\xac\x82\xdc\x82\xb7";  // 開いているファイルが多すぎます
inline const std::string kDeviceFaultWords = "\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xcc\x93\xc7\x82\xdd\x8f\x91\x82\xab\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";  // ディスクの読み書きに失敗しました
inline const std::string kOverflowWords = "\x90\x94\x92\x6c\x82\xaa\x94\xcd\x88\xcd\x82\xf0\x92\xb4\x82\xa6\x82\xdc\x82\xb5\x82\xbd";  // 数値が範囲を超えました

// The files a run may leave in the host's directory besides the exchange
// file and its moved-aside copy: the lock, temporary files, and the pending
// file of earlier versions. Empty after every run that ended.
inline std::vector<std::string> ExchangeLeftovers(const std::string& dir) {
    std::vector<std::string> found;
    for (const std::string& name : testing_support::ListDir(dir)) {
        const bool tmp = name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
        if (tmp || name == "jwc_temp.lck" || name == "jwc_temp.new") found.push_back(name);
    }
    return found;
}

// True for a placeholder line with any reason.
inline bool IsPlaceholderLine(const std::string& bytes) {
    const std::string whole = Placeholder();
    const std::string head = whole.substr(0, 24);  // "he" and 変換が終わっていません
    const std::string tail = whole.substr(24);
    return bytes.size() >= whole.size() && bytes.compare(0, head.size(), head) == 0 &&
           bytes.compare(bytes.size() - tail.size(), tail.size(), tail) == 0 &&
           bytes.find("\r\n") == bytes.size() - 2;
}

// True while a run's result is being written: a temporary file is there.
inline bool PendingFileExists(const std::string& dir) {
    for (const std::string& name : ExchangeLeftovers(dir)) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    }
    return false;
}

// The host's selection for the long runs: size records, then blocks of
// records to echo and texts to draw; about 900 bytes of result per block.
inline std::string Selection(int blocks) {
    std::string s = CrLf({"hs 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100",
                          "hcw 1 3 6 1 1 1 1 1 1 1", "hch 1 4 3 1 1 1 1 1 1 1", "hcd 1 1 0 1 1 1 1 1 1 1"});
    for (int i = 0; i < blocks; ++i) {
        s += CrLf({"lg1", "cn" + std::to_string(1 + i % 3), "ch " + std::to_string(i) + " 2000 1 0 \"" + kA + kB,
                   "1 2 3 " + std::to_string(i), "pt 1 2", "cv 1000 " + std::to_string(i) + " 0 1 \"" + kA + "B" +
                   kSecondFile});
    }
    return s;
}

// Removes what runs left in the host's directory dir and puts the host's
// file there afresh.
inline void PutHostFile(const std::string& dir, const std::string& bytes) {
    for (const char* name : {"jwc_temp.txt", "jwc_temp.$$$"}) ::unlink((dir + "/" + name).c_str());
    for (const std::string& name : ExchangeLeftovers(dir)) ::unlink((dir + "/" + name).c_str());
    WriteFile(dir + "/jwc_temp.txt", bytes);
}

// True once a run has put its placeholder in the host file's place and
// begun its result.
inline bool ResultBegun(const std::string& dir) {
    // The placeholder first: the temporary file it was written to is gone
    // once it stands as "jwc_temp.txt", so a temporary file seen after that
    // is the result's.
    // Read only as a plain file: the host's file may be a FIFO that the
    // test itself feeds.
    const std::string exchange = dir + "/jwc_temp.txt";
    struct stat st;
    return ::lstat(exchange.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsPlaceholderLine(ReadFile(exchange)) &&
           PendingFileExists(dir);
}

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
