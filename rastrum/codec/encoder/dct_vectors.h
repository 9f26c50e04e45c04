// SSE2 building blocks of the forward transforms and the quantiser (SSE2 is present on every
// x86-64 processor): transposition, exact 32-bit products by constants, coefficient pairs for
// the 16-bit multiply-add.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace rastrum::encoder::vectors {

// A multiply-add weight vector: each 32-bit lane holds (first, second), so that
// _mm_madd_epi16 of interleaved (a, b) pairs gives a * first + b * second exactly.
inline __m128i Pair(int16_t first, int16_t second) {
    return _mm_set_epi16(second, first, second, first, second, first, second, first);
}

// x * k modulo 2^32 for 32-bit lanes and 0 < k < 65536: with x = xh * 2^16 + xl the product is
// xl * k plus (xh * k mod 2^16) * 2^16, and both parts come from 16-bit multiplies (SSE2 has no
// 32-bit low multiply).
inline __m128i MulConst(__m128i x, uint16_t k) {
    const __m128i kk = _mm_set1_epi16(static_cast<int16_t>(k));
    const __m128i low = _mm_mullo_epi16(x, kk);
    const __m128i high = _mm_mulhi_epu16(x, kk);
    return _mm_add_epi32(low, _mm_slli_epi32(high, 16));
}

// (x + rounding) >> shift on 32-bit lanes, the shift arithmetic.
inline __m128i Descale(__m128i x, int32_t rounding, int shift) {
    return _mm_srai_epi32(_mm_add_epi32(x, _mm_set1_epi32(rounding)), shift);
}

// The low 16 bits of each 32-bit lane of a and b, as eight 16-bit lanes (a's first): the
// truncating store of a value to 16 bits.
inline __m128i Truncate16(__m128i a, __m128i b) {
    a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
    b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    return _mm_packs_epi32(a, b);
}

// Sign-extends the low or the high four 16-bit lanes to 32 bits.
inline __m128i WidenLow(__m128i x) {
    return _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
}
inline __m128i WidenHigh(__m128i x) {
    return _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
}

// Transposes an 8 x 8 matrix of 16-bit values held as eight rows.
inline void Transpose8x8(__m128i r[8]) {
    const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]);
    const __m128i a1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]);
    const __m128i a3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]);
    const __m128i a5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]);
    const __m128i a7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
    const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
    const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
    const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
    const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4);
    r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5);
    r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6);
    r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7);
    r[7] = _mm_unpackhi_epi64(b3, b7);
}

// Transposes a 4 x 4 matrix of 32-bit values held as four rows.
inline void Transpose4x4(__m128i &r0, __m128i &r1, __m128i &r2, __m128i &r3) {
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
    const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
    const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
    r0 = _mm_unpacklo_epi64(t0, t1);
    r1 = _mm_unpackhi_epi64(t0, t1);
    r2 = _mm_unpacklo_epi64(t2, t3);
    r3 = _mm_unpackhi_epi64(t2, t3);
}

inline __m128i Load(const int16_t *values) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(values));
}

inline void Store(int16_t *values, __m128i lanes) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(values), lanes);
}

} // namespace rastrum::encoder::vectors
