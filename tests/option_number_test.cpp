#include "util/option_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

namespace {

using util::OptionNumber;

TEST(OptionNumberTest, ReadsTheWholeWord) {
    const struct {
        const char* word;
        double value;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"-60", -60},
        {"+60", 60},
        {"+.5", 0.5},
        {"0.01", 0.01},
        {".5", 0.5},
        {"1.", 1},
        {"2e3", 2000},
        {"1E-2", 0.01},
        {"700", 700},
        {"1.7976931348623157e308", DBL_MAX},
        {"-1.7976931348623157e308", -DBL_MAX},
        {"1e-310", 1e-310},  // below the normal range, still a number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::optional<double> value = OptionNumber(c.word);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
    }
    const std::optional<double> minusZero = OptionNumber("-0");
    ASSERT_TRUE(minusZero.has_value());
    EXPECT_EQ(*minusZero, 0);
    EXPECT_TRUE(std::signbit(*minusZero));
}

TEST(OptionNumberTest, RefusesAnythingButAFiniteNumber) {
    const std::string refused[] = {
        // Empty, and blanks or signs around the number.
        "", " 1", "1 ", "\t1", "+-1", "-+1", "++1", "--1", "+", "-", ".", "+ 1",
        // Anything after it.
        "7x", "1e", "1e+", "1,5", "1.5.2", std::string("1\0", 2),
        // Other spellings: hexadecimal, infinities, not a number, a full-width digit.
        "0x10", "inf", "-inf", "INF", "nan", "\xef\xbc\x91",
        // Beyond a double.
        "1e400", "-1e400", "1e-400",
    };
    for (const std::string& word : refused) {
        EXPECT_FALSE(OptionNumber(word).has_value()) << "\"" << word << "\"";
    }
}

}  // namespace
