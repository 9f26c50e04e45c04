// The flicker filter's treatment of the pixels its decisions marked: each marked byte and its
// partner (the byte above or below) are pulled to within the threshold of each other, or, to
// show the flicker, the byte and the one above it are painted black.
#pragma once

#include <cstddef>
#include <cstdint>

namespace calmview {

// Partner of a treated pixel, per byte.
enum : uint8_t { kUntouched = 0, kPartnerUp = 1, kPartnerDown = 2 };

struct Pull {
    bool ShowOnly;
    int Threshold;
    double ThresholdD;
    double Domination;
    int Quarters; // 4 x domination when that is a whole number 0..4, else -1
};

// Treats `bytes` bytes of a row from `cur` on, with the rows above (`up`) and below (`down`),
// as `partner` marks them.
void TreatMarked(const Pull &pull, uint8_t *cur, uint8_t *up, uint8_t *down, const uint8_t *partner,
                 size_t bytes);

} // namespace calmview
