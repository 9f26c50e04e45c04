// Building blocks of the encoder's input kernels on 128-bit vectors (SSE2): separating the
// channels of 3- and 4-byte pixels into even and odd pixels, the colour formulas on 16-bit
// lanes, and the stores into the work area's blocks.
//
// The formulas are computed modulo 2^16: every value they deliver (and every value after the
// first wrap-free step) lies in -32640..32640, so the wrapped arithmetic gives it exactly.  A
// floor division by 256 n is done as two arithmetic shifts of floor(x / n), which never leaves
// 16 bits: floor((x + 128 n) / 256 n) = (floor(x / n) / 2 + 64) >> 7.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace rastrum::encoder::vectors {

inline __m128i Load16(const uint8_t *bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
}

inline __m128i Load8(const uint8_t *bytes) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(bytes));
}

inline void StoreRow(int16_t *samples, __m128i lanes) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(samples), lanes);
}

// Sixteen pixels, each channel as eight 16-bit lanes of the even pixels (0, 2, .. 14) and eight
// of the odd ones (1, 3, .. 15).
struct PixelLanes {
    __m128i Even[4];
    __m128i Odd[4];
};

// One step of the byte transposition: each step doubles the length of the runs of one channel.
inline void TransposeStep(__m128i &x, __m128i &y, __m128i &z) {
    const __m128i nextX = _mm_unpackhi_epi8(_mm_slli_si128(x, 8), y);
    const __m128i nextY = _mm_unpacklo_epi8(_mm_srli_si128(x, 8), z);
    const __m128i nextZ = _mm_unpackhi_epi8(_mm_slli_si128(y, 8), z);
    x = nextX;
    y = nextY;
    z = nextZ;
}

// 48 bytes of sixteen 3-byte pixels (a: bytes 0..15, b: 16..31, c: 32..47).  After three steps
// x holds channel 0 then 1 of the even pixels, y channel 2 of the even and channel 0 of the odd
// pixels, z channels 1 and 2 of the odd pixels.
inline PixelLanes Separate3(__m128i a, __m128i b, __m128i c) {
    TransposeStep(a, b, c);
    TransposeStep(a, b, c);
    TransposeStep(a, b, c);
    const __m128i zero = _mm_setzero_si128();
    PixelLanes lanes;
    lanes.Even[0] = _mm_unpacklo_epi8(a, zero);
    lanes.Even[1] = _mm_unpackhi_epi8(a, zero);
    lanes.Even[2] = _mm_unpacklo_epi8(b, zero);
    lanes.Odd[0] = _mm_unpackhi_epi8(b, zero);
    lanes.Odd[1] = _mm_unpacklo_epi8(c, zero);
    lanes.Odd[2] = _mm_unpackhi_epi8(c, zero);
    lanes.Even[3] = zero;
    lanes.Odd[3] = zero;
    return lanes;
}

// Sixteen 3-byte pixels of one row.
inline PixelLanes Separate3(const uint8_t *pixels) {
    return Separate3(Load16(pixels), Load16(pixels + 16), Load16(pixels + 32));
}

// Eight 3-byte pixels of each of two rows (the first row's become pixels 0..7).
inline PixelLanes Separate3(const uint8_t *first, const uint8_t *second) {
    return Separate3(Load16(first), _mm_unpacklo_epi64(Load8(first + 16), Load8(second)),
                     Load16(second + 8));
}

// Sixteen 4-byte pixels in four vectors of four pixels each.
inline PixelLanes Separate4(const __m128i v[4]) {
    // Even pixels sit in the low halves of the 64-bit lanes, odd pixels in the high halves.
    const __m128i even0 =
        _mm_unpacklo_epi64(_mm_shuffle_epi32(v[0], 0x88), _mm_shuffle_epi32(v[1], 0x88));
    const __m128i even1 =
        _mm_unpacklo_epi64(_mm_shuffle_epi32(v[2], 0x88), _mm_shuffle_epi32(v[3], 0x88));
    const __m128i odd0 =
        _mm_unpacklo_epi64(_mm_shuffle_epi32(v[0], 0xDD), _mm_shuffle_epi32(v[1], 0xDD));
    const __m128i odd1 =
        _mm_unpacklo_epi64(_mm_shuffle_epi32(v[2], 0xDD), _mm_shuffle_epi32(v[3], 0xDD));
    const __m128i mask = _mm_set1_epi32(0xFF);
    PixelLanes lanes;
    for (int channel = 0; channel < 4; ++channel) {
        const int shift = 8 * channel;
        const auto take = [&](__m128i pixels) {
            return _mm_and_si128(_mm_srli_epi32(pixels, shift), mask);
        };
        lanes.Even[channel] = _mm_packs_epi32(take(even0), take(even1));
        lanes.Odd[channel] = _mm_packs_epi32(take(odd0), take(odd1));
    }
    return lanes;
}

