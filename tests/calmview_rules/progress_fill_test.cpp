/*
 * Checks ProgressFillWidth: the percentage text times the panel width over 100, cut towards zero
 * (33 of 50 gives 16), kept between 0 and the panel width; unreadable text gives 0.
 */
#include "mainform/progress_fill.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressFillWidth, FillsThePercentageOfThePanel) {
    EXPECT_EQ(ProgressFillWidth("50", 50), 25);
    EXPECT_EQ(ProgressFillWidth("0", 50), 0);
    EXPECT_EQ(ProgressFillWidth("100", 50), 50);
    EXPECT_EQ(ProgressFillWidth("33", 50), 16); // 16.5 is cut towards zero
    EXPECT_EQ(ProgressFillWidth("80", 300), 240);
}

TEST(ProgressFillWidth, StaysInsideThePanel) {
    EXPECT_EQ(ProgressFillWidth("250", 50), 50);
    EXPECT_EQ(ProgressFillWidth("-10", 50), 0);
    EXPECT_EQ(ProgressFillWidth("", 50), 0);
    EXPECT_EQ(ProgressFillWidth("abc", 50), 0);
    EXPECT_EQ(ProgressFillWidth("50", 0), 0);
}

} // namespace
