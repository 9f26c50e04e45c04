// The RGB and BGR 4:2:0 input kernels with AVX2: two pixel rows at once, the upper one in the low
// 128-bit half of every vector and the lower one in the high half, so that each half does what
// the SSE2 kernel does for one row; chroma comes from the channel sums of both rows added
// together, with the SSE2 kernel's formulas, two chroma rows (four pixel rows) per vector.
#include <immintrin.h>

#include "avx2_target.h"
#include "input_vectors.h"
#include "mcu_input.h"

namespace rastrum::encoder {

namespace {

struct Rows {
    __m256i R;
    __m256i G;
    __m256i B;
};

// 16 bytes at `upper` and 16 at `lower` as one vector.
RASTRUM_AVX2 inline __m256i LoadPair(const uint8_t *upper, const uint8_t *lower) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(upper))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower)), 1);
}

// Byte masks of the three-channel separation.  Byte j of the 48 bytes of 16 pixels lies in the
// load s (0..2) at 16 s + j, whose channel is (16 s + j) mod 3 = (s + j) mod 3: for each channel
// k and each j exactly one load holds a byte of channel k at j, so two blends collect all sixteen
// bytes of a channel in one register, and one byte shuffle per pixel parity puts them in pixel
// order and widens them to 16 bits.
struct SeparationMasks {
    int8_t FromSecond[3][32]; // by channel: 0x80 where the byte comes from the second load
    int8_t FromThird[3][32];  // by channel: 0x80 where it comes from the third load
    int8_t Order[3][2][32];   // by channel and parity: where the pixel's byte sits, then a zero
    constexpr SeparationMasks() : FromSecond{}, FromThird{}, Order{} {
        for (int k = 0; k < 3; ++k) {
            for (int byte = 0; byte < 32; ++byte) {
                const int s = (k - byte % 16 + 48) % 3;
                FromSecond[k][byte] = s == 1 ? int8_t{-128} : int8_t{0};
                FromThird[k][byte] = s == 2 ? int8_t{-128} : int8_t{0};
            }
            for (int parity = 0; parity < 2; ++parity) {
                for (int i = 0; i < 16; ++i) {
                    const int pixel = 2 * (i % 8) + parity;
                    Order[k][parity][2 * i] = static_cast<int8_t>((3 * pixel + k) % 16);
                    Order[k][parity][2 * i + 1] = -128; // a zero byte
                }
            }
        }
    }
};

constexpr SeparationMasks kSeparation;

RASTRUM_AVX2 inline __m256i Mask(const int8_t *bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes));
}

// Sixteen 3-byte pixels of two rows: channel c of the even pixels in even[c], of the odd pixels
// in odd[c], 16-bit lanes.
RASTRUM_AVX2 inline void Separate(const uint8_t *upper, const uint8_t *lower, __m256i even[3],
                                  __m256i odd[3]) {
    const __m256i a = LoadPair(upper, lower);
    const __m256i b = LoadPair(upper + 16, lower + 16);
    const __m256i c = LoadPair(upper + 32, lower + 32);
    for (int k = 0; k < 3; ++k) {
        const __m256i channel =
            _mm256_blendv_epi8(_mm256_blendv_epi8(a, b, Mask(kSeparation.FromSecond[k])), c,
                               Mask(kSeparation.FromThird[k]));
        even[k] = _mm256_shuffle_epi8(channel, Mask(kSeparation.Order[k][0]));
        odd[k] = _mm256_shuffle_epi8(channel, Mask(kSeparation.Order[k][1]));
    }
}

RASTRUM_AVX2 inline __m256i Times(__m256i x, int16_t k) {
    return _mm256_mullo_epi16(x, _mm256_set1_epi16(k));
}

// Y = (77 R + 150 G + 29 B - 32640) >> 8 on 16-bit lanes, as the SSE2 kernels compute it.
RASTRUM_AVX2 inline __m256i Luma(const Rows &c) {
    const __m256i sum =
        _mm256_add_epi16(_mm256_add_epi16(Times(c.R, 77), Times(c.G, 150)),
                         _mm256_add_epi16(Times(c.B, 29), _mm256_set1_epi16(-32640)));
    return _mm256_srai_epi16(sum, 8);
}

