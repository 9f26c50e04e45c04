// The vector preparation of three-byte pixels against the plain definition of its outputs:
// every pixel of several groups, on random rows, on rows at the byte limits (sums of -765 and
// 765, where a narrow intermediate would overflow) and on rows equal to a neighbour (sums of
// zero), for strengths from 0 to beyond any sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "filter/cpu_features.h"
#include "filter/three_channel_candidates.h"

namespace {

constexpr size_t kGroups = 5;
constexpr size_t kPixels = kGroups * 32;

struct Rows {
    std::vector<uint8_t> Cur, Up, Down;
};

Rows RandomRows(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Rows rows{std::vector<uint8_t>(3 * kPixels), std::vector<uint8_t>(3 * kPixels),
              std::vector<uint8_t>(3 * kPixels)};
    for (size_t i = 0; i < 3 * kPixels; ++i) {
        rows.Cur[i] = uint8_t(byte(random));
        // Neighbours near the current byte most of the time, so that small sums and ties with
        // the strength come up as well as large ones.
        rows.Up[i] = i % 5 == 0 ? uint8_t(byte(random))
                                : uint8_t(std::clamp(rows.Cur[i] + byte(random) % 21 - 10, 0, 255));
        rows.Down[i] = i % 7 == 0
                           ? uint8_t(byte(random))
                           : uint8_t(std::clamp(rows.Cur[i] + byte(random) % 21 - 10, 0, 255));
    }
    return rows;
}

// Pixel by pixel: the current row 255 and its neighbours 0, or the other way round, or one
// neighbour equal to the current row, in a pattern that puts each case in every lane.
Rows LimitRows() {
    Rows rows{std::vector<uint8_t>(3 * kPixels), std::vector<uint8_t>(3 * kPixels),
              std::vector<uint8_t>(3 * kPixels)};
    for (size_t j = 0; j < kPixels; ++j) {
        const size_t kind = (j * 7 + j / 11) % 5;
        for (size_t k = 0; k < 3; ++k) {
            const size_t at = 3 * j + k;
            rows.Cur[at] = kind % 2 == 0 ? 255 : 0;
            rows.Up[at] = kind == 2 ? rows.Cur[at] : uint8_t(255 - rows.Cur[at]);
            rows.Down[at] = kind == 4 ? rows.Cur[at] : uint8_t(255 - rows.Cur[at]);
        }
    }
    return rows;
}

void ExpectAsDefined(const Rows &rows, int32_t strength, const char *name) {
    std::vector<uint8_t> candidate(kPixels, 7);
    std::vector<int32_t> strongUp(kPixels, 7);
    std::vector<int32_t> strongDown(kPixels, 7);
    calmview::ThreeChannelCandidatesAvx2(rows.Cur.data(), rows.Up.data(), rows.Down.data(), kGroups,
                                         strength, candidate.data(), strongUp.data(),
                                         strongDown.data());
    for (size_t j = 0; j < kPixels; ++j) {
        int32_t su = 0;
        int32_t sd = 0;
        for (size_t k = 0; k < 3; ++k) {
            su += rows.Cur[3 * j + k] - rows.Up[3 * j + k];
            sd += rows.Cur[3 * j + k] - rows.Down[3 * j + k];
        }
        const bool comb = (su > 0 && sd > 0) || (su < 0 && sd < 0);
        const bool strong = std::abs(su) > strength && std::abs(sd) > strength;
        ASSERT_EQ(candidate[j], comb && strong ? 1 : 0)
            << name << ", strength " << strength << ", pixel " << j << ": SU " << su << ", SD "
            << sd;
        ASSERT_EQ(strongUp[j], std::abs(su) > strength ? su : 0)
            << name << ", strength " << strength << ", pixel " << j;
        ASSERT_EQ(strongDown[j], std::abs(sd) > strength ? sd : 0)
            << name << ", strength " << strength << ", pixel " << j;
    }
}

TEST(FlickerCandidates, VectorPreparationMatchesTheDefinition) {
    if (!calmview::Avx2Available()) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    for (const int32_t strength : {0, 1, 15, 30, 764, 765, 32767}) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            ExpectAsDefined(RandomRows(seed), strength, "random rows");
        }
        ExpectAsDefined(LimitRows(), strength, "rows at the byte limits");
    }
}

} // namespace
