/*
 * Checks the conversions between HsbColour (hue in degrees, saturation and brightness in percent,
 * as doubles) and RgbColour bytes. HsbToRgb first limits its input to hue 0 to 360 and 0 to 100
 * for the other two, writes those limited values back into the HsbColour it was given, and rounds
 * halves up when it makes bytes. RgbToHsb gives a hue in [0, 360) and leaves black without a
 * division.
 */
#include "hsb/hsb.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

struct HsbToRgbCase {
    std::string Name;
    HsbColour Hsb;
    int Red, Green, Blue;
};

// Test names and failure messages show the case by its name.
void PrintTo(const HsbToRgbCase &testCase, std::ostream *out) {
    *out << testCase.Name;
}

class HsbToRgbTest : public ::testing::TestWithParam<HsbToRgbCase> {};

TEST_P(HsbToRgbTest, GivesTheBytes) {
    HsbColour hsb = GetParam().Hsb;
    RgbColour rgb;
    HsbToRgb(hsb, rgb);
    EXPECT_EQ(rgb.Red, GetParam().Red) << "red";
    EXPECT_EQ(rgb.Green, GetParam().Green) << "green";
    EXPECT_EQ(rgb.Blue, GetParam().Blue) << "blue";
}

// Worked case: {180, 50, 50} has a maximum of 50% of 255 = 127.5, rounded to 128, and a minimum of
// half that, 63.75, rounded to 64; hue 180 puts red at the minimum and green and blue at the
// maximum. {-10, 150, 50} is limited to {0, 100, 50}, giving 128, 0, 0. Hue 30 ramps green to half
// of 255, 127.5, rounded to 128.
INSTANTIATE_TEST_SUITE_P(
    Examples, HsbToRgbTest,
    ::testing::Values(HsbToRgbCase{"pure_red", {0, 100, 100}, 255, 0, 0},
                      HsbToRgbCase{"yellow", {60, 100, 100}, 255, 255, 0},
                      HsbToRgbCase{"hue_360_is_red", {360, 100, 100}, 255, 0, 0},
                      HsbToRgbCase{"checker_start_halves_round_up", {180, 50, 50}, 64, 128, 128},
                      HsbToRgbCase{"no_saturation_is_white", {200, 0, 100}, 255, 255, 255},
                      HsbToRgbCase{"no_brightness_is_black", {200, 80, 0}, 0, 0, 0},
                      HsbToRgbCase{"out_of_range_is_limited", {-10, 150, 50}, 128, 0, 0},
                      HsbToRgbCase{"green_at_120", {120, 100, 100}, 0, 255, 0},
                      HsbToRgbCase{"blue_at_240", {240, 100, 100}, 0, 0, 255},
                      HsbToRgbCase{"ramp_between", {30, 100, 100}, 255, 128, 0}),
    [](const auto &testCase) { return testCase.param.Name; });

TEST(HsbToRgb, WritesTheLimitedValuesBack) {
    HsbColour hsb{-10, 150, 50};
    RgbColour rgb;
    HsbToRgb(hsb, rgb);
    EXPECT_EQ(hsb.Hue, 0.0);
    EXPECT_EQ(hsb.Saturation, 100.0);
    EXPECT_EQ(hsb.Brightness, 50.0);
}

struct RgbToHsbCase {
    std::string Name;
    RgbColour Rgb;
    double Hue, Saturation, Brightness;
};

// Test names and failure messages show the case by its name.
void PrintTo(const RgbToHsbCase &testCase, std::ostream *out) {
    *out << testCase.Name;
}

class RgbToHsbTest : public ::testing::TestWithParam<RgbToHsbCase> {};

TEST_P(RgbToHsbTest, GivesHueSaturationBrightness) {
    HsbColour hsb;
    RgbToHsb(GetParam().Rgb, hsb);
    EXPECT_NEAR(hsb.Hue, GetParam().Hue, 1e-9) << "hue";
    EXPECT_NEAR(hsb.Saturation, GetParam().Saturation, 1e-9) << "saturation";
    EXPECT_NEAR(hsb.Brightness, GetParam().Brightness, 1e-9) << "brightness";
}

// Pink has red at the maximum, so hue is 60 × (0 − 128) / 255 = −30.12, wrapped to 329.88. A pure
// grey gets a whole brightness (50 for 128), while a near grey keeps 128 / 255 × 100 = 50.196 and
// has saturation 1 / 128 × 100.
INSTANTIATE_TEST_SUITE_P(
    Examples, RgbToHsbTest,
    ::testing::Values(
        RgbToHsbCase{"red", {255, 0, 0}, 0, 100, 100},
        RgbToHsbCase{"yellow_two_equal_maxima", {255, 255, 0}, 60, 100, 100},
        RgbToHsbCase{"cyan", {0, 255, 255}, 180, 100, 100},
        RgbToHsbCase{"pink", {255, 0, 128}, 329.88235294117646, 100, 100},
        RgbToHsbCase{"grey_rounds_brightness", {128, 128, 128}, 0, 0, 50},
        RgbToHsbCase{
            "near_grey_keeps_fraction", {128, 128, 127}, 60, 100.0 / 128.0, 50.19607843137255},
        RgbToHsbCase{"black_without_division", {0, 0, 0}, 0, 0, 0},
        RgbToHsbCase{"blue_magenta", {128, 0, 255}, 270.11764705882354, 100, 100}),
    [](const auto &testCase) { return testCase.param.Name; });

// With red 255 and green 0, blue 1 gives 360 − 60 / 255 = 359.76, the closest to 360 this sweep
// comes; every hue must still stay below 360.
TEST(RgbToHsb, HueStaysBelow360) {
    for (int blue = 1; blue < 256; ++blue) {
        HsbColour hsb;
        RgbToHsb(RgbColour{255, 0, static_cast<std::uint8_t>(blue)}, hsb);
        EXPECT_GE(hsb.Hue, 0.0) << "blue " << blue;
        EXPECT_LT(hsb.Hue, 360.0) << "blue " << blue;
    }
}

} // namespace
