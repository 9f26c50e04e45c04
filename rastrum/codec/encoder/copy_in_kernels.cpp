// The input kernels that convert no colour: grey bytes, three or four channels taken as
// components, chroma of 4:2:2 and 4:2:0 as the rounded mean of the channel's bytes, and packed
// 4:2:2 YCbCr pixels whose chroma is already halved.  Every sample is byte - 128.
#include "input_vectors.h"
#include "mcu_input.h"

namespace rastrum::encoder {

namespace {

using namespace vectors;

// Mean of the bytes of two and of four pixels: (a + b + 1) >> 1, (a + b + c + d + 2) >> 2.
__m128i MeanOfTwo(__m128i even, __m128i odd) {
    return _mm_avg_epu16(even, odd);
}

__m128i MeanOfFour(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, d));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(2)), 2);
}

void StorePixelPairs(int16_t *block, const __m128i &even, const __m128i &odd) {
    StoreRow(block, LevelShift(FirstEight(even, odd)));
    StoreRow(block + 8, LevelShift(LastEight(even, odd)));
}

void StoreWide(int16_t *first, int row, const __m128i &even, const __m128i &odd) {
    StoreWideRow(first, row, LevelShift(FirstEight(even, odd)), LevelShift(LastEight(even, odd)));
}

} // namespace

void GreyInKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    const __m128i zero = _mm_setzero_si128();
    for (int row = 0; row < 8; ++row) {
        StoreRow(mcu + 8 * row, LevelShift(_mm_unpacklo_epi8(Load8(pixels + row * stride), zero)));
    }
}

void Copy444InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    for (int row = 0; row < 8; row += 2) {
        const PixelLanes lanes = Separate3(pixels + row * stride, pixels + (row + 1) * stride);
        for (int component = 0; component < 3; ++component) {
            StorePixelPairs(mcu + 64 * component + 8 * row, lanes.Even[component],
                            lanes.Odd[component]);
        }
    }
}

void Copy4InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    for (int row = 0; row < 8; row += 2) {
        const PixelLanes lanes = Separate4(pixels + row * stride, pixels + (row + 1) * stride);
        for (int component = 0; component < 4; ++component) {
            StorePixelPairs(mcu + 64 * component + 8 * row, lanes.Even[component],
                            lanes.Odd[component]);
        }
    }
}

void Copy422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    for (int row = 0; row < 8; ++row) {
        const PixelLanes lanes = Separate3(pixels + row * stride);
        StoreWide(mcu, row, lanes.Even[0], lanes.Odd[0]);
        StoreRow(mcu + 128 + 8 * row, LevelShift(MeanOfTwo(lanes.Even[1], lanes.Odd[1])));
        StoreRow(mcu + 192 + 8 * row, LevelShift(MeanOfTwo(lanes.Even[2], lanes.Odd[2])));
    }
}

void Copy420InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    for (int row = 0; row < 16; row += 2) {
        const PixelLanes top = Separate3(pixels + row * stride);
        const PixelLanes bottom = Separate3(pixels + (row + 1) * stride);
        StoreWide(mcu, row, top.Even[0], top.Odd[0]);
        StoreWide(mcu, row + 1, bottom.Even[0], bottom.Odd[0]);
        for (int component = 1; component < 3; ++component) {
            StoreRow(mcu + 192 + 64 * component + 4 * row,
                     LevelShift(MeanOfFour(top.Even[component], top.Odd[component],
                                           bottom.Even[component], bottom.Odd[component])));
        }
    }
}

// Each pixel pair is Y0, Cb, Y1, Cr: luma in the low byte of every 16-bit lane, Cb and Cr in
// the high bytes of alternate lanes.
void Packed422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    const __m128i lowWord = _mm_set1_epi32(0xFFFF);
    for (int row = 0; row < 8; ++row) {
        const __m128i left = Load16(pixels + row * stride);
        const __m128i right = Load16(pixels + row * stride + 16);
        StoreWideRow(mcu, row, LevelShift(_mm_and_si128(left, lowByte)),
                     LevelShift(_mm_and_si128(right, lowByte)));
        const __m128i leftChroma = _mm_srli_epi16(left, 8);
        const __m128i rightChroma = _mm_srli_epi16(right, 8);
        const __m128i blue = _mm_packs_epi32(_mm_and_si128(leftChroma, lowWord),
                                             _mm_and_si128(rightChroma, lowWord));
        const __m128i red =
            _mm_packs_epi32(_mm_srli_epi32(leftChroma, 16), _mm_srli_epi32(rightChroma, 16));
        StoreRow(mcu + 128 + 8 * row, LevelShift(blue));
        StoreRow(mcu + 192 + 8 * row, LevelShift(red));
    }
}

} // namespace rastrum::encoder
