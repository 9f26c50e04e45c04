// The accurate 8x8 inverse DCT (family B) with AVX2: the same formulas as the SSE2 routine, with
// all eight rows or columns of a pass in one register.  AVX2 has the exact 32-bit low multiply
// that SSE2 builds from 16-bit halves, and every sum wraps modulo 2^32 as there, so the samples
// are bit for bit those of InverseDctB.  Only this file's functions use AVX2 instructions; the
// table gives it to processors that have them.
#include <immintrin.h>

#include <cstdint>

#include "inverse_dct.h"

#define RASTRUM_AVX2 __attribute__((target("avx2")))

namespace rastrum {
namespace {

struct Lanes {
    __m256i v[8];
};

// A multiply-add weight vector: (first, second) in every 32-bit lane.
RASTRUM_AVX2 inline __m256i Pair(int16_t first, int16_t second) {
    return _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(first) |
                                                  (uint32_t{static_cast<uint16_t>(second)} << 16)));
}

RASTRUM_AVX2 inline __m256i MulConst(__m256i x, int32_t k) {
    return _mm256_mullo_epi32(x, _mm256_set1_epi32(k));
}

RASTRUM_AVX2 inline __m256i Descale(__m256i x, int32_t rounding, int shift) {
    return _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(rounding)), shift);
}

RASTRUM_AVX2 inline Lanes Combine(__m256i a1, __m256i b1, __m256i a2, __m256i b2, __m256i e0,
                                  __m256i e1, __m256i c1, __m256i c2) {
    const __m256i t1 = MulConst(Descale(_mm256_add_epi32(a1, a2), 2048, 12), 5793);
    const __m256i t2 = MulConst(Descale(_mm256_add_epi32(b1, b2), 2048, 12), 5793);
    const __m256i da = _mm256_sub_epi32(a1, a2);
    const __m256i db = _mm256_sub_epi32(b1, b2);
    const __m256i s1 = _mm256_add_epi32(da, db);
    const __m256i s2 = _mm256_sub_epi32(da, db);
    const __m256i even0 = _mm256_add_epi32(e0, c1);
    const __m256i even3 = _mm256_sub_epi32(e0, c1);
    const __m256i even1 = _mm256_add_epi32(e1, c2);
    const __m256i even2 = _mm256_sub_epi32(e1, c2);
    return {{_mm256_add_epi32(even0, t1), _mm256_add_epi32(even1, s1), _mm256_add_epi32(even2, s2),
             _mm256_add_epi32(even3, t2), _mm256_sub_epi32(even3, t2), _mm256_sub_epi32(even2, s2),
             _mm256_sub_epi32(even1, s1), _mm256_sub_epi32(even0, t1)}};
}

// Row pass on all eight rows: pk holds (xk, xj) pairs of 16-bit inputs (rows 0..3 in the low
// half, 4..7 in the high half); 42813 does not fit in 16 bits and is split as in the SSE2 form.
RASTRUM_AVX2 inline Lanes RowButterfly(__m256i p04, __m256i p17, __m256i p26, __m256i p53,
                                       __m256i x2High, __m256i x6High) {
    const __m256i a1 = _mm256_madd_epi16(p17, Pair(32138, 6393));
    const __m256i b1 = _mm256_madd_epi16(p17, Pair(6393, -32138));
    const __m256i a2 = _mm256_madd_epi16(p53, Pair(18205, 27246));
    const __m256i b2 = _mm256_madd_epi16(p53, Pair(27246, -18205));
    const __m256i e0 = _mm256_slli_epi32(_mm256_madd_epi16(p04, Pair(16384, 16384)), 1);
    const __m256i e1 = _mm256_slli_epi32(_mm256_madd_epi16(p04, Pair(16384, -16384)), 1);
    const __m256i c1 = _mm256_add_epi32(_mm256_madd_epi16(p26, Pair(42813 - 65536, 17734)), x2High);
    const __m256i c2 = _mm256_sub_epi32(_mm256_madd_epi16(p26, Pair(17734, 65536 - 42813)), x6High);
    return Combine(a1, b1, a2, b2, e0, e1, c1, c2);
}

RASTRUM_AVX2 inline Lanes ColumnButterfly(const __m256i *x) {
    const __m256i a1 = _mm256_add_epi32(MulConst(x[1], 32138), MulConst(x[7], 6393));
    const __m256i b1 = _mm256_sub_epi32(MulConst(x[1], 6393), MulConst(x[7], 32138));
    const __m256i a2 = _mm256_add_epi32(MulConst(x[5], 18205), MulConst(x[3], 27246));
    const __m256i b2 = _mm256_sub_epi32(MulConst(x[5], 27246), MulConst(x[3], 18205));
    const __m256i e0 = _mm256_slli_epi32(_mm256_add_epi32(x[0], x[4]), 15);
    const __m256i e1 = _mm256_slli_epi32(_mm256_sub_epi32(x[0], x[4]), 15);
    const __m256i c1 = _mm256_add_epi32(MulConst(x[2], 42813), MulConst(x[6], 17734));
    const __m256i c2 = _mm256_sub_epi32(MulConst(x[2], 17734), MulConst(x[6], 42813));
    return Combine(a1, b1, a2, b2, e0, e1, c1, c2);
}

