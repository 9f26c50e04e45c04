// Method B's forward DCT with AVX2: the row pass is the SSE2 form's (eight rows on 16-bit
// lanes; two blocks at once in the two halves of 256-bit registers when the MCU loop hands over
// pairs), the column pass runs on all eight columns at once in 32-bit lanes, where the SSE2
// form takes four at a time.  Every product and sum is the SSE2 form's, so the results are the
// scalar formulas' bit for bit; blocks outside -128..128 go to ForwardDctB, which takes them
// through the scalar formulas.  The forms that also quantise apply QuantizeAvx2's arithmetic
// to the rows as they leave the column pass, before they are stored.
#include <immintrin.h>

#include "avx2_target.h"
#include "forward_dct.h"
#include "forward_dct_b_row_pass.h"

namespace rastrum::encoder {

namespace {

// Columns 0..3 of x in the low half's low 64 bits and 4..7 in the high half's, so that the
// in-half unpacking below pairs the columns of two vectors in column order.
RASTRUM_AVX2 inline __m256i Spread(__m128i x) {
    return _mm256_permute4x64_epi64(_mm256_castsi128_si256(x), 0x10);
}

// The (a, b) pairs of every column, for the 16-bit multiply-add.
RASTRUM_AVX2 inline __m256i Pairs(__m256i a, __m256i b) {
    return _mm256_unpacklo_epi16(a, b);
}

RASTRUM_AVX2 inline __m256i Weights(int16_t first, int16_t second) {
    return _mm256_set1_epi32(static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16 | static_cast<uint16_t>(first)));
}

template <int Shift> RASTRUM_AVX2 inline __m256i Descale(__m256i x, int32_t rounding) {
    return _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(rounding)), Shift);
}

// (k1 x + k2 z + 2^20) >> 21, or with k2 z subtracted, exact modulo 2^32.
RASTRUM_AVX2 inline __m256i ColumnRotate(__m256i x, __m256i z, int32_t k1, int32_t k2, bool add) {
    const __m256i a = _mm256_mullo_epi32(x, _mm256_set1_epi32(k1));
    const __m256i b = _mm256_mullo_epi32(z, _mm256_set1_epi32(k2));
    return Descale<21>(add ? _mm256_add_epi32(a, b) : _mm256_sub_epi32(a, b), 1048576);
}

// The quantiser's arithmetic (QuantizeAvx2) on sixteen coefficients x with their reciprocals r.
RASTRUM_AVX2 inline __m256i Quantise(__m256i x, __m256i r) {
    const __m256i correction = _mm256_and_si256(_mm256_add_epi16(x, x), _mm256_srai_epi16(r, 15));
    return _mm256_add_epi16(_mm256_mulhrs_epi16(x, r), correction);
}

// Rows u and v of the output from their 32-bit column results, quantised with the reciprocals
// of `table` unless it is null.
RASTRUM_AVX2 inline void StoreRows(int16_t *block, const int16_t *table, int u, int v, __m256i rowU,
                                   __m256i rowV) {
    // packs works within each half: [u 0..3, v 0..3, u 4..7, v 4..7] before the permutation.
    __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(rowU, rowV), 0xD8);
    if (table != nullptr) {
        packed =
            Quantise(packed, _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(table + 8 * v),
                                                 reinterpret_cast<const __m128i *>(table + 8 * u)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(block + 8 * u), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(block + 8 * v),
                     _mm256_extracti128_si256(packed, 1));
}

