// The flicker filter's preparation for three-byte pixels on processors with AVX2: per pixel,
// the sums of its differences to the rows above and below, and whether it passes the comb and
// strength tests without a carry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace calmview {

// Needs AVX2 (Avx2Available()).  Works on `groups` x 32 pixels (96 bytes of each row), with
// SU the sum over the three bytes of cur - up and SD that of cur - down: candidate[j] = 1 when
// SU and SD have the same sign and the smaller size exceeds `strength` (at most 32767), else 0;
// strongUp[j] = SU when its size exceeds `strength`, else 0; strongDown[j] likewise with SD.
void ThreeChannelCandidatesAvx2(const uint8_t *cur, const uint8_t *up, const uint8_t *down,
                                size_t groups, int32_t strength, uint8_t *candidate,
                                int32_t *strongUp, int32_t *strongDown);

} // namespace calmview
