// The row pass of method B's vector path, shared by its SSE2 and AVX2 forms: for blocks of
// level-shifted samples in -128..128 every row-pass value fits 16 bits, so the pass runs on
// eight rows at once with exact 16-bit multiply-adds and gives the scalar formulas' results.
// It is written once over a set of lane operations: Sse2Lanes here works on one block in 128-bit
// registers; the AVX2 form supplies the same operations on 256-bit registers, whose two halves
// hold two blocks (every operation used works within each half).
#pragma once

#include "sse2_lanes.h"

namespace rastrum::encoder::rowpass {

struct Sse2Lanes {
    using Vector = __m128i;
    static Vector Add16(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    static Vector Sub16(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
    static Vector Times8(Vector a) { return _mm_slli_epi16(a, 3); }
    static Vector Add32(Vector a, Vector b) { return _mm_add_epi32(a, b); }
    static Vector Sub32(Vector a, Vector b) { return _mm_sub_epi32(a, b); }
    static Vector Zero() { return _mm_setzero_si128(); }
    static Vector Low16(Vector a, Vector b) { return _mm_unpacklo_epi16(a, b); }
    static Vector High16(Vector a, Vector b) { return _mm_unpackhi_epi16(a, b); }
    static Vector MultiplyAdd(Vector pairs, int16_t first, int16_t second) {
        return _mm_madd_epi16(pairs, lanes::Pair(first, second));
    }
    // (x + 2048) >> 12 on 32-bit lanes.
    static Vector Descale12(Vector x) { return lanes::Descale(x, 2048, 12); }
    static Vector Pack32(Vector a, Vector b) { return _mm_packs_epi32(a, b); }
};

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

#define RASTRUM_ROW_PASS_TARGET
#include "forward_dct_b_row_pass_template.h"
#undef RASTRUM_ROW_PASS_TARGET

} // namespace rastrum::encoder::rowpass
