// The pull is done in integers for the dominations 0, 0.25, 0.5, 0.75 and 1, where its double
// form is exact (for one half, with AVX2, in bytes), and in double for any other.
#include "flicker_pull.h"

#include "cpu_features.h"

#include <immintrin.h>

#include <cstdlib>
#include <cstring>

namespace calmview {

namespace {

// Brings one channel of the pixel and its partner to within the threshold of each other.
inline void PullChannel(uint8_t &current, uint8_t &partner, const Pull &pull) {
    const int a = current;
    const int b = partner;
    const int d = a - b;
    if (std::abs(d) <= pull.Threshold) {
        return;
    }
    const int s = d >= 0 ? 1 : -1;
    if (pull.Quarters >= 0) {
        // 4 x (D a + (1 - D)(b + sT)) and 4 x (D (a - sT) + (1 - D) b): both pulled values lie
        // between a and b, so the numerators are not negative and the shift truncates.
        const int q = pull.Quarters;
        current = static_cast<uint8_t>((q * a + (4 - q) * (b + s * pull.Threshold)) >> 2);
        partner = static_cast<uint8_t>((q * (a - s * pull.Threshold) + (4 - q) * b) >> 2);
        return;
    }
    const double D = pull.Domination;
    const double u = D * a + (1.0 - D) * b;
    current = static_cast<uint8_t>(static_cast<int>(u + (1.0 - D) * s * pull.ThresholdD));
    partner = static_cast<uint8_t>(static_cast<int>(u - s * D * pull.ThresholdD));
}

// Treats the bytes the decisions marked, in quarter-domination integers.  Every byte is
// computed and the marked ones are kept, so that the loop runs on vectors.  With a threshold
// of 255 or more no byte difference exceeds it, so the arithmetic fits 16 bits.
// kQuarters is 4 x the domination, a constant so that its products become shifts and adds.
template <int kQuarters>
__attribute__((always_inline)) inline void
PullQuarterBytes(uint8_t *__restrict cur, uint8_t *__restrict up, uint8_t *__restrict down,
                 const uint8_t *__restrict partner, size_t bytes, int threshold) {
    constexpr int16_t q = int16_t(kQuarters);
    constexpr int16_t r = int16_t(4 - kQuarters);
    const int16_t T = int16_t(threshold < 255 ? threshold : 255);
    // Masks (0 or -1) rather than branches or conditional expressions, which the vectoriser
    // does not take.
    for (size_t i = 0; i < bytes; ++i) {
        const int16_t a = cur[i];
        const int16_t u = up[i];
        const int16_t d = down[i];
        const int16_t withUp = int16_t(-int16_t(partner[i] == kPartnerUp));
        const int16_t marked = int16_t(-int16_t(partner[i] != kUntouched));
        const int16_t b = int16_t((u & withUp) | (d & ~withUp));
        const int16_t difference = int16_t(a - b);
        const int16_t negative = int16_t(difference >> 15);
        const int16_t size = int16_t((difference ^ negative) - negative);
        const int16_t pulled = int16_t(marked & -int16_t(size > T));
        const int16_t sT = int16_t((T ^ negative) - negative);
        const int16_t newCurrent = int16_t((q * a + r * (b + sT)) >> 2);
        const int16_t newPartner = int16_t((q * (a - sT) + r * b) >> 2);
        cur[i] = uint8_t((newCurrent & pulled) | (a & ~pulled));
        up[i] = uint8_t((newPartner & pulled & withUp) | (u & ~(pulled & withUp)));
        down[i] = uint8_t((newPartner & pulled & ~withUp) | (d & ~(pulled & ~withUp)));
    }
}

// The pull for a domination of `quarters` / 4.
__attribute__((always_inline)) inline void PullQuartersOf(uint8_t *cur, uint8_t *up, uint8_t *down,
                                                          const uint8_t *partner, size_t bytes,
                                                          int quarters, int threshold) {
    switch (quarters) {
    case 0:
        PullQuarterBytes<0>(cur, up, down, partner, bytes, threshold);
        break;
    case 1:
        PullQuarterBytes<1>(cur, up, down, partner, bytes, threshold);
        break;
    case 2:
        PullQuarterBytes<2>(cur, up, down, partner, bytes, threshold);
        break;
    case 3:
        PullQuarterBytes<3>(cur, up, down, partner, bytes, threshold);
        break;
    default:
        PullQuarterBytes<4>(cur, up, down, partner, bytes, threshold);
        break;
    }
}

__attribute__((target("avx2"))) inline __m256i Load32(const uint8_t *at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
}

// floor((x + y) / 2) of unsigned bytes.
__attribute__((target("avx2"))) inline __m256i FloorAverage(__m256i x, __m256i y) {
    return _mm256_sub_epi8(_mm256_avg_epu8(x, y),
                           _mm256_and_si256(_mm256_xor_si256(x, y), _mm256_set1_epi8(1)));
}

// The pull for a domination of one half, on bytes.  Of a pulled pair, the higher value h and
// the lower l become floor((h + l + T) / 2) and floor((h + l - T) / 2), whichever row each
// belongs to; as h - l > T, both are averages of two bytes: h with l + T, and h - T with l.
// Returns the bytes done, a multiple of 32.
__attribute__((target("avx2"))) size_t PullHalfAvx2(uint8_t *cur, uint8_t *up, uint8_t *down,
                                                    const uint8_t *partner, size_t bytes,
                                                    int threshold) {
    const __m256i T = _mm256_set1_epi8(static_cast<char>(threshold < 255 ? threshold : 255));
    const __m256i markUp = _mm256_set1_epi8(kPartnerUp);
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i marks = Load32(partner + i);
        const __m256i a = Load32(cur + i);
        const __m256i u = Load32(up + i);
        const __m256i d = Load32(down + i);
        const __m256i withUp = _mm256_cmpeq_epi8(marks, markUp);
        const __m256i b = _mm256_blendv_epi8(d, u, withUp);
        const __m256i high = _mm256_max_epu8(a, b);
        const __m256i low = _mm256_min_epu8(a, b);
        // Marked, and the difference beyond T.
        const __m256i pulled = _mm256_andnot_si256(
            _mm256_or_si256(
                _mm256_cmpeq_epi8(marks, zero),
                _mm256_cmpeq_epi8(_mm256_subs_epu8(_mm256_sub_epi8(high, low), T), zero)),
            _mm256_set1_epi8(-1));
        const __m256i newHigh = FloorAverage(high, _mm256_adds_epu8(low, T));
        const __m256i newLow = FloorAverage(_mm256_subs_epu8(high, T), low);
        const __m256i aHigh = _mm256_cmpeq_epi8(high, a);
        const __m256i newA = _mm256_blendv_epi8(newLow, newHigh, aHigh);
        const __m256i newB = _mm256_blendv_epi8(newHigh, newLow, aHigh);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(cur + i),
                            _mm256_blendv_epi8(a, newA, pulled));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(up + i),
                            _mm256_blendv_epi8(u, newB, _mm256_and_si256(pulled, withUp)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(down + i),
                            _mm256_blendv_epi8(d, newB, _mm256_andnot_si256(withUp, pulled)));
    }
    return i;
}

