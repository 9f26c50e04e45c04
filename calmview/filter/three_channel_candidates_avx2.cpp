#include "three_channel_candidates.h"

#include <immintrin.h>

namespace calmview {

namespace {

__attribute__((target("avx2"))) inline __m256i Load(const uint8_t *at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
}

// Eight pixels (24 bytes) of a row, four to a 128-bit lane as 16-bit pairs: the sum of a
// pixel's first two bytes, then its third byte.  `bytes` holds the 24 bytes from dword
// `first` on; the dword permutation gives each lane the 12 bytes of its four pixels, the byte
// shuffle spreads them to [b0, b1, b2, 0] per pixel, and the multiply-add by ones sums the
// byte pairs.
__attribute__((target("avx2"))) inline __m256i PairSums(__m256i bytes, __m256i lanes,
                                                        __m256i spread, __m256i ones) {
    return _mm256_maddubs_epi16(
        _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, lanes), spread), ones);
}

// The 32-bit sums over three bytes of cur - up and cur - down of eight pixels, in pixel order.
struct EightSums {
    __m256i Up;
    __m256i Down;
};

__attribute__((target("avx2"))) inline EightSums SumsOfEight(const uint8_t *cur, const uint8_t *up,
                                                             const uint8_t *down, __m256i lanes,
                                                             __m256i spread) {
    const __m256i bytesOnes = _mm256_set1_epi8(1);
    const __m256i wordOnes = _mm256_set1_epi16(1);
    const __m256i c = PairSums(Load(cur), lanes, spread, bytesOnes);
    const __m256i u = PairSums(Load(up), lanes, spread, bytesOnes);
    const __m256i d = PairSums(Load(down), lanes, spread, bytesOnes);
    return {_mm256_madd_epi16(_mm256_sub_epi16(c, u), wordOnes),
            _mm256_madd_epi16(_mm256_sub_epi16(c, d), wordOnes)};
}

// Lanes of -1 for the sums whose size exceeds `strength`.
__attribute__((target("avx2"))) inline __m256i Beyond(__m256i sums, __m256i strength) {
    return _mm256_cmpgt_epi32(_mm256_abs_epi32(sums), strength);
}

} // namespace

__attribute__((target("avx2"))) void
ThreeChannelCandidatesAvx2(const uint8_t *cur, const uint8_t *up, const uint8_t *down,
                           size_t groups, int32_t strength, uint8_t *candidate, int32_t *strongUp,
                           int32_t *strongDown) {
    const __m256i strengthVector = _mm256_set1_epi32(strength);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                            1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    // The first three blocks of eight pixels are loaded from their first byte (32 bytes, of
    // which 24 are theirs); the last from 8 bytes before, so that no load passes the group.
    const __m256i fromStart = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i fromBefore = _mm256_setr_epi32(2, 3, 4, 5, 5, 6, 7, 7);
    const __m256i pixelOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i one = _mm256_set1_epi8(1);
    for (size_t g = 0; g < groups; ++g, cur += 96, up += 96, down += 96) {
        __m256i flags[4];
        for (size_t block = 0; block < 4; ++block) {
            const size_t at = block < 3 ? 24 * block : 64;
            const EightSums sums = SumsOfEight(cur + at, up + at, down + at,
                                               block < 3 ? fromStart : fromBefore, spread);
            const __m256i upBeyond = Beyond(sums.Up, strengthVector);
            const __m256i downBeyond = Beyond(sums.Down, strengthVector);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(strongUp + g * 32 + 8 * block),
                                _mm256_and_si256(sums.Up, upBeyond));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(strongDown + g * 32 + 8 * block),
                                _mm256_and_si256(sums.Down, downBeyond));
            // Both sizes beyond the strength (so neither sum is zero) and the signs alike.
            const __m256i signsDiffer = _mm256_srai_epi32(_mm256_xor_si256(sums.Up, sums.Down), 31);
            flags[block] = _mm256_andnot_si256(signsDiffer, _mm256_and_si256(upBeyond, downBeyond));
        }
        // Packing keeps the 128-bit lanes apart: its dwords hold the pixels 0-3, 8-11, 16-19,
        // 24-27 (first lanes of the blocks), then 4-7, 12-15, 20-23, 28-31.
        const __m256i packed = _mm256_packs_epi16(_mm256_packs_epi32(flags[0], flags[1]),
                                                  _mm256_packs_epi32(flags[2], flags[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(candidate + g * 32),
                            _mm256_and_si256(_mm256_permutevar8x32_epi32(packed, pixelOrder), one));
    }
}

} // namespace calmview
