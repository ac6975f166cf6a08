// The built mojicad in copy mode with 1 to 8 workers (MOJICAD_THREADS): on
// a host's file with far more texts than the converter draws alone before
// its workers begin, every number of workers must leave the host the same
// files, byte for byte, print the same and end with the same status as the
// single thread: whole runs with and without the records written back, a
// second font file missing in the middle, a number beyond the real type's
// range in the middle of a text and in a size record, a single text whose
// line records far exceed the workers' pool.
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "font/font_writer.h"
#include "mojicad/copy_mode.h"
#include "mojicad/settings.h"
#include "tests/fixtures.h"
#include "tests/test_support.h"

using namespace fixtures;

namespace {

// The host's selection: the size tables, then records of every kind in a
// seeded mix, texts among them in both directions and many sizes; at the
// record numbered special, that line instead. Texts hold 弌 (the second
// font file) only where secondFile is set.
struct Host {
    std::string bytes;
    int textsBefore = 0;  // the texts before the special line
};

Host Selection(int records, bool secondFile, int special = -1, const std::string& line = "") {
    Host host;
    std::mt19937 random(1995);
    std::vector<std::string> lines = {"# a generated selection", "hk 2.5",
                                      "hs 1 2 0.5 10 1 1 1 1 1 1 1 1 1 1 1 1",
                                      "hcw 1 3 6 1 2 2 2 2 2 2", "hch 1 4 3 1 2 2 2 2 2 2",
                                      "hcd 1 1 0 1 0 0 0 0 0 0"};
    for (int i = 0; i < records; ++i) {
        if (i == special) {
            lines.push_back(line);
            continue;
        }
        const unsigned kind = random() % 10;
        if (kind == 0) {
            lines.push_back("cn" + std::to_string(1 + random() % 10));
        } else if (kind == 1) {
            lines.push_back("lg" + std::to_string(random() % 4));
        } else if (kind == 2) {
            lines.push_back(std::to_string(random() % 100) + " 2 3 4");
        } else if (kind == 3) {
            lines.push_back(random() % 2 ? "pt 1 2" : "ci 1 2 3");
        } else {
            std::string text;
            const unsigned length = random() % 9 == 0 ? 120 : 1 + random() % 12;
            for (unsigned k = 0; k < length; ++k) {
                const unsigned c = random() % 6;
                text += c == 0 ? kB : c == 1 ? kC : c == 2 ? std::string("A") : c == 3 && secondFile ? kSecondFile : kA;
            }
            const bool vertical = random() % 3 == 0;
            if (special < 0 || i < special) ++host.textsBefore;
            lines.push_back(std::string(vertical ? "cv " : "ch ") + std::to_string(random() % 2000) + " " +
                            std::to_string(random() % 2000) + (random() % 4 ? " 1 0 \"" : " 0.6 0.8 \"") + text);
        }
    }
    lines.push_back("hq");
    host.bytes = CrLf(lines);
    return host;
}

class MojicadWorkers : public InstalledPrograms {
protected:
    void SetUp() override { Install(ConverterFont()); }

    struct Outcome {
        int status;
        std::string output;
        std::string exchange;  // "jwc_temp.txt"
        bool aside;
        std::string asideBytes;  // "jwc_temp.$$$"
        bool pending;            // "jwc_temp.new"
    };