inline PixelLanes Separate4(const uint8_t *pixels) {
    const __m128i v[4] = {Load16(pixels), Load16(pixels + 16), Load16(pixels + 32),
                          Load16(pixels + 48)};
    return Separate4(v);
}

// Eight 4-byte pixels of each of two rows.
inline PixelLanes Separate4(const uint8_t *first, const uint8_t *second) {
    const __m128i v[4] = {Load16(first), Load16(first + 16), Load16(second), Load16(second + 16)};
    return Separate4(v);
}

// Pixel order from even and odd lanes: pixels 0..7 and 8..15.
inline __m128i FirstEight(__m128i even, __m128i odd) {
    return _mm_unpacklo_epi16(even, odd);
}
inline __m128i LastEight(__m128i even, __m128i odd) {
    return _mm_unpackhi_epi16(even, odd);
}

inline __m128i Times(__m128i x, int16_t k) {
    return _mm_mullo_epi16(x, _mm_set1_epi16(k));
}

// Y = (77 R + 150 G + 29 B - 32640) >> 8.
inline __m128i LumaOf(__m128i r, __m128i g, __m128i b) {
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(Times(r, 77), Times(g, 150)),
                                      _mm_add_epi16(Times(b, 29), _mm_set1_epi16(-32640)));
    return _mm_srai_epi16(sum, 8);
}

// floor((2 m + 128 n) / 256 n) from m = floor(x / n).
inline __m128i Rounded(__m128i m) {
    return _mm_srai_epi16(_mm_add_epi16(_mm_srai_epi16(m, 1), _mm_set1_epi16(64)), 7);
}

// Cb and Cr of one pixel (Pixels = 1) or from the channel sums over 2 or 4 pixels:
// Cb = (128 B - 43 R - 85 G + 128 n) >> (8 + log2 n), Cr = (128 R - 107 G - 21 B + 128 n) >> ...
template <int Pixels> inline __m128i BlueDifferenceOf(__m128i r, __m128i g, __m128i b) {
    if constexpr (Pixels == 1) {
        return Rounded(
            _mm_sub_epi16(_mm_slli_epi16(b, 7), _mm_add_epi16(Times(r, 43), Times(g, 85))));
    } else if constexpr (Pixels == 2) {
        // x = 2 (64 B - 21 R - 42 G) - R - G.
        const __m128i y =
            _mm_sub_epi16(_mm_slli_epi16(b, 6), _mm_add_epi16(Times(r, 21), Times(g, 42)));
        const __m128i half =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(r, g), _mm_set1_epi16(1)), 1);
        return Rounded(_mm_sub_epi16(y, half));
    } else {
        // x = 4 (32 B - 11 R - 21 G) + R - G.
        const __m128i y =
            _mm_sub_epi16(_mm_slli_epi16(b, 5), _mm_add_epi16(Times(r, 11), Times(g, 21)));
        return Rounded(_mm_add_epi16(y, _mm_srai_epi16(_mm_sub_epi16(r, g), 2)));
    }
}

template <int Pixels> inline __m128i RedDifferenceOf(__m128i r, __m128i g, __m128i b) {
    if constexpr (Pixels == 1) {
        return Rounded(
            _mm_sub_epi16(_mm_slli_epi16(r, 7), _mm_add_epi16(Times(g, 107), Times(b, 21))));
    } else if constexpr (Pixels == 2) {
        // x = 2 (64 R - 53 G - 10 B) - G - B.
        const __m128i y =
            _mm_sub_epi16(_mm_slli_epi16(r, 6), _mm_add_epi16(Times(g, 53), Times(b, 10)));
        const __m128i half =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(g, b), _mm_set1_epi16(1)), 1);
        return Rounded(_mm_sub_epi16(y, half));
    } else {
        // x = 4 (32 R - 27 G - 5 B) + G - B.
        const __m128i y =
            _mm_sub_epi16(_mm_slli_epi16(r, 5), _mm_add_epi16(Times(g, 27), Times(b, 5)));
        return Rounded(_mm_add_epi16(y, _mm_srai_epi16(_mm_sub_epi16(g, b), 2)));
    }
}

inline __m128i LevelShift(__m128i samples) {
    return _mm_sub_epi16(samples, _mm_set1_epi16(128));
}

// Work-area blocks of the 16-pixel-wide layouts: pixel row `row` (0..15) of the luma-sized
// component that starts at `first` (2 blocks across, 1 or 2 down).
inline void StoreWideRow(int16_t *first, int row, __m128i left, __m128i right) {
    int16_t *blocks = first + (row / 8) * 128 + (row % 8) * 8;
    StoreRow(blocks, left);
    StoreRow(blocks + 64, right);
}

} // namespace rastrum::encoder::vectors
