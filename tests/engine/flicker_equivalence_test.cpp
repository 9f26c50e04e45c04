// The engine's fast filter against the step-by-step double computation, byte for byte, on
// pictures made to reach every branch: carries in both directions, long carry chains, ties,
// every table domination and others, show-only, rows wider than 65535 bytes.
#include <gtest/gtest.h>

#include <ostream>

#include <random>

#include "engine/engine_fixtures.h"
#include "engine/flicker_literal.h"

namespace {

using calmview::MemoryView;
using calmview::TFilter;

struct EquivalenceCase {
    const char *Name;
    int Threshold;
    double Domination;
    bool ShowOnly;
};

// Test listings name the case instead of dumping the record's bytes.
void PrintTo(const EquivalenceCase &c, std::ostream *out) {
    *out << c.Name;
}

class FlickerEquivalence : public testing::TestWithParam<EquivalenceCase> {};

void ExpectSameAsLiteral(const std::vector<uint8_t> &input, int width, int height,
                         const EquivalenceCase &c, int kind = calmview::kFlickerFilterKind) {
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, width, height, input);
    ASSERT_TRUE(image.Apply(kind, uint16_t(c.Threshold), 5, c.Domination, c.ShowOnly));
    const std::vector<uint8_t> fast = engine_test::CurrentPicture(image);
    const std::vector<uint8_t> literal = engine_test::ApplyLiteral(
        input, width, height, 3, kind, c.Threshold, c.Domination, c.ShowOnly);
    ASSERT_EQ(fast.size(), literal.size());
    size_t differences = 0;
    size_t first = 0;
    for (size_t i = 0; i < fast.size(); ++i) {
        if (fast[i] != literal[i] && differences++ == 0) {
            first = i;
        }
    }
    EXPECT_EQ(differences, 0u) << c.Name << ": first difference at byte " << first << " (row "
                               << first / (size_t(width) * 3) << "): fast " << int(fast[first])
                               << ", literal " << int(literal[first]);
    EXPECT_NE(literal, input) << c.Name << ": the picture should have been changed";
}

TEST_P(FlickerEquivalence, RandomFlickerPictures) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const int width = 37 + int(seed) * 53;
        const int height = 11 + int(seed) * 7;
        ExpectSameAsLiteral(engine_test::MakeFlickerPicture(width, height, seed), width, height,
                            GetParam());
    }
}

// Comb pixels whose sums repeat 9 or 11 keep carries alive for long runs, so that the carry
// reaches values like 1.000...01 whose double form is not exact; sums of zero and exact ties
// against the carried sum come up too.
TEST_P(FlickerEquivalence, LongCarryChainsAndTies) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> step(0, 4);
    const int width = 400;
    const int height = 9;
    std::vector<uint8_t> bgr(size_t(width) * height * 3, 100);
    for (int y = 1; y < height; y += 2) {
        for (int x = 0; x < width; ++x) {
            // Middle rows stand out by 3 or 4 per channel (sums 9 or 12), sometimes not at all.
            const int lift = step(random) == 0 ? 0 : 3 + step(random) % 2;
            for (int c = 0; c < 3; ++c) {
                bgr[(size_t(y) * width + x) * 3 + c] =
                    static_cast<uint8_t>(100 + lift + (c == 0 && x % 7 == 0));
            }
        }
    }
    EquivalenceCase c = GetParam();
    c.Threshold = c.Threshold > 2 ? 1 : c.Threshold;
    ExpectSameAsLiteral(bgr, width, height, c);
}

INSTANTIATE_TEST_SUITE_P(Settings, FlickerEquivalence,
                         testing::Values(EquivalenceCase{"t0_d050", 0, 0.5, false},
                                         EquivalenceCase{"t5_d100", 5, 1.0, false},
                                         EquivalenceCase{"t10_d050", 10, 0.5, false},
                                         EquivalenceCase{"t15_d025", 15, 0.25, false},
                                         EquivalenceCase{"t20_d000", 20, 0.0, false},
                                         EquivalenceCase{"t10_d075", 10, 0.75, false},
                                         EquivalenceCase{"t7_d030_not_a_quarter", 7, 0.3, false},
                                         EquivalenceCase{"t3_d0123", 3, 0.123, false},
                                         EquivalenceCase{"t10_show_only", 10, 0.5, true}),
                         [](const testing::TestParamInfo<EquivalenceCase> &caseInfo) {
                             return std::string(caseInfo.param.Name);
                         });

// 25000 pixels of 3 bytes are 75000 bytes a row, more than 16-bit counters reach.
TEST(FlickerWideRows, RowsLongerThan65535BytesAreFilteredToTheirEnd) {
    const int width = 25000;
    const int height = 3;
    std::vector<uint8_t> bgr(size_t(width) * height * 3, 100);
    std::fill(bgr.begin() + width * 3, bgr.begin() + 2 * width * 3, 200);
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, width, height, bgr);
    ASSERT_TRUE(image.Apply(calmview::kFlickerFilterKind, 10, 5, 0.5, false));
    const std::vector<uint8_t> result = engine_test::CurrentPicture(image);
    for (size_t x : {size_t(0), size_t(21845), size_t(width - 1)}) {
        EXPECT_EQ(result[size_t(width) * 3 + x * 3], 155) << "pixel " << x;
        EXPECT_EQ(result[size_t(width) * 6 + x * 3], 145) << "pixel " << x;
    }
}

TEST(FlickerOtherKinds, GiveACopyOfTheInput) {
    const std::vector<uint8_t> bgr = engine_test::MakeFlickerPicture(50, 20, 3);
    for (int kind : {0, 2, 11, -3}) {
        TFilter image;
        MemoryView view;
        engine_test::LoadPicture(image, view, 50, 20, bgr);
        ASSERT_TRUE(image.Apply(kind, 10, 5, 0.5, false)) << "kind " << kind;
        EXPECT_EQ(engine_test::CurrentPicture(image), bgr) << "kind " << kind;
        EXPECT_EQ(image.CurrentPixels, image.ResultPixels.get()) << "kind " << kind;
    }
}

} // namespace