// The column pass over z[k] (row k of the row-pass results): the same first stage on 16-bit
// lanes as the SSE2 form, then outputs 0 and 4, 2 and 6, and the odd ones; quantised with
// `table` unless it is null.
RASTRUM_AVX2 inline void ColumnPass(const __m128i z[8], int16_t *block, const int16_t *table) {
    const __m256i s07 = Spread(_mm_add_epi16(z[0], z[7]));
    const __m256i s16 = Spread(_mm_add_epi16(z[1], z[6]));
    const __m256i s25 = Spread(_mm_add_epi16(z[2], z[5]));
    const __m256i s34 = Spread(_mm_add_epi16(z[3], z[4]));
    const __m256i d07 = Spread(_mm_sub_epi16(z[0], z[7]));
    const __m256i d16 = Spread(_mm_sub_epi16(z[1], z[6]));
    const __m256i d25 = Spread(_mm_sub_epi16(z[2], z[5]));
    const __m256i d34 = Spread(_mm_sub_epi16(z[3], z[4]));

    // Outputs 0 and 4: (t0 + t1 + 32) >> 6 and (t0 - t1 + 32) >> 6.
    const __m256i t0 = _mm256_madd_epi16(Pairs(s07, s34), Weights(1, 1));
    const __m256i t1 = _mm256_madd_epi16(Pairs(s16, s25), Weights(1, 1));
    StoreRows(block, table, 0, 4, Descale<6>(_mm256_add_epi32(t0, t1), 32),
              Descale<6>(_mm256_sub_epi32(t0, t1), 32));

    // Outputs 2 and 6: 42813 t3 + 17734 t2 and 17734 t3 - 42813 t2 with 42813 = 65536 - 22723;
    // t3 and t2 may wrap in 16 bits, but shifted into the upper half of a lane they are exact
    // modulo 2^32.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s0716 = Pairs(s07, s16);
    const __m256i s3425 = Pairs(s34, s25);
    const __m256i t3 = Pairs(zero, _mm256_sub_epi16(s07, s34));
    const __m256i t2 = Pairs(zero, _mm256_sub_epi16(s16, s25));
    const __m256i y2 =
        _mm256_add_epi32(_mm256_sub_epi32(_mm256_madd_epi16(s0716, Weights(-22723, 17734)),
                                          _mm256_madd_epi16(s3425, Weights(-22723, 17734))),
                         t3);
    const __m256i y6 =
        _mm256_sub_epi32(_mm256_sub_epi32(_mm256_madd_epi16(s0716, Weights(17734, 22723)),
                                          _mm256_madd_epi16(s3425, Weights(17734, 22723))),
                         t2);
    StoreRows(block, table, 2, 6, Descale<21>(y2, 1048576), Descale<21>(y6, 1048576));

    // The odd outputs from e, f, g, h and their sums and differences w, t, b, u.
    const __m256i e = Descale<12>(_mm256_madd_epi16(Pairs(d07, d07), Weights(23170, 23171)), 2048);
    const __m256i f = Descale<12>(_mm256_madd_epi16(Pairs(d34, d34), Weights(23170, 23171)), 2048);
    const __m256i d1625 = Pairs(d16, d25);
    const __m256i g = _mm256_madd_epi16(d1625, Weights(8, 8));
    const __m256i h = _mm256_madd_epi16(d1625, Weights(8, -8));
    const __m256i w = _mm256_add_epi32(e, g);
    const __m256i t = _mm256_sub_epi32(e, g);
    const __m256i b = _mm256_add_epi32(f, h);
    const __m256i u = _mm256_sub_epi32(f, h);
    StoreRows(block, table, 1, 7, ColumnRotate(w, b, 4017, 799, true),
              ColumnRotate(w, b, 799, 4017, false));
    StoreRows(block, table, 5, 3, ColumnRotate(t, u, 2276, 3406, true),
              ColumnRotate(t, u, 3406, 2276, false));
}

