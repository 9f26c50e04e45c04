// The forward DCT of method B: true coefficients F(u, v), rounded, from a row pass that keeps
// the values 8 times larger and a column pass that removes that factor.  The arithmetic is that
// of signed 32-bit integers (wrapping) with the results of each pass stored as 16 bits.
//
// Every block of a picture holds level-shifted samples in -128..128, for which all row-pass
// values fit 16 bits; such blocks take an SSE2 path that runs the row pass on 16-bit lanes with
// exact multiply-adds and the column pass on 32-bit lanes.  Its results equal the scalar
// formulas bit for bit.  Blocks with larger values (raw sample planes from the caller) take the
// scalar formulas themselves.
#include "forward_dct.h"
#include "forward_dct_b_row_pass.h"
#include "sse2_lanes.h"

namespace rastrum::encoder {

namespace {

using namespace lanes;

// ---- The scalar formulas: values carried as uint32_t so that they wrap like 32-bit integers.

inline uint32_t U(int32_t value) {
    return static_cast<uint32_t>(value);
}
inline uint32_t Sar(uint32_t value, int shift) {
    return static_cast<uint32_t>(static_cast<int32_t>(value) >> shift);
}

// One 8-point pass over x[0], x[step], ... x[7 step], in place.  The row pass keeps DC and the
// rotations at 8 times their size (shift 12); the column pass removes that (shifts 6 and 21).
void PassPlain(int16_t *x, int step, bool rows) {
    uint32_t v[8];
    for (int k = 0; k < 8; ++k) {
        v[k] = U(x[k * step]);
    }
    const uint32_t s07 = v[0] + v[7], s16 = v[1] + v[6], s25 = v[2] + v[5], s34 = v[3] + v[4];
    const uint32_t d07 = v[0] - v[7], d16 = v[1] - v[6], d25 = v[2] - v[5], d34 = v[3] - v[4];
    const uint32_t t0 = s07 + s34, t3 = s07 - s34, t1 = s16 + s25, t2 = s16 - s25;
    const uint32_t rounding = rows ? 2048u : 1048576u;
    const int shift = rows ? 12 : 21;
    uint32_t y[8];
    if (rows) {
        y[0] = 8u * (t0 + t1);
        y[4] = 8u * (t0 - t1);
    } else {
        y[0] = Sar(t0 + t1 + 32u, 6);
        y[4] = Sar(t0 - t1 + 32u, 6);
    }
    y[2] = Sar(42813u * t3 + 17734u * t2 + rounding, shift);
    y[6] = Sar(17734u * t3 - 42813u * t2 + rounding, shift);
    const uint32_t e = Sar(46341u * d07 + 2048u, 12);
    const uint32_t f = Sar(46341u * d34 + 2048u, 12);
    const uint32_t g = 8u * (d16 + d25);
    const uint32_t h = 8u * (d16 - d25);
    const uint32_t w = e + g, t = e - g, b = f + h, u = f - h;
    y[1] = Sar(4017u * w + 799u * b + rounding, shift);
    y[7] = Sar(799u * w - 4017u * b + rounding, shift);
    y[5] = Sar(2276u * t + 3406u * u + rounding, shift);
    y[3] = Sar(3406u * t - 2276u * u + rounding, shift);
    for (int k = 0; k < 8; ++k) {
        x[k * step] = static_cast<int16_t>(static_cast<uint16_t>(y[k]));
    }
}

[[gnu::noinline]] void ForwardDctBPlain(int16_t *block) {
    for (int r = 0; r < 8; ++r) {
        PassPlain(block + 8 * r, 1, true);
    }
    for (int c = 0; c < 8; ++c) {
        PassPlain(block + c, 8, false);
    }
}

// ---- The vector path for samples in -128..128: the row pass of forward_dct_b_row_pass.h, then
// the column pass below.

// The odd outputs of the column pass for four columns: (k1 x + k2 z + 2^20) >> 21 and
// (k2 x - k1 z + 2^20) >> 21 on 32-bit lanes.
inline __m128i ColumnRotate(__m128i x, __m128i z, uint16_t k1, uint16_t k2, bool add) {
    const __m128i a = MulConst(x, k1);
    const __m128i b = MulConst(z, k2);
    return Descale(add ? _mm_add_epi32(a, b) : _mm_sub_epi32(a, b), 1048576, 21);
}

// Column pass over the eight columns held in z[k] (row k of the row-pass results).  The sums and
// differences of the first stage fit 16 bits (|s|, |d| <= 16384, the row results being at most
// 8192); everything after that runs on 32-bit lanes, four columns at a time.  The outputs are
// formed in pairs of rows from those sixteen values, so that few intermediate vectors live at
// once.
struct FirstStage {
    __m128i S07, S16, S25, S34, D07, D16, D25, D34;
};

// The low (columns 0..3) or high (columns 4..7) interleave of two 16-bit vectors.
template <int Half> inline __m128i Interleave(__m128i a, __m128i b) {
    return Half == 0 ? _mm_unpacklo_epi16(a, b) : _mm_unpackhi_epi16(a, b);
}

// Outputs 0 and 4: (t0 + t1 + 32) >> 6 and (t0 - t1 + 32) >> 6.
template <int Half> inline void EvenOuter(const FirstStage &f, __m128i &y0, __m128i &y4) {
    const __m128i t0 = _mm_madd_epi16(Interleave<Half>(f.S07, f.S34), Pair(1, 1));
    const __m128i t1 = _mm_madd_epi16(Interleave<Half>(f.S16, f.S25), Pair(1, 1));
    y0 = Descale(_mm_add_epi32(t0, t1), 32, 6);
    y4 = Descale(_mm_sub_epi32(t0, t1), 32, 6);
}

// Outputs 2 and 6 with t3 = s07 - s34 and t2 = s16 - s25: 42813 t3 + 17734 t2 and
// 17734 t3 - 42813 t2, with 42813 = 65536 - 22723.  t3 and t2 may reach 32768 and wrap in 16
// bits; shifted into the upper half of a 32-bit lane they are still exact modulo 2^32.
template <int Half> inline void EvenInner(const FirstStage &f, __m128i &y2, __m128i &y6) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i s0716 = Interleave<Half>(f.S07, f.S16);
    const __m128i s3425 = Interleave<Half>(f.S34, f.S25);
    const __m128i t3 = Interleave<Half>(zero, _mm_sub_epi16(f.S07, f.S34));
    const __m128i t2 = Interleave<Half>(zero, _mm_sub_epi16(f.S16, f.S25));
    y2 = Descale(_mm_add_epi32(_mm_sub_epi32(_mm_madd_epi16(s0716, Pair(-22723, 17734)),
                                             _mm_madd_epi16(s3425, Pair(-22723, 17734))),
                               t3),
                 1048576, 21);
    y6 = Descale(_mm_sub_epi32(_mm_sub_epi32(_mm_madd_epi16(s0716, Pair(17734, 22723)),
                                             _mm_madd_epi16(s3425, Pair(17734, 22723))),
                               t2),
                 1048576, 21);
}

// The odd outputs 1, 7, 5, 3 from e, f, g, h and their sums and differences w, t, b, u.
template <int Half> inline void Odd(const FirstStage &f, __m128i y[4]) {
    const __m128i e =
        Descale(_mm_madd_epi16(Interleave<Half>(f.D07, f.D07), Pair(23170, 23171)), 2048, 12);
    const __m128i ff =
        Descale(_mm_madd_epi16(Interleave<Half>(f.D34, f.D34), Pair(23170, 23171)), 2048, 12);
    const __m128i d1625 = Interleave<Half>(f.D16, f.D25);
    const __m128i g = _mm_madd_epi16(d1625, Pair(8, 8));
    const __m128i h = _mm_madd_epi16(d1625, Pair(8, -8));
    const __m128i w = _mm_add_epi32(e, g);
    const __m128i t = _mm_sub_epi32(e, g);
    const __m128i b = _mm_add_epi32(ff, h);
    const __m128i u = _mm_sub_epi32(ff, h);
    y[0] = ColumnRotate(w, b, 4017, 799, true);   // output 1
    y[1] = ColumnRotate(w, b, 799, 4017, false);  // output 7
    y[2] = ColumnRotate(t, u, 2276, 3406, true);  // output 5
    y[3] = ColumnRotate(t, u, 3406, 2276, false); // output 3
}

void ColumnPass(const __m128i z[8], int16_t *block) {
    const FirstStage f{_mm_add_epi16(z[0], z[7]), _mm_add_epi16(z[1], z[6]),
                       _mm_add_epi16(z[2], z[5]), _mm_add_epi16(z[3], z[4]),
                       _mm_sub_epi16(z[0], z[7]), _mm_sub_epi16(z[1], z[6]),
                       _mm_sub_epi16(z[2], z[5]), _mm_sub_epi16(z[3], z[4])};
    __m128i left0, left4, right0, right4;
    EvenOuter<0>(f, left0, left4);
    EvenOuter<1>(f, right0, right4);
    Store(block + 0, _mm_packs_epi32(left0, right0));
    Store(block + 32, _mm_packs_epi32(left4, right4));
    __m128i left2, left6, right2, right6;
    EvenInner<0>(f, left2, left6);
    EvenInner<1>(f, right2, right6);
    Store(block + 16, _mm_packs_epi32(left2, right2));
    Store(block + 48, _mm_packs_epi32(left6, right6));
    __m128i left[4];
    __m128i right[4];
    Odd<0>(f, left);
    Odd<1>(f, right);
    constexpr int kRows[4] = {1, 7, 5, 3};
    for (int i = 0; i < 4; ++i) {
        Store(block + 8 * kRows[i], _mm_packs_epi32(left[i], right[i]));
    }
}

} // namespace

void ForwardDctB(int16_t *block) {
    __m128i rows[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = Load(block + 8 * r);
    }
    if (!rowpass::SamplesInRange(rows)) {
        ForwardDctBPlain(block);
        return;
    }
    Transpose8x8(rows); // rows[k]: sample k of every row
    __m128i y[8];
    rowpass::RowPass<rowpass::Sse2Lanes>(rows, y);
    Transpose8x8(y); // y[r]: the row pass results of row r
    ColumnPass(y, block);
}

} // namespace rastrum::encoder
