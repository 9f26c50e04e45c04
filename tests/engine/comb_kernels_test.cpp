// The interpolation's row kernels for AVX2 against their plain forms, byte for byte and sum for
// sum, on random rows with the extremes 0 and 255 and on rows made to comb.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "filter/comb_kernels.h"
#include "filter/cpu_features.h"

namespace {

using calmview::CombRows;
using calmview::SegmentSums;

// Five rows of `pixels` three-byte pixels.  `combing` lifts the middle row and its own-field
// rows above the kept rows by a random amount, so that every mark occurs.
std::vector<std::vector<uint8_t>> MakeRows(size_t pixels, uint32_t seed, bool combing) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> small(-40, 40);
    std::vector<std::vector<uint8_t>> rows(5, std::vector<uint8_t>(pixels * 3));
    for (size_t i = 0; i < pixels * 3; ++i) {
        if (!combing) {
            for (auto &row : rows) {
                const int pick = byte(random);
                row[i] = uint8_t(pick < 20 ? 0 : pick > 235 ? 255 : pick);
            }
            continue;
        }
        const int kept = 60 + byte(random) / 4;
        const int lift = (i / 3) % 3 == 0 ? 0 : small(random) * 3;
        rows[1][i] = uint8_t(std::clamp(kept + small(random) / 8, 0, 255));
        rows[2][i] = uint8_t(std::clamp(kept + small(random) / 8, 0, 255));
        for (int r : {0, 3, 4}) {
            rows[r][i] =
                uint8_t(std::clamp(kept + lift + small(random) / (r == 0 ? 8 : 2), 0, 255));
        }
    }
    return rows;
}

CombRows Rows(const std::vector<std::vector<uint8_t>> &rows) {
    return {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(), rows[4].data()};
}

TEST(CombKernels, JudgingRowsWithAvx2GivesThePlainMarksAndSums) {
    if (!calmview::Avx2Available()) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const bool combing = seed % 2 == 0;
        // Pairs of segments, a last single segment, and a last partial one.
        const size_t segments = 1 + seed % 5;
        const size_t pixels = segments * calmview::kSegmentPixels - (seed / 3) % 3 * 7;
        const auto rows = MakeRows(pixels, seed, combing);
        for (int32_t strength : {0, 30, 120, 765}) {
            // One more mark and sum than the kernels write, to see that they stop in time.
            std::vector<uint8_t> plainMarks(pixels + 1, 7), fastMarks(pixels + 1, 7);
            std::vector<SegmentSums> plain(segments + 1), fast(segments + 1);
            calmview::JudgeRow(Rows(rows), pixels, 3, strength, plainMarks.data(), plain.data());
            calmview::JudgeRowAvx2(Rows(rows), pixels, strength, fastMarks.data(), fast.data());
            const std::string which = "seed " + std::to_string(seed) + ", " +
                                      std::to_string(pixels) + " pixels, strength " +
                                      std::to_string(strength);
            EXPECT_EQ(fastMarks, plainMarks) << which;
            for (size_t s = 0; s < plain.size(); ++s) {
                EXPECT_EQ(fast[s].Across, plain[s].Across) << which << ", segment " << s;
                EXPECT_EQ(fast[s].Within, plain[s].Within) << which << ", segment " << s;
                EXPECT_EQ(fast[s].Combs, plain[s].Combs) << which << ", segment " << s;
                EXPECT_EQ(fast[s].Pixels, plain[s].Pixels) << which << ", segment " << s;
                EXPECT_EQ(fast[s].Detail, plain[s].Detail) << which << ", segment " << s;
            }
        }
        if (combing) {
            std::vector<uint8_t> marks(pixels);
            std::vector<SegmentSums> sums(segments);
            calmview::JudgeRow(Rows(rows), pixels, 3, 30, marks.data(), sums.data());
            for (uint8_t mark : {calmview::kNoComb, calmview::kComb, calmview::kCombShapedDetail}) {
                EXPECT_NE(std::count(marks.begin(), marks.end(), mark), 0)
                    << "seed " << seed << " has no pixel marked " << int(mark);
            }
        }
    }
}

