// The flicker filter's walk of a run on processors with AVX2: the carried sums of four parts
// of the run computed side by side in the lanes of one vector, each pixel's decisions checked
// as it is reached.
#pragma once

#include <cstddef>
#include <cstdint>

namespace calmview {

// Pixels a part starts early from a guessed carry: the difference between two carries on the
// same side shrinks tenfold per pixel, and 8 pixels bring the guess (within about 1e-14) to a
// few units of the carry's last bit, where the two nearly always meet.
constexpr size_t kLaneWarmUp = 8;

struct LaneRun {
    // Per byte of the chunk (pixel j, channel k at j x Channels + k): current minus the carry's
    // side, for the run's pixels, followed by one more readable value.
    const double *Differences;
    const int32_t *Own;   // per pixel, the sum on the carry's side, or 0 when not beyond C x T
    const int32_t *Other; // per pixel, the other side's sum, or 0 when not beyond C x T
    double Strength;      // C x T
    bool TiesStay;        // the carry is on the side of the row above
    int Channels;         // 3 or 4
    size_t WarmUp;        // kLaneWarmUp; shorter only to test the walk when parts miss
};

// Walks pixels `from` .. `to` - 1, the first starting from `carry`, assuming each is treated
// with the carry staying on its side, and checks every pixel as the step-by-step computation
// decides it: sums of one sign and neither zero, the carried sum without its carry beyond
// C x T, and the carried sum the farther one (ties count as farther for the row above).
// Returns the first pixel that fails, or `to`, and leaves in `carry` the carry into it.
// Needs AVX2 (Avx2Available()).
size_t WalkRunInLanesAvx2(const LaneRun &run, size_t from, size_t to, double &carry);

} // namespace calmview