    Outcome Run(const std::string& host, const std::string& option, int workers) {
        for (const char* name : {"jwc_temp.txt", "jwc_temp.$$$", "jwc_temp.new"}) ::unlink(Work(name).c_str());
        WriteFile(Work("jwc_temp.txt"), host);
        RunOptions options;
        options.cwd = Work("");
        options.env = {"LC_ALL=C", "MOJICAD_THREADS=" + std::to_string(workers)};
        options.timeoutMs = 60000;
        options.captureStderr = true;  // the hints
        const RunResult r = testing_support::Run(mojicad_, {option}, options);
        EXPECT_FALSE(r.timedOut);
        Outcome o{r.status, r.output, ReadFile(Work("jwc_temp.txt")), PathExists(Work("jwc_temp.$$$")), "",
                  PathExists(Work("jwc_temp.new"))};
        if (o.aside) o.asideBytes = ReadFile(Work("jwc_temp.$$$"));
        return o;
    }
};

TEST_F(MojicadWorkers, EveryNumberOfWorkersLeavesTheSameFiles) {
    // Group 3 scales by 10: text type 1 in it is 10 wide, its step 20;
    // at 1E37 the second full-width character of a text lies beyond the
    // real type's range, at 1E38 the sizes themselves do.
    const std::string hugeScale = "hs 1 2 0.5 1E37 1 1 1 1 1 1 1 1 1 1 1 1";
    const std::string hugerScale = "hs 1 2 0.5 1E38 1 1 1 1 1 1 1 1 1 1 1 1";
    // Ａ of 400 points: a text of 255 bytes makes 3.7 MB of line records,
    // beyond the whole pool that the workers fill (2 MiB).
    font::StrokeFontWriter manyPoints = ConverterFont();
    font::Contour zigzag;
    for (int i = 0; i < 400; ++i) zigzag.push_back({i, i % 2 ? 0 : 1023});
    manyPoints.SetGlyph(0x0321, {zigzag});
    const std::string longText = "ch 5 5 1 0 \"A" + Repeat(kA, 127);
    struct Case {
        const char* name;
        Host host;
        const font::StrokeFontWriter& font;
        bool halfFont;     // fix.qs2 removed
        int status;        // of the single thread
        bool converted;  // the result handed back
    };
    const font::StrokeFontWriter fixture = ConverterFont();
    const Case cases[] = {
        {"whole run", Selection(900, true), fixture, false, 0, true},
        {"one text larger than the pool", Selection(300, true, 200, longText), manyPoints, false,
         0, true},
        {"second font file missing in the middle", Selection(900, false, 500, "ch 5 5 1 0 \"" + kA + kSecondFile),
         fixture, true, 0, false},
        {"overflow in the middle of a text",
         Selection(900, true, 500, "lg3\r\ncn1\r\n" + hugeScale + "\r\nch 5 5 1 0 \"" + kA + kA + kA), fixture,
         false, 205, false},
        {"overflow in a size record",
         Selection(900, true, 500, hugerScale + "\r\nlg3\r\ncn1\r\nch 5 5 1 0 \"" + kA), fixture, false, 205,
         false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.font.Write(Work("fix")));
        if (c.halfFont) {
            ASSERT_EQ(::unlink(Work("fix.qs2").c_str()), 0);
        }
        // Far more texts before the end of the run than the converter draws alone.
        ASSERT_GT(c.host.textsBefore, 4 * mojicad::kSerialTexts);
        for (const char* option : {"-C", "-C1"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + option);
            const Outcome single = Run(c.host.bytes, option, 1);
            EXPECT_EQ(single.status, c.status);
            EXPECT_FALSE(single.pending);
            EXPECT_EQ(single.aside, !c.converted);
            if (c.converted) {
                EXPECT_GT(single.exchange.size(), 1000000u);
            } else {
                EXPECT_TRUE(single.asideBytes == c.host.bytes);
            }
            for (int workers = 2; workers <= mojicad::kMaxCopyWorkers; ++workers) {
                SCOPED_TRACE(std::to_string(workers) + " workers");
                const Outcome o = Run(c.host.bytes, option, workers);
                EXPECT_EQ(o.status, single.status);
                EXPECT_EQ(o.output, single.output);
                EXPECT_TRUE(o.exchange == single.exchange)
                    << o.exchange.size() << " bytes, the single thread's " << single.exchange.size();
                EXPECT_EQ(o.aside, single.aside);
                EXPECT_TRUE(o.asideBytes == single.asideBytes);
                EXPECT_FALSE(o.pending);
            }
        }
    }
}

}  // namespace
