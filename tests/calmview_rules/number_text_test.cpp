/*
 * Checks the text and number helpers. TryParseDecimal reads the whole text with the given decimal
 * separator, allowing surrounding spaces, a sign, a missing digit on either side of the separator
 * and an exponent; it refuses trailing junk, the other separator and out-of-range values such as
 * 1e999. TryParseInteger takes only whole numbers within 32 bits. FormatGeneral writes at most 15
 * significant digits, drops trailing zeros and the minus of negative zero, and uses a capital E
 * exponent for very large or small values.
 */
#include "value_boxes/number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TryParseDecimal, AcceptsTheNumbersPeopleType) {
    EXPECT_EQ(TryParseDecimal("12.5", '.'), 12.5);
    EXPECT_EQ(TryParseDecimal("  -3 ", '.'), -3.0);
    EXPECT_EQ(TryParseDecimal("+.25", '.'), 0.25);
    EXPECT_EQ(TryParseDecimal("7.", '.'), 7.0);
    EXPECT_EQ(TryParseDecimal("1e3", '.'), 1000.0);
    EXPECT_EQ(TryParseDecimal("0,75", ','), 0.75);
}

TEST(TryParseDecimal, RefusesWhatIsNotANumber) {
    for (const char *text :
         {"", " ", "abc", "1.2.3", "12abc", ".", "-", "1e", "0,75", "1 2", "1e999"}) {
        EXPECT_FALSE(TryParseDecimal(text, '.').has_value()) << '"' << text << '"';
    }
}

TEST(TryParseInteger, TakesWholeNumbersThatFitIn32Bits) {
    EXPECT_EQ(TryParseInteger("96"), 96);
    EXPECT_EQ(TryParseInteger(" -5 "), -5);
    EXPECT_EQ(TryParseInteger("+7"), 7);
    EXPECT_EQ(TryParseInteger("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(TryParseInteger("2147483647"), 2147483647);
    for (const char *text : {"", "-", "1.5", "abc", "12a", "2147483648", "99999999999999"}) {
        EXPECT_FALSE(TryParseInteger(text).has_value()) << '"' << text << '"';
    }
}

TEST(FormatGeneral, WritesTheShortestNormalForm) {
    EXPECT_EQ(FormatGeneral(7.50, '.'), "7.5");
    EXPECT_EQ(FormatGeneral(1.0, '.'), "1");
    EXPECT_EQ(FormatGeneral(0.0, '.'), "0");
    EXPECT_EQ(FormatGeneral(-0.0, '.'), "0");
    EXPECT_EQ(FormatGeneral(0.5, ','), "0,5");
    EXPECT_EQ(FormatGeneral(329.88235294117646, '.'), "329.882352941176");
    EXPECT_EQ(FormatGeneral(50.19607843137255, '.'), "50.1960784313725");
    EXPECT_EQ(FormatGeneral(1e40, '.'), "1E40");
    EXPECT_EQ(FormatGeneral(0.00001, '.'), "1E-5");
}

} // namespace
