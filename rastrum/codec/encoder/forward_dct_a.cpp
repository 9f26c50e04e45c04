// The forward DCT of method A (Arai, Agui and Nakajima): outputs 8 s(u) s(v) F(u, v), the scale
// factors being folded into the method-A quantiser.  Both passes compute in signed 32-bit
// integers (wrapping), the row results kept at 32 bits between the passes and the column
// results stored as 16 bits.  Written with SSE2 on 32-bit lanes, four rows or columns at a
// time; every product is exact modulo 2^32, so the results equal the scalar formulas for every
// input.
#include "dct_vectors.h"
#include "forward_dct.h"

namespace rastrum::encoder {

namespace {

using namespace vectors;

// M(a, c) = (a c + 16384) >> 15.
inline __m128i Mul(__m128i a, uint16_t c) {
    return Descale(MulConst(a, c), 16384, 15);
}

// One pass over four lines at once: x[k] holds element k of each line; y[k] receives output k.
void Butterfly(const __m128i x[8], __m128i y[8]) {
    const __m128i s07 = _mm_add_epi32(x[0], x[7]);
    const __m128i s16 = _mm_add_epi32(x[1], x[6]);
    const __m128i s25 = _mm_add_epi32(x[2], x[5]);
    const __m128i s34 = _mm_add_epi32(x[3], x[4]);
    const __m128i d07 = _mm_sub_epi32(x[0], x[7]);
    const __m128i d16 = _mm_sub_epi32(x[1], x[6]);
    const __m128i d25 = _mm_sub_epi32(x[2], x[5]);
    const __m128i d34 = _mm_sub_epi32(x[3], x[4]);
    const __m128i t0 = _mm_add_epi32(s07, s34);
    const __m128i t3 = _mm_sub_epi32(s07, s34);
    const __m128i t1 = _mm_add_epi32(s16, s25);
    const __m128i t2 = _mm_sub_epi32(s16, s25);
    y[0] = _mm_add_epi32(t0, t1);
    y[4] = _mm_sub_epi32(t0, t1);
    const __m128i z1 = Mul(_mm_add_epi32(t2, t3), 23170);
    y[2] = _mm_add_epi32(t3, z1);
    y[6] = _mm_sub_epi32(t3, z1);

    const __m128i p10 = _mm_add_epi32(d34, d25);
    const __m128i p11 = _mm_add_epi32(d25, d16);
    const __m128i p12 = _mm_add_epi32(d16, d07);
    const __m128i z5 = Mul(_mm_sub_epi32(p10, p12), 12540);
    const __m128i z2 = _mm_add_epi32(Mul(p10, 17734), z5);
    const __m128i z4 = _mm_add_epi32(Mul(p12, 42813), z5);
    const __m128i z3 = Mul(p11, 23170);
    const __m128i z11 = _mm_add_epi32(d07, z3);
    const __m128i z13 = _mm_sub_epi32(d07, z3);
    y[5] = _mm_add_epi32(z13, z2);
    y[3] = _mm_sub_epi32(z13, z2);
    y[1] = _mm_add_epi32(z11, z4);
    y[7] = _mm_sub_epi32(z11, z4);
}

} // namespace

void ForwardDctA(int16_t *block) {
    __m128i rows[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = Load(block + 8 * r);
    }
    Transpose8x8(rows); // rows[k]: sample k of every row

    // Row pass on rows 0..3 and 4..7: out[half][k] holds output k of those rows.
    __m128i out[2][8];
    for (int half = 0; half < 2; ++half) {
        __m128i x[8];
        for (int k = 0; k < 8; ++k) {
            x[k] = half == 0 ? WidenLow(rows[k]) : WidenHigh(rows[k]);
        }
        Butterfly(x, out[half]);
    }

    // column[quarter][r]: row r of the row-pass results, columns 4 quarter .. 4 quarter + 3.
    __m128i column[2][8];
    for (int rowHalf = 0; rowHalf < 2; ++rowHalf) {
        for (int quarter = 0; quarter < 2; ++quarter) {
            __m128i r0 = out[rowHalf][4 * quarter + 0];
            __m128i r1 = out[rowHalf][4 * quarter + 1];
            __m128i r2 = out[rowHalf][4 * quarter + 2];
            __m128i r3 = out[rowHalf][4 * quarter + 3];
            Transpose4x4(r0, r1, r2, r3);
            column[quarter][4 * rowHalf + 0] = r0;
            column[quarter][4 * rowHalf + 1] = r1;
            column[quarter][4 * rowHalf + 2] = r2;
            column[quarter][4 * rowHalf + 3] = r3;
        }
    }

    __m128i left[8];
    __m128i right[8];
    Butterfly(column[0], left);
    Butterfly(column[1], right);
    for (int k = 0; k < 8; ++k) {
        Store(block + 8 * k, Truncate16(left[k], right[k]));
    }
}

} // namespace rastrum::encoder
