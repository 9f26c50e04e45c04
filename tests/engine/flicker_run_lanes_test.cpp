// The walk of a run in vector lanes against the plain walk, pixel by pixel: where the run ends
// (in the first part, in a later one, or not at all) and the carry into that pixel, bit for
// bit.  Runs short enough for one lane and long enough for four, three- and four-byte pixels,
// the carry on either side, and no early start at all, so that the parts' guessed carries miss
// the true ones and the walk must start again from a part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "filter/cpu_features.h"
#include "filter/flicker_run_lanes.h"

namespace {

struct LaneCase {
    const char *Name;
    int Channels;
    bool TiesStay;
    size_t WarmUp;
};

void PrintTo(const LaneCase &c, std::ostream *out) {
    *out << c.Name;
}

// The step-by-step walk the lanes must reproduce.
size_t PlainWalk(const calmview::LaneRun &run, size_t from, size_t to, double &carry) {
    for (size_t j = from; j < to; ++j) {
        double carried = carry;
        for (int k = 0; k < run.Channels; ++k) {
            carried += run.Differences[j * size_t(run.Channels) + size_t(k)];
        }
        const double other = double(run.Other[j]);
        const bool farther = std::fabs(carried) > std::fabs(other) ||
                             (run.TiesStay && std::fabs(carried) == std::fabs(other));
        if (!(carried * other > 0.0) || !(std::fabs(carried - carry) > run.Strength) || !farther) {
            return j;
        }
        carry = 0.1 * carried;
    }
    return to;
}

// A run of `pixels` whose pixels pass while the carry stays near its usual size, with a pixel
// now and then that fails one of the decisions (a small own sum, a sign change, an other side
// as large as the carried sum, a tie) at rate `failures`.
struct RunData {
    std::vector<double> Differences;
    std::vector<int32_t> Own; // the pixel's sum when beyond C x T, as the walk is given it
    std::vector<int32_t> Other;
};

RunData MakeRun(size_t pixels, int channels, double strength, double failures, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> channel(5, 60);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    RunData data{std::vector<double>(pixels * size_t(channels) + 4, 0.0),
                 std::vector<int32_t>(pixels + 4, 0), std::vector<int32_t>(pixels + 4, 0)};
    for (size_t j = 0; j < pixels; ++j) {
        int sum = 0;
        for (int k = 0; k < channels; ++k) {
            const int d = channel(random);
            data.Differences[j * size_t(channels) + size_t(k)] = d;
            sum += d;
        }
        // The other side's sum: same sign, smaller, or exactly the pixel's own sum (a tie
        // only when the carry adds nothing, which it always does here, so it passes).
        data.Other[j] = std::max(1, sum / 3 + int(random() % 20));
        if (chance(random) < failures) {
            switch (random() % 4) {
            case 0: // own sum within C x T
                for (int k = 0; k < channels; ++k) {
                    data.Differences[j * size_t(channels) + size_t(k)] = k == 0 ? 1 : 0;
                }
                break;
            case 1: // the other side of the other sign
                data.Other[j] = -data.Other[j];
                break;
            case 2: // the other side far larger
                data.Other[j] = 2000;
                break;
            default: // the other side too small to count
                data.Other[j] = 0;
                break;
            }
        }
        int own = 0;
        for (int k = 0; k < channels; ++k) {
            own += int(data.Differences[j * size_t(channels) + size_t(k)]);
        }
        data.Own[j] = std::abs(own) > strength ? own : 0;
    }
    return data;
}

class FlickerRunLanes : public testing::TestWithParam<LaneCase> {};

TEST_P(FlickerRunLanes, EndAndCarryMatchThePlainWalk) {
    if (!calmview::Avx2Available()) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    const LaneCase &c = GetParam();
    size_t ended[3] = {0, 0, 0}; // runs ending in the first part, later, not at all
    for (const size_t pixels : {size_t(9), size_t(40), size_t(72), size_t(150), size_t(512)}) {
        for (const double failures : {0.0, 0.004, 0.02}) {
            for (uint32_t seed = 1; seed <= 12; ++seed) {
                const double strength = double(c.Channels) * 2.0;
                const RunData data = MakeRun(pixels, c.Channels, strength, failures, seed);
                const calmview::LaneRun run{data.Differences.data(),
                                            data.Own.data(),
                                            data.Other.data(),
                                            strength,
                                            c.TiesStay,
                                            c.Channels,
                                            c.WarmUp};
                for (const size_t from : {size_t(0), size_t(3)}) {
                    const double start = from == 0 ? 0.0 : 17.3;
                    double plainCarry = start;
                    double laneCarry = start;
                    const size_t plainEnd = PlainWalk(run, from, pixels, plainCarry);
                    const size_t laneEnd =
                        calmview::WalkRunInLanesAvx2(run, from, pixels, laneCarry);
                    ASSERT_EQ(laneEnd, plainEnd)
                        << c.Name << ": " << pixels << " pixels from " << from << ", failures "
                        << failures << ", seed " << seed;
                    ASSERT_EQ(std::memcmp(&laneCarry, &plainCarry, sizeof laneCarry), 0)
                        << c.Name << ": carry " << laneCarry << " instead of " << plainCarry
                        << " at pixel " << plainEnd << " of " << pixels << ", seed " << seed;
                    ++ended[plainEnd == pixels ? 2 : plainEnd < from + 30 ? 0 : 1];
                }
            }
        }
    }
    EXPECT_GT(ended[0], 0u) << c.Name << ": no run ended early";
    EXPECT_GT(ended[1], 0u) << c.Name << ": no run ended in a later part";
    EXPECT_GT(ended[2], 0u) << c.Name << ": no run went through";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FlickerRunLanes,
    testing::Values(LaneCase{"c3_carry_below", 3, false, calmview::kLaneWarmUp},
                    LaneCase{"c3_carry_above", 3, true, calmview::kLaneWarmUp},
                    LaneCase{"c4_carry_below", 4, false, calmview::kLaneWarmUp},
                    LaneCase{"c4_carry_above", 4, true, calmview::kLaneWarmUp},
                    // Without an early start the parts begin from their guesses, which are
                    // close to the true carries but not always equal.
                    LaneCase{"c3_parts_miss", 3, false, 0}, LaneCase{"c4_parts_miss", 4, true, 0}),
    [](const testing::TestParamInfo<LaneCase> &caseInfo) {
        return std::string(caseInfo.param.Name);
    });

} // namespace
