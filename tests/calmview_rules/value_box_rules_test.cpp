/*
 * Checks the value box rules. ConfirmedText reads typed text, limits it to the box's range, cuts
 * the fraction off for whole-number boxes and returns the shortest normal form, or nothing for
 * text that is not a number. SortedPosition finds where a new entry goes in a list ordered by
 * numeric value, and RememberedBefore puts numbers before other texts.
 */
#include "value_boxes/value_box_rules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ConfirmCase {
    std::string Name;
    ValueBoxLimits Limits;
    std::string Typed;
    std::string Kept;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ConfirmCase &testCase, std::ostream *out) {
    *out << testCase.Name;
}

class ConfirmedTextTest : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmedTextTest, KeepsTheNormalForm) {
    const auto kept = ConfirmedText(GetParam().Typed, GetParam().Limits, '.');
    ASSERT_TRUE(kept.has_value()) << GetParam().Typed;
    EXPECT_EQ(*kept, GetParam().Kept) << "typed " << GetParam().Typed;
}

// The first field chooses whole numbers: Byte cuts 12.9 to 12 while Fraction keeps 0.75.
// WholeUnbounded and Free differ only in that field, and only the whole-number box caps 100000 at
// 32000.
const ValueBoxLimits Byte{true, 0.0, 255.0};
const ValueBoxLimits Fraction{false, 0.0, 1.0};
const ValueBoxLimits WholeUnbounded{true, 0.0, 1e40};
const ValueBoxLimits Free{false, 0.0, 1e40};

// In the last case −0.5 lies within −10 to 10 and cutting it gives negative zero, which must still
// be written as 0.
INSTANTIATE_TEST_SUITE_P(
    Examples, ConfirmedTextTest,
    ::testing::Values(ConfirmCase{"byte_above_max", Byte, "300", "255"},
                      ConfirmCase{"byte_below_min", Byte, "-5", "0"},
                      ConfirmCase{"byte_cuts_fraction", Byte, "12.9", "12"},
                      ConfirmCase{"whole_cuts_3_9", Byte, "3.9", "3"},
                      ConfirmCase{"fraction_kept", Fraction, "0.75", "0.75"},
                      ConfirmCase{"fraction_above_max", Fraction, "2", "1"},
                      ConfirmCase{"fraction_normal_form", Fraction, "1.0", "1"},
                      ConfirmCase{"whole_limited_to_32000", WholeUnbounded, "100000", "32000"},
                      ConfirmCase{"free_not_limited_to_32000", Free, "100000", "100000"},
                      ConfirmCase{"trailing_zeros_dropped", Free, "7.50", "7.5"},
                      ConfirmCase{"negative_min_cuts_to_zero", ValueBoxLimits{true, -10.0, 10.0},
                                  "-0.5", "0"}),
    [](const auto &testCase) { return testCase.param.Name; });

TEST(ConfirmedText, RefusesWhatIsNotANumber) {
    EXPECT_FALSE(ConfirmedText("abc", Byte, '.').has_value());
    EXPECT_FALSE(ConfirmedText("", Byte, '.').has_value());
}

TEST(SortedPosition, OrdersNumbersByValue) {
    const std::vector<std::string> items{"5", "30", "100"};
    EXPECT_EQ(SortedPosition(items, "4", '.'), 0u);
    EXPECT_EQ(SortedPosition(items, "64", '.'), 2u);
    EXPECT_EQ(SortedPosition(items, "255", '.'), 3u);
    EXPECT_EQ(SortedPosition({}, "1", '.'), 0u);
}

TEST(SortedPosition, PutsTextsAfterNumbers) {
    EXPECT_TRUE(RememberedBefore("100", "abc", '.'));
    EXPECT_FALSE(RememberedBefore("abc", "2", '.'));
    // Equal values keep an order of their own: "1" comes before "1.0".
    EXPECT_TRUE(RememberedBefore("1", "1.0", '.'));
}

} // namespace