// The kept rows' mean, and rows of several widths, so that segments at both ends (where some shifts
// do not fit) and a last partial segment occur.
TEST(CombKernels, MatchingShiftsWithAvx2GivesThePlainSums) {
    if (!calmview::Avx2Available()) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        const size_t width = 3 + seed * 13;
        const auto rows = MakeRows(width, seed, seed % 2 == 0);
        const size_t segments =
            (width - 2 + calmview::kSegmentPixels - 1) / calmview::kSegmentPixels;
        std::vector<uint8_t> plainMean(width * 3), fastMean(width * 3);
        calmview::MeanOfRows(rows[1].data(), rows[2].data(), width * 3, plainMean.data());
        calmview::MeanOfRowsAvx2(rows[1].data(), rows[2].data(), width * 3, fastMean.data());
        EXPECT_EQ(fastMean, plainMean) << "width " << width;
        std::vector<SegmentSums> plain(segments + 1), fast(segments + 1);
        calmview::MatchShifts(rows[0].data(), plainMean.data(), width, 3, plain.data());
        calmview::MatchShiftsAvx2(rows[0].data(), plainMean.data(), width, fast.data());
        for (size_t s = 0; s <= segments; ++s) {
            EXPECT_EQ(fast[s].Still, plain[s].Still) << "width " << width << ", segment " << s;
            EXPECT_EQ(fast[s].Shifted, plain[s].Shifted) << "width " << width << ", segment " << s;
        }
        EXPECT_EQ(plain[segments].Still, 0) << "width " << width << ": one segment too many";
    }
}

// A row that is its kept rows moved by two pixels matches them shifted, not where they stand.
TEST(CombKernels, AShiftedRowMatchesTheShiftedKeptRows) {
    const size_t width = 50;
    std::vector<uint8_t> kept(width * 3), moved(width * 3);
    for (size_t i = 0; i < width * 3; ++i) {
        kept[i] = uint8_t((i / 3) % 5 * 50);
        moved[i] = uint8_t(((i / 3) + 2) % 5 * 50);
    }
    std::vector<uint8_t> mean(width * 3);
    calmview::MeanOfRows(kept.data(), kept.data(), width * 3, mean.data());
    std::vector<SegmentSums> sums(3);
    calmview::MatchShifts(moved.data(), mean.data(), width, 3, sums.data());
    EXPECT_GT(sums[1].Still, 0);
    EXPECT_EQ(sums[1].Shifted, 0);
}

TEST(CombKernels, InterpolatingRunsWithAvx2GivesThePlainBytes) {
    if (!calmview::Avx2Available()) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const size_t bytes = 7 + seed * 29; // whole vectors and a tail
        const auto rows = MakeRows(bytes, seed, false);
        std::vector<uint8_t> plain(bytes), fast(bytes);
        calmview::InterpolateRun(rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(),
                                 bytes, plain.data());
        calmview::InterpolateRunAvx2(rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(),
                                     bytes, fast.data());
        EXPECT_EQ(fast, plain) << "seed " << seed;
    }
}

// The plain form's rounding: with the bends upper = a - farAbove and lower = b - farBelow,
// (16 (a + b) + bend + 16) >> 5, where bend is the one of upper + lower, 3 upper and 3 lower
// nearest to zero if all three have the same sign and zero otherwise; held between a and b.
TEST(CombKernels, InterpolationBendsOnlyWhereBothSidesBendAlike) {
    struct Case {
        uint8_t FarAbove, Above, Below, FarBelow, Expected;
    };
    const Case cases[] = {
        {100, 100, 100, 100, 100}, // flat
        {0, 100, 200, 100, 156},   // both sides bend by 100: (4800 + 200 + 16) >> 5 = 156
        {40, 100, 200, 190, 151},  // bends 60 and 10: 3 x 10 counts, (4800 + 30 + 16) >> 5
        {0, 100, 200, 255, 150},   // bends 100 and -55 disagree: the plain average
        {255, 100, 200, 0, 150},   // the same the other way round
        {100, 20, 100, 100, 60},   // a dark line one row high above: no bend, the average
        {1, 1, 0, 0, 1},           // 16 / 32 = 0.5 rounds up to 1
        {0, 10, 11, 0, 11},        // (336 + 21 + 16) >> 5 = 11.66 goes down to 11
        {255, 0, 0, 255, 0},       // negative sum: floor, then held at 0
        {0, 255, 255, 0, 255},     // above 255: held at 255
        {200, 10, 20, 200, 10},    // pulled below the near rows: held at 10
    };
    for (const Case &c : cases) {
        uint8_t result = 0;
        calmview::InterpolateRun(&c.FarAbove, &c.Above, &c.Below, &c.FarBelow, 1, &result);
        EXPECT_EQ(int(result), int(c.Expected)) << int(c.FarAbove) << ", " << int(c.Above) << ", "
                                                << int(c.Below) << ", " << int(c.FarBelow);
    }
}

} // namespace