// The same loops built for processors with AVX2.
__attribute__((target("avx2"))) void PullQuartersAvx2(uint8_t *cur, uint8_t *up, uint8_t *down,
                                                      const uint8_t *partner, size_t bytes,
                                                      int quarters, int threshold) {
    if (quarters == 2) {
        const size_t done = PullHalfAvx2(cur, up, down, partner, bytes, threshold);
        cur += done;
        up += done;
        down += done;
        partner += done;
        bytes -= done;
    }
    PullQuartersOf(cur, up, down, partner, bytes, quarters, threshold);
}

// Eight bytes as 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i Eight(const uint8_t *at) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(at)));
}

// The 32-bit lanes of `lanes` (each 0..255) as eight bytes.
__attribute__((target("avx2"))) inline uint64_t EightBytes(__m256i lanes) {
    const __m128i words =
        _mm_packus_epi32(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    return uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(words, words)));
}

__attribute__((target("avx2"))) inline void StoreEight(uint8_t *at, uint64_t bytes) {
    std::memcpy(at, &bytes, sizeof bytes);
}

// The pull for any other domination, eight bytes at a time in double lanes with the very
// operations of PullChannel in its order (no fused multiply-add), so the same truncated values.
// Returns the bytes done, a multiple of 8.
__attribute__((target("avx2"))) size_t PullDoubleAvx2(const Pull &pull, uint8_t *cur, uint8_t *up,
                                                      uint8_t *down, const uint8_t *partner,
                                                      size_t bytes) {
    const __m256i T = _mm256_set1_epi32(pull.Threshold);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i markUp = _mm256_set1_epi32(kPartnerUp);
    const __m256d D = _mm256_set1_pd(pull.Domination);
    const __m256d rest = _mm256_set1_pd(1.0 - pull.Domination);
    const __m256d threshold = _mm256_set1_pd(pull.ThresholdD);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        const __m256i marks = Eight(partner + i);
        const __m256i a = Eight(cur + i);
        const __m256i u = Eight(up + i);
        const __m256i d = Eight(down + i);
        const __m256i withUp = _mm256_cmpeq_epi32(marks, markUp);
        const __m256i b = _mm256_blendv_epi8(d, u, withUp);
        const __m256i difference = _mm256_sub_epi32(a, b);
        const __m256i pulled =
            _mm256_andnot_si256(_mm256_cmpeq_epi32(marks, _mm256_setzero_si256()),
                                _mm256_cmpgt_epi32(_mm256_abs_epi32(difference), T));
        if (_mm256_testz_si256(pulled, pulled)) {
            continue;
        }
        // s = +1 for a difference of 0 or more, else -1.
        const __m256i s = _mm256_or_si256(_mm256_srai_epi32(difference, 31), one);
        __m256i newA;
        __m256i newB;
        {
            const __m128i halves[2] = {_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1)};
            const __m128i bHalves[2] = {_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1)};
            const __m128i sHalves[2] = {_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1)};
            __m128i newAHalves[2];
            __m128i newBHalves[2];
            for (int h = 0; h < 2; ++h) {
                const __m256d ad = _mm256_cvtepi32_pd(halves[h]);
                const __m256d bd = _mm256_cvtepi32_pd(bHalves[h]);
                const __m256d sd = _mm256_cvtepi32_pd(sHalves[h]);
                const __m256d mean = _mm256_add_pd(_mm256_mul_pd(D, ad), _mm256_mul_pd(rest, bd));
                newAHalves[h] = _mm256_cvttpd_epi32(
                    _mm256_add_pd(mean, _mm256_mul_pd(_mm256_mul_pd(rest, sd), threshold)));
                newBHalves[h] = _mm256_cvttpd_epi32(
                    _mm256_sub_pd(mean, _mm256_mul_pd(_mm256_mul_pd(sd, D), threshold)));
            }
            newA = _mm256_inserti128_si256(_mm256_castsi128_si256(newAHalves[0]), newAHalves[1], 1);
            newB = _mm256_inserti128_si256(_mm256_castsi128_si256(newBHalves[0]), newBHalves[1], 1);
        }
        StoreEight(cur + i, EightBytes(_mm256_blendv_epi8(a, newA, pulled)));
        StoreEight(up + i,
                   EightBytes(_mm256_blendv_epi8(u, newB, _mm256_and_si256(pulled, withUp))));
        StoreEight(down + i,
                   EightBytes(_mm256_blendv_epi8(d, newB, _mm256_andnot_si256(withUp, pulled))));
    }
    return i;
}

