// The forward DCT of method B: true coefficients F(u, v), rounded, from a row pass that keeps
// the values 8 times larger and a column pass that removes that factor.  The arithmetic is that
// of signed 32-bit integers (wrapping) with the results of each pass stored as 16 bits.
//
// Every block of a picture holds level-shifted samples in -128..128, for which all row-pass
// values fit 16 bits; such blocks take an SSE2 path that runs the row pass on 16-bit lanes with
// exact multiply-adds and the column pass on 32-bit lanes.  Its results equal the scalar
// formulas bit for bit.  Blocks with larger values (raw sample planes from the caller) take the
// scalar formulas themselves.
#include "dct_vectors.h"
#include "forward_dct.h"

namespace rastrum::encoder {

namespace {

using namespace vectors;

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

void ForwardDctBPlain(int16_t *block) {
    for (int r = 0; r < 8; ++r) {
        PassPlain(block + 8 * r, 1, true);
    }
    for (int c = 0; c < 8; ++c) {
        PassPlain(block + c, 8, false);
    }
}

// ---- The vector path for samples in -128..128.

bool SamplesInRange(const __m128i rows[8]) {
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
void RowPass(const __m128i c[8], __m128i y[8]) {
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

// The odd outputs of the column pass for four columns: (k1 x + k2 z + 2^20) >> 21 and
// (k2 x - k1 z + 2^20) >> 21 on 32-bit lanes.
inline __m128i ColumnRotate(__m128i x, __m128i z, uint16_t k1, uint16_t k2, bool add) {
    const __m128i a = MulConst(x, k1);
    const __m128i b = MulConst(z, k2);
    return Descale(add ? _mm_add_epi32(a, b) : _mm_sub_epi32(a, b), 1048576, 21);
}

// Column pass for the four columns of one half, from the 16-bit sums and differences of the
// first stage (|s|, |d| <= 16384 since the row results are at most 8192) interleaved in pairs;
// everything after that on 32-bit lanes.  out[k] receives output row k of these columns.
struct ColumnPairs {
    __m128i S0734; // (s07, s34)
    __m128i S1625; // (s16, s25)
    __m128i S0716; // (s07, s16)
    __m128i S3425; // (s34, s25)
    __m128i T3;    // t3 = s07 - s34 in the upper half of each lane (65536 t3, modulo 2^32)
    __m128i T2;    // 65536 t2
    __m128i D0707; // (d07, d07)
    __m128i D3434; // (d34, d34)
    __m128i D1625; // (d16, d25)
};

void ColumnHalf(const ColumnPairs &p, __m128i out[8]) {
    const __m128i t0 = _mm_madd_epi16(p.S0734, Pair(1, 1));
    const __m128i t1 = _mm_madd_epi16(p.S1625, Pair(1, 1));
    out[0] = Descale(_mm_add_epi32(t0, t1), 32, 6);
    out[4] = Descale(_mm_sub_epi32(t0, t1), 32, 6);
    // 42813 t3 + 17734 t2 with t3 = s07 - s34, t2 = s16 - s25 and 42813 = 65536 - 22723.
    const __m128i y2 = _mm_add_epi32(_mm_sub_epi32(_mm_madd_epi16(p.S0716, Pair(-22723, 17734)),
                                                   _mm_madd_epi16(p.S3425, Pair(-22723, 17734))),
                                     p.T3);
    // 17734 t3 - 42813 t2.
    const __m128i y6 = _mm_sub_epi32(_mm_sub_epi32(_mm_madd_epi16(p.S0716, Pair(17734, 22723)),
                                                   _mm_madd_epi16(p.S3425, Pair(17734, 22723))),
                                     p.T2);
    out[2] = Descale(y2, 1048576, 21);
    out[6] = Descale(y6, 1048576, 21);

    const __m128i e = Descale(_mm_madd_epi16(p.D0707, Pair(23170, 23171)), 2048, 12);
    const __m128i f = Descale(_mm_madd_epi16(p.D3434, Pair(23170, 23171)), 2048, 12);
    const __m128i g = _mm_madd_epi16(p.D1625, Pair(8, 8));
    const __m128i h = _mm_madd_epi16(p.D1625, Pair(8, -8));
    const __m128i w = _mm_add_epi32(e, g);
    const __m128i t = _mm_sub_epi32(e, g);
    const __m128i b = _mm_add_epi32(f, h);
    const __m128i u = _mm_sub_epi32(f, h);
    out[1] = ColumnRotate(w, b, 4017, 799, true);
    out[7] = ColumnRotate(w, b, 799, 4017, false);
    out[5] = ColumnRotate(t, u, 2276, 3406, true);
    out[3] = ColumnRotate(t, u, 3406, 2276, false);
}

void ColumnPass(const __m128i z[8], int16_t *block) {
    const __m128i s07 = _mm_add_epi16(z[0], z[7]);
    const __m128i s16 = _mm_add_epi16(z[1], z[6]);
    const __m128i s25 = _mm_add_epi16(z[2], z[5]);
    const __m128i s34 = _mm_add_epi16(z[3], z[4]);
    const __m128i d07 = _mm_sub_epi16(z[0], z[7]);
    const __m128i d16 = _mm_sub_epi16(z[1], z[6]);
    const __m128i d25 = _mm_sub_epi16(z[2], z[5]);
    const __m128i d34 = _mm_sub_epi16(z[3], z[4]);
    // t3 and t2 may reach 32768 and wrap in 16 bits; shifted into the upper half of a 32-bit
    // lane they are still exact modulo 2^32.
    const __m128i t3 = _mm_sub_epi16(s07, s34);
    const __m128i t2 = _mm_sub_epi16(s16, s25);
    const __m128i zero = _mm_setzero_si128();
    const ColumnPairs left{
        _mm_unpacklo_epi16(s07, s34), _mm_unpacklo_epi16(s16, s25), _mm_unpacklo_epi16(s07, s16),
        _mm_unpacklo_epi16(s34, s25), _mm_unpacklo_epi16(zero, t3), _mm_unpacklo_epi16(zero, t2),
        _mm_unpacklo_epi16(d07, d07), _mm_unpacklo_epi16(d34, d34), _mm_unpacklo_epi16(d16, d25)};
    const ColumnPairs right{
        _mm_unpackhi_epi16(s07, s34), _mm_unpackhi_epi16(s16, s25), _mm_unpackhi_epi16(s07, s16),
        _mm_unpackhi_epi16(s34, s25), _mm_unpackhi_epi16(zero, t3), _mm_unpackhi_epi16(zero, t2),
        _mm_unpackhi_epi16(d07, d07), _mm_unpackhi_epi16(d34, d34), _mm_unpackhi_epi16(d16, d25)};
    __m128i leftOut[8];
    __m128i rightOut[8];
    ColumnHalf(left, leftOut);
    ColumnHalf(right, rightOut);
    for (int k = 0; k < 8; ++k) {
        Store(block + 8 * k, _mm_packs_epi32(leftOut[k], rightOut[k]));
    }
}

} // namespace

void ForwardDctB(int16_t *block) {
    __m128i rows[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = Load(block + 8 * r);
    }
    if (!SamplesInRange(rows)) {
        ForwardDctBPlain(block);
        return;
    }
    Transpose8x8(rows); // rows[k]: sample k of every row
    __m128i y[8];
    RowPass(rows, y);
    Transpose8x8(y); // y[r]: the row pass results of row r
    ColumnPass(y, block);
}

} // namespace rastrum::encoder
