// The flicker filter's preparation for three-byte pixels on processors with AVX2: per pixel
// the sums of the differences to the row above and below, and whether the pixel passes the
// comb and strength tests without a carry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace calmview {

// Needs AVX2 (Avx2Available()).  Works on `groups` x 32 pixels (96 bytes of each row): sumUp[j] =
// sum over the three bytes of cur - up, sumDown[j] likewise with down, candidate[j] = 1 when both
// sums have the same sign and the smaller size exceeds `strength` (at most 32767), else 0.
void ThreeChannelSumsAvx2(const uint8_t *cur, const uint8_t *up, const uint8_t *down, size_t groups,
                          int32_t strength, int32_t *sumUp, int32_t *sumDown, uint8_t *candidate);

} // namespace calmview