// (a, b) pairs of 16-bit values: those of rows 0..3 in the low half, of rows 4..7 in the high.
RASTRUM_AVX2 inline __m256i Interleave(__m128i a, __m128i b) {
    return _mm256_set_m128i(_mm_unpackhi_epi16(a, b), _mm_unpacklo_epi16(a, b));
}

// Transposes an 8 x 8 matrix of 32-bit values held as eight rows.
RASTRUM_AVX2 inline void Transpose8x8(__m256i r[8]) {
    __m256i t[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    __m256i u[8];
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
    }
}

} // namespace

RASTRUM_AVX2 void InverseDctBAvx2(int16_t *block) {
    __m128i row[8];
    for (int r = 0; r < 8; ++r) {
        row[r] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 8 * r));
    }

    // A lone DC: one value everywhere, as in the SSE2 form.
    __m128i ac = _mm_slli_si128(_mm_srli_si128(row[0], 2), 2);
    for (int r = 1; r < 8; ++r) {
        ac = _mm_or_si128(ac, row[r]);
    }
    if (_mm_testz_si128(ac, ac)) {
        const uint32_t scaled = (static_cast<uint32_t>(int32_t{block[0]}) << 18) + 1048576u;
        const int32_t level = (static_cast<int32_t>(scaled) >> 21) + 128;
        const auto sample = static_cast<int16_t>(level < 0 ? 0 : level > 255 ? 255 : level);
        const __m256i samples = _mm256_set1_epi16(sample);
        for (int r = 0; r < 8; r += 2) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(block + 8 * r), samples);
        }
        return;
    }

    // 16-bit transposition: column[k] holds coefficient k of rows 0..7.
    const __m128i t0 = _mm_unpacklo_epi16(row[0], row[1]);
    const __m128i t1 = _mm_unpackhi_epi16(row[0], row[1]);
    const __m128i t2 = _mm_unpacklo_epi16(row[2], row[3]);
    const __m128i t3 = _mm_unpackhi_epi16(row[2], row[3]);
    const __m128i t4 = _mm_unpacklo_epi16(row[4], row[5]);
    const __m128i t5 = _mm_unpackhi_epi16(row[4], row[5]);
    const __m128i t6 = _mm_unpacklo_epi16(row[6], row[7]);
    const __m128i t7 = _mm_unpackhi_epi16(row[6], row[7]);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2);
    const __m128i u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3);
    const __m128i u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6);
    const __m128i u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7);
    const __m128i u7 = _mm_unpackhi_epi32(t5, t7);
    const __m128i column[8] = {_mm_unpacklo_epi64(u0, u4), _mm_unpackhi_epi64(u0, u4),
                               _mm_unpacklo_epi64(u1, u5), _mm_unpackhi_epi64(u1, u5),
                               _mm_unpacklo_epi64(u2, u6), _mm_unpackhi_epi64(u2, u6),
                               _mm_unpacklo_epi64(u3, u7), _mm_unpackhi_epi64(u3, u7)};

    const __m128i zero = _mm_setzero_si128();
    const Lanes rows =
        RowButterfly(Interleave(column[0], column[4]), Interleave(column[1], column[7]),
                     Interleave(column[2], column[6]), Interleave(column[5], column[3]),
                     Interleave(zero, column[2]), Interleave(zero, column[6]));

    // rows.v[k] holds output k of rows 0..7; transposed, work[r] is row r of the work array.
    __m256i work[8];
    for (int k = 0; k < 8; ++k) {
        work[k] = Descale(rows.v[k], 2048, 12);
    }
    Transpose8x8(work);

    const Lanes out = ColumnButterfly(work);
    const __m256i level = _mm256_set1_epi32(128);
    const __m256i low = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi16(255);
    for (int r = 0; r < 8; r += 2) {
        const __m256i upper = _mm256_add_epi32(Descale(out.v[r], 1048576, 21), level);
        const __m256i lower = _mm256_add_epi32(Descale(out.v[r + 1], 1048576, 21), level);
        // The pack works per 128-bit half; the permutation puts row r before row r + 1.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(upper, lower), 0xD8);
        const __m256i samples = _mm256_min_epi16(_mm256_max_epi16(packed, low), top);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(block + 8 * r), samples);
    }
}

} // namespace rastrum