void PullQuarters(uint8_t *cur, uint8_t *up, uint8_t *down, const uint8_t *partner, size_t bytes,
                  int quarters, int threshold) {
    if (Avx2Available()) {
        PullQuartersAvx2(cur, up, down, partner, bytes, quarters, threshold);
    } else {
        PullQuartersOf(cur, up, down, partner, bytes, quarters, threshold);
    }
}

} // namespace

void TreatMarked(const Pull &pull, uint8_t *cur, uint8_t *up, uint8_t *down, const uint8_t *partner,
                 size_t bytes) {
    if (pull.ShowOnly) {
        // The pixel and the one above it are painted black, whichever the partner.
        for (size_t i = 0; i < bytes; ++i) {
            if (partner[i] != kUntouched) {
                up[i] = 0;
                cur[i] = 0;
            }
        }
    } else if (pull.Quarters >= 0) {
        PullQuarters(cur, up, down, partner, bytes, pull.Quarters, pull.Threshold);
    } else {
        const size_t done =
            Avx2Available() ? PullDoubleAvx2(pull, cur, up, down, partner, bytes) : 0;
        for (size_t i = done; i < bytes; ++i) {
            if (partner[i] != kUntouched) {
                PullChannel(cur[i], partner[i] == kPartnerUp ? up[i] : down[i], pull);
            }
        }
    }
}

} // namespace calmview
