// The flicker filter on the 3 x 3 examples: carries, ties, truncation and show-only painting.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/engine_fixtures.h"

namespace {

using calmview::MemoryView;
using calmview::TFilter;

// Byte value shared by every byte of each of the three rows.
struct RowValues {
    int Top, Middle, Bottom;
};

// Runs is how many times Apply is repeated on the same image before the result is compared.
struct ExampleCase {
    const char *Name;
    RowValues Input;
    int Threshold;
    double Domination;
    bool ShowOnly;
    int Runs;
    RowValues Expected;
};

// Test listings name the case instead of dumping the record's bytes.
void PrintTo(const ExampleCase &c, std::ostream *out) {
    *out << c.Name;
}

// Every byte of a row holds its row's value; 3 x 3 pixels, 3 channels.
std::vector<uint8_t> RowsPicture(const RowValues &rows) {
    std::vector<uint8_t> bgr;
    for (int value : {rows.Top, rows.Middle, rows.Bottom}) {
        // Nine bytes per row: three pixels of three channels.
        bgr.insert(bgr.end(), 9, static_cast<uint8_t>(value));
    }
    return bgr;
}

class FlickerExamples : public testing::TestWithParam<ExampleCase> {};

TEST_P(FlickerExamples, GiveTheDescribedRows) {
    const ExampleCase &c = GetParam();
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, 3, 3, RowsPicture(c.Input));
    // Each run filters the previous run's result, not the original input.
    for (int run = 0; run < c.Runs; ++run) {
        ASSERT_TRUE(image.Apply(calmview::kFlickerFilterKind, uint16_t(c.Threshold), 5,
                                c.Domination, c.ShowOnly));
    }
    const std::vector<uint8_t> result = engine_test::CurrentPicture(image);
    const std::vector<uint8_t> expected = RowsPicture(c.Expected);
    // Compares byte by byte so that a failure names the row and byte.
    for (size_t i = 0; i < result.size(); ++i) {
        EXPECT_EQ(int(result[i]), int(expected[i]))
            << c.Name << ": row " << i / 9 << ", byte " << i % 9;
    }
}

// The carry keeps the partner below for every pixel, so all three pixels of a row end alike. For
// d1, u = 200, so the row keeps 200 and the partner gets 200 - 10. For d0, u = 100, giving 110 and
// 100. For t100, M = 300 is not above 3 x 100, so nothing changes. For the gradient, SU = 150 and
// SD = -150 differ in sign, so there is no comb. For the dark row, s = -1, giving 150 - 5 and 150
// + 5. For the second run, rows 155/145 give SD = 30, which is not above 3 x 10.
INSTANTIATE_TEST_SUITE_P(
    ThreeByThree, FlickerExamples,
    testing::Values(
        // First pixel: SU = SD = 300, a tie, partner down, CarryUp 30; then SU = 330 > SD.
        ExampleCase{"tie_goes_down_t10_d050", {100, 200, 100}, 10, 0.5, false, 1, {100, 155, 145}},
        ExampleCase{"t0_makes_the_pair_equal", {100, 200, 100}, 0, 0.5, false, 1, {100, 150, 150}},
        ExampleCase{"d1_keeps_the_row", {100, 200, 100}, 10, 1.0, false, 1, {100, 200, 190}},
        ExampleCase{"d0_keeps_the_partner", {100, 200, 100}, 10, 0.0, false, 1, {100, 110, 100}},
        ExampleCase{"t20_still_treats", {100, 200, 100}, 20, 0.5, false, 1, {100, 160, 140}},
        ExampleCase{
            "t100_fails_the_strength_test", {100, 200, 100}, 100, 0.5, false, 1, {100, 200, 100}},
        ExampleCase{
            "show_only_paints_row_and_row_above", {100, 200, 100}, 10, 0.5, true, 1, {0, 0, 100}},
        ExampleCase{"gradient_is_no_comb", {100, 150, 200}, 10, 0.5, false, 1, {100, 150, 200}},
        ExampleCase{"second_run_leaves_the_first_result",
                    {100, 200, 100},
                    10,
                    0.5,
                    false,
                    2,
                    {100, 155, 145}},
        // Quarter weights truncate: 0.75 x 200 + 0.25 x 110 = 177.5 and 0.75 x 190 + 25 = 167.5.
        ExampleCase{"d075_truncates", {100, 200, 100}, 10, 0.75, false, 1, {100, 177, 167}},
        ExampleCase{"dark_row_pulled_up", {200, 100, 200}, 10, 0.5, false, 1, {200, 145, 155}}),
    [](const testing::TestParamInfo<ExampleCase> &caseInfo) {
        return std::string(caseInfo.param.Name);
    });

// Only rows with a row above and below are filtered, and one or two rows have none. The bytes i *
// 40 wrap modulo 256.
TEST(FlickerExamples, PicturesOfOneOrTwoRowsStayAsTheyAre) {
    for (int height : {1, 2}) {
        TFilter image;
        MemoryView view;
        std::vector<uint8_t> bgr(size_t(3) * 3 * height);
        for (size_t i = 0; i < bgr.size(); ++i) {
            bgr[i] = static_cast<uint8_t>(i * 40);
        }
        engine_test::LoadPicture(image, view, 3, height, bgr);
        ASSERT_TRUE(image.Apply(calmview::kFlickerFilterKind, 0, 5, 0.5, false));
        EXPECT_EQ(engine_test::CurrentPicture(image), bgr) << height << " rows";
    }
}

} // namespace