// floor((2 m + 128 n) / 256 n) from m = floor(x / n), as the SSE2 kernels round.
RASTRUM_AVX2 inline __m256i Rounded(__m256i m) {
    return _mm256_srai_epi16(_mm256_add_epi16(_mm256_srai_epi16(m, 1), _mm256_set1_epi16(64)), 7);
}

// Cb and Cr from the channel sums of 2 x 2 cells, with the SSE2 kernels' formulas:
// Cb from x = 4 (32 B - 11 R - 21 G) + R - G, Cr from x = 4 (32 R - 27 G - 5 B) + G - B.
RASTRUM_AVX2 inline __m256i BlueDifference(const Rows &sums) {
    const __m256i y = _mm256_sub_epi16(_mm256_slli_epi16(sums.B, 5),
                                       _mm256_add_epi16(Times(sums.R, 11), Times(sums.G, 21)));
    return Rounded(_mm256_add_epi16(y, _mm256_srai_epi16(_mm256_sub_epi16(sums.R, sums.G), 2)));
}

RASTRUM_AVX2 inline __m256i RedDifference(const Rows &sums) {
    const __m256i y = _mm256_sub_epi16(_mm256_slli_epi16(sums.R, 5),
                                       _mm256_add_epi16(Times(sums.G, 27), Times(sums.B, 5)));
    return Rounded(_mm256_add_epi16(y, _mm256_srai_epi16(_mm256_sub_epi16(sums.G, sums.B), 2)));
}

// The luma rows `row` and `row` + 1; returns the sums of each pixel pair by channel (the upper
// row's in the low half, the lower row's in the high half).
template <int Red>
RASTRUM_AVX2 inline Rows LumaOfTwoRows(const uint8_t *pixels, ptrdiff_t stride, int row,
                                       int16_t *mcu) {
    constexpr int kBlue = 2 - Red;
    __m256i even[3];
    __m256i odd[3];
    Separate(pixels + row * stride, pixels + (row + 1) * stride, even, odd);
    const Rows evenColour{even[Red], even[1], even[kBlue]};
    const Rows oddColour{odd[Red], odd[1], odd[kBlue]};
    const __m256i evenLuma = Luma(evenColour);
    const __m256i oddLuma = Luma(oddColour);
    const __m256i first = _mm256_unpacklo_epi16(evenLuma, oddLuma); // pixels 0..7
    const __m256i last = _mm256_unpackhi_epi16(evenLuma, oddLuma);  // pixels 8..15
    vectors::StoreWideRow(mcu, row, _mm256_castsi256_si128(first), _mm256_castsi256_si128(last));
    vectors::StoreWideRow(mcu, row + 1, _mm256_extracti128_si256(first, 1),
                          _mm256_extracti128_si256(last, 1));
    return Rows{_mm256_add_epi16(evenColour.R, oddColour.R),
                _mm256_add_epi16(evenColour.G, oddColour.G),
                _mm256_add_epi16(evenColour.B, oddColour.B)};
}

// Adds the two rows of each of two row pairs: the first pair's cells in the low half, the
// second's in the high half.
RASTRUM_AVX2 inline __m256i CellSums(__m256i first, __m256i second) {
    return _mm256_add_epi16(_mm256_permute2x128_si256(first, second, 0x20),
                            _mm256_permute2x128_si256(first, second, 0x31));
}

// Four pixel rows per step: two chroma rows, computed together in one vector.
template <int Red>
RASTRUM_AVX2 void Kernel420(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    for (int row = 0; row < 16; row += 4) {
        const Rows upper = LumaOfTwoRows<Red>(pixels, stride, row, mcu);
        const Rows lower = LumaOfTwoRows<Red>(pixels, stride, row + 2, mcu);
        const Rows sums{CellSums(upper.R, lower.R), CellSums(upper.G, lower.G),
                        CellSums(upper.B, lower.B)};
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(mcu + 256 + 4 * row), BlueDifference(sums));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(mcu + 320 + 4 * row), RedDifference(sums));
    }
}

} // namespace

RASTRUM_AVX2 void Rgb420InKernelAvx2(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel420<0>(pixels, stride, mcu);
}

RASTRUM_AVX2 void Bgr420InKernelAvx2(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel420<2>(pixels, stride, mcu);
}

} // namespace rastrum::encoder