// The lane operations of the shared row pass on 256-bit registers: each half is one block.
struct Avx2Lanes {
    using Vector = __m256i;
    RASTRUM_AVX2 static Vector Add16(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    RASTRUM_AVX2 static Vector Sub16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
    RASTRUM_AVX2 static Vector Times8(Vector a) { return _mm256_slli_epi16(a, 3); }
    RASTRUM_AVX2 static Vector Add32(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
    RASTRUM_AVX2 static Vector Sub32(Vector a, Vector b) { return _mm256_sub_epi32(a, b); }
    RASTRUM_AVX2 static Vector Zero() { return _mm256_setzero_si256(); }
    RASTRUM_AVX2 static Vector Low16(Vector a, Vector b) { return _mm256_unpacklo_epi16(a, b); }
    RASTRUM_AVX2 static Vector High16(Vector a, Vector b) { return _mm256_unpackhi_epi16(a, b); }
    RASTRUM_AVX2 static Vector MultiplyAdd(Vector pairs, int16_t first, int16_t second) {
        return _mm256_madd_epi16(pairs, Weights(first, second));
    }
    RASTRUM_AVX2 static Vector Descale12(Vector x) { return Descale<12>(x, 2048); }
    RASTRUM_AVX2 static Vector Pack32(Vector a, Vector b) { return _mm256_packs_epi32(a, b); }
};

// The shared row pass again, compiled for AVX2 and private to this file.
#define RASTRUM_ROW_PASS_TARGET RASTRUM_AVX2
#include "forward_dct_b_row_pass_template.h"
#undef RASTRUM_ROW_PASS_TARGET

// Transposes the 8 x 8 matrix of 16-bit values in each half of the eight rows r.
RASTRUM_AVX2 inline void TransposeHalves(__m256i r[8]) {
    __m256i a[8];
    __m256i b[8];
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = _mm256_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
        a[2 * i + 1] = _mm256_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        b[4 * i] = _mm256_unpacklo_epi32(a[4 * i], a[4 * i + 2]);
        b[4 * i + 1] = _mm256_unpackhi_epi32(a[4 * i], a[4 * i + 2]);
        b[4 * i + 2] = _mm256_unpacklo_epi32(a[4 * i + 1], a[4 * i + 3]);
        b[4 * i + 3] = _mm256_unpackhi_epi32(a[4 * i + 1], a[4 * i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[2 * i] = _mm256_unpacklo_epi64(b[i], b[i + 4]);
        r[2 * i + 1] = _mm256_unpackhi_epi64(b[i], b[i + 4]);
    }
}

RASTRUM_AVX2 inline bool SamplesInRange(const __m256i rows[8]) {
    __m256i high = rows[0];
    __m256i low = rows[0];
    for (int r = 1; r < 8; ++r) {
        high = _mm256_max_epi16(high, rows[r]);
        low = _mm256_min_epi16(low, rows[r]);
    }
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi16(high, _mm256_set1_epi16(128)),
                                            _mm256_cmpgt_epi16(_mm256_set1_epi16(-128), low));
    return _mm256_testz_si256(outside, outside) != 0;
}

// One block, quantised with `table` unless it is null.
RASTRUM_AVX2 void TransformOne(int16_t *block, const int16_t *table) {
    __m128i rows[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = lanes::Load(block + 8 * r);
    }
    if (!rowpass::SamplesInRange(rows)) {
        ForwardDctB(block);
        if (table != nullptr) {
            QuantizeAvx2(block, table);
        }
        return;
    }
    lanes::Transpose8x8(rows); // rows[k]: sample k of every row
    __m128i y[8];
    rowpass::RowPass<rowpass::Sse2Lanes>(rows, y);
    lanes::Transpose8x8(y); // y[r]: the row pass results of row r
    ColumnPass(y, block, table);
}

} // namespace

RASTRUM_AVX2 void ForwardDctBAvx2(int16_t *block) {
    TransformOne(block, nullptr);
}

RASTRUM_AVX2 void ForwardDctQuantizeBAvx2(int16_t *block, const int16_t *table) {
    TransformOne(block, table);
}

RASTRUM_AVX2 void ForwardDctQuantizeBPairAvx2(int16_t *first, const int16_t *firstTable,
                                              int16_t *second, const int16_t *secondTable) {
    __m256i rows[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(second + 8 * r),
                                      reinterpret_cast<const __m128i *>(first + 8 * r));
    }
    if (!SamplesInRange(rows)) {
        TransformOne(first, firstTable);
        TransformOne(second, secondTable);
        return;
    }
    TransposeHalves(rows);
    __m256i y[8];
    RowPass<Avx2Lanes>(rows, y);
    TransposeHalves(y);
    __m128i z[8];
    for (int r = 0; r < 8; ++r) {
        z[r] = _mm256_castsi256_si128(y[r]);
    }
    ColumnPass(z, first, firstTable);
    for (int r = 0; r < 8; ++r) {
        z[r] = _mm256_extracti128_si256(y[r], 1);
    }
    ColumnPass(z, second, secondTable);
}

} // namespace rastrum::encoder
