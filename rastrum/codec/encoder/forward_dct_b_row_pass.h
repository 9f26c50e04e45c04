// The row pass of method B's vector path, shared by its SSE2 and AVX2 forms: for blocks of
// level-shifted samples in -128..128 every row-pass value fits 16 bits, so the pass runs on
// eight rows at once with exact 16-bit multiply-adds and gives the scalar formulas' results.
#pragma once

#include "sse2_lanes.h"

namespace rastrum::encoder::rowpass {

using namespace lanes;

inline bool SamplesInRange(const __m128i rows[8]) {
    __m128i high = rows[0];
    __m128i low = rows[0];
    for (int r = 1; r < 8; ++r) {
        high = _mm_max_epi16(high, rows[r]);
        low = _mm_min_epi16(low, rows[r]);
    }
    const __m128i outside = _mm_or_si128(_mm_cmpgt_epi16(high, _mm_set1_epi16(128)),
                                         _mm_cmplt_epi16(low, _mm_set1_epi16(-128)));
    return _mm_movemask_epi8(outside) == 0;
}

// (a * first + b * second + rounding) >> shift for the interleaved 16-bit pairs of a and b, the
// eight results packed to 16 bits (they fit).
inline __m128i Rotate(__m128i a, __m128i b, int16_t first, int16_t second, int32_t rounding,
                      int shift) {
    const __m128i weights = Pair(first, second);
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights);
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights);
    return _mm_packs_epi32(Descale(low, rounding, shift), Descale(high, rounding, shift));
}

// Row pass on eight rows at once: c[k] holds sample k of each row (the transposed block); the
// results y[k] hold output k of each row.  With |x| <= 128 every value below fits 16 bits:
// sums up to 512, y0 and y4 up to 8192, e and f up to 2897, w, t, b and u up to 6993.
inline void RowPass(const __m128i c[8], __m128i y[8]) {
    const __m128i s07 = _mm_add_epi16(c[0], c[7]);
    const __m128i s16 = _mm_add_epi16(c[1], c[6]);
    const __m128i s25 = _mm_add_epi16(c[2], c[5]);
    const __m128i s34 = _mm_add_epi16(c[3], c[4]);
    const __m128i d07 = _mm_sub_epi16(c[0], c[7]);
    const __m128i d16 = _mm_sub_epi16(c[1], c[6]);
    const __m128i d25 = _mm_sub_epi16(c[2], c[5]);
    const __m128i d34 = _mm_sub_epi16(c[3], c[4]);
    const __m128i t0 = _mm_add_epi16(s07, s34);
    const __m128i t3 = _mm_sub_epi16(s07, s34);
    const __m128i t1 = _mm_add_epi16(s16, s25);
    const __m128i t2 = _mm_sub_epi16(s16, s25);
    y[0] = _mm_slli_epi16(_mm_add_epi16(t0, t1), 3);
    y[4] = _mm_slli_epi16(_mm_sub_epi16(t0, t1), 3);

    // 42813 does not fit a signed 16-bit weight: 42813 t3 = 65536 t3 - 22723 t3, and 65536 t3
    // is t3 placed in the upper half of a 32-bit lane.
    const __m128i zero = _mm_setzero_si128();
    const __m128i p32lo = _mm_unpacklo_epi16(t3, t2);
    const __m128i p32hi = _mm_unpackhi_epi16(t3, t2);
    const __m128i y2lo =
        _mm_add_epi32(_mm_madd_epi16(p32lo, Pair(-22723, 17734)), _mm_unpacklo_epi16(zero, t3));
    const __m128i y2hi =
        _mm_add_epi32(_mm_madd_epi16(p32hi, Pair(-22723, 17734)), _mm_unpackhi_epi16(zero, t3));
    const __m128i y6lo =
        _mm_sub_epi32(_mm_madd_epi16(p32lo, Pair(17734, 22723)), _mm_unpacklo_epi16(zero, t2));
    const __m128i y6hi =
        _mm_sub_epi32(_mm_madd_epi16(p32hi, Pair(17734, 22723)), _mm_unpackhi_epi16(zero, t2));
    y[2] = _mm_packs_epi32(Descale(y2lo, 2048, 12), Descale(y2hi, 2048, 12));
    y[6] = _mm_packs_epi32(Descale(y6lo, 2048, 12), Descale(y6hi, 2048, 12));

    // 46341 d = 23170 d + 23171 d.
    const __m128i e = Rotate(d07, d07, 23170, 23171, 2048, 12);
    const __m128i f = Rotate(d34, d34, 23170, 23171, 2048, 12);
    const __m128i g = _mm_slli_epi16(_mm_add_epi16(d16, d25), 3);
    const __m128i h = _mm_slli_epi16(_mm_sub_epi16(d16, d25), 3);
    const __m128i w = _mm_add_epi16(e, g);
    const __m128i t = _mm_sub_epi16(e, g);
    const __m128i b = _mm_add_epi16(f, h);
    const __m128i u = _mm_sub_epi16(f, h);
    y[1] = Rotate(w, b, 4017, 799, 2048, 12);
    y[7] = Rotate(w, b, 799, -4017, 2048, 12);
    y[5] = Rotate(t, u, 2276, 3406, 2048, 12);
    y[3] = Rotate(t, u, 3406, -2276, 2048, 12);
}

} // namespace rastrum::encoder::rowpass
