// OutputBuffer::AppendRealLine: a line of real numbers in one piece, in
// buffers that it fits, that it fills up, and that are too small for it.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/test_support.h"
#include "util/real_text.h"
#include "util/text_file.h"

namespace {

using testing_support::TempDir;

TEST(OutputBufferRealLine, SameBytesAsNumberByNumber) {
    const double values[] = {12.5, -0.001, 1023.0, -9.99999999995, 0.0, 1e-300, 3.25e17};
    // A 4-number line has 73 bytes: the first capacity is too small for it,
    // the second makes lines straddle the flushes.
    for (std::size_t capacity : {64, 80, 1 << 16}) {
        SCOPED_TRACE(capacity);
        TempDir dir;
        util::OutputBuffer out(capacity);
        platform::File file;
        ASSERT_TRUE(file.Create(dir / "o.txt"));
        out.Attach(std::move(file));
        std::string expected;
        for (int i = 0; i < 40; ++i) {
            const int count = 1 + i % 4;
            const double* line = values + i % 4;
            out.AppendRealLine(line, count);
            for (int j = 0; j < count; ++j) expected += (j > 0 ? " " : "") + util::RealText(line[j]);
            expected += "\r\n";
            if (i % 7 == 0) {
                out.AppendLine("cn1");
                expected += "cn1\r\n";
            }
        }
        out.Close();
        EXPECT_EQ(testing_support::ReadFile(dir / "o.txt"), expected);
    }
}

}  // namespace
