// The 4:2:0 and 4:2:2 YCbCr to three-byte pixel kernels with AVX2, for the highest class.  They
// compute exactly what the SSE2 kernels compute (the plain chroma terms in 32-bit arithmetic,
// luma plus term saturated to 16 bits, then to 0..255), but one register holds a whole
// 16-pixel row or two, and the three-byte pixels are put together with byte shuffles.  Only
// this file's functions use AVX2 instructions; the table gives them to processors that have
// them.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "colour_output.h"

#define RASTRUM_AVX2 __attribute__((target("avx2")))

namespace rastrum {
namespace {

// The byte orders of the three-byte kernels.
enum class Order { Rgb, Bgr };

RASTRUM_AVX2 inline __m128i Load8(const int16_t *samples) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(samples));
}

// One 16-pixel row of luma: eight samples of the left block, then eight of the right one.
RASTRUM_AVX2 inline __m256i LumaRow(const int16_t *left, const int16_t *right) {
    return _mm256_set_m128i(Load8(right), Load8(left));
}

// The chroma terms of eight Cb, Cr pairs, each repeated for two neighbouring pixels:
// (359 Cr - 45813) >> 8, (88 Cb + 183 Cr - 34806) >> 8, (454 Cb - 57937) >> 8 in 32 bits.
struct Terms {
    __m256i Red;
    __m256i Green;
    __m256i Blue;
};

RASTRUM_AVX2 inline __m256i RepeatedTerm(__m256i pairs, int32_t weights, int32_t bias) {
    const __m256i term =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, _mm256_set1_epi32(weights)),
                                           _mm256_set1_epi32(bias)),
                          8);
    // Each term fits in 16 bits; as a pair of equal 16-bit lanes it serves two pixels.
    return _mm256_or_si256(_mm256_and_si256(term, _mm256_set1_epi32(0xFFFF)),
                           _mm256_slli_epi32(term, 16));
}

RASTRUM_AVX2 inline Terms TermsOf(const int16_t *cb, const int16_t *cr) {
    const __m128i b = Load8(cb);
    const __m128i r = Load8(cr);
    // (Cb, Cr) pairs of samples 0..3 in the low half, 4..7 in the high half: pixels 0..7 and
    // 8..15 of the row.
    const __m256i pairs = _mm256_set_m128i(_mm_unpackhi_epi16(b, r), _mm_unpacklo_epi16(b, r));
    return {RepeatedTerm(pairs, 359 << 16, -45813), RepeatedTerm(pairs, (183 << 16) | 88, -34806),
            RepeatedTerm(pairs, 454, -57937)};
}

// Bytes of two 16-pixel rows: the first row in the low half, the second in the high half.
RASTRUM_AVX2 inline __m256i TwoRows(__m256i first, __m256i second) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
}

// The shuffle that puts byte `channel` of pixels into output vector `part` of 16-pixel rows of
// three-byte pixels; other bytes become 0.
constexpr std::array<int8_t, 32> PlaceMask(int part, int channel) {
    std::array<int8_t, 32> mask{};
    for (int half = 0; half < 2; ++half) {
        for (int q = 0; q < 16; ++q) {
            const int position = 16 * part + q;
            mask[16 * half + q] =
                position % 3 == channel ? static_cast<int8_t>(position / 3) : int8_t{-128};
        }
    }
    return mask;
}

RASTRUM_AVX2 inline __m256i Place(__m256i bytes, const std::array<int8_t, 32> &mask) {
    return _mm256_shuffle_epi8(bytes,
                               _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mask.data())));
}

constexpr std::array<std::array<std::array<int8_t, 32>, 3>, 3> kPlaceMasks = {
    {{PlaceMask(0, 0), PlaceMask(0, 1), PlaceMask(0, 2)},
     {PlaceMask(1, 0), PlaceMask(1, 1), PlaceMask(1, 2)},
     {PlaceMask(2, 0), PlaceMask(2, 1), PlaceMask(2, 2)}}};

// Converts two 16-pixel rows (luma `first`, `second` with their terms) and stores them as
// three-byte pixels at `firstOut` and `secondOut`.
template <Order PixelOrder>
RASTRUM_AVX2 inline void ConvertTwoRows(__m256i first, __m256i second, const Terms &firstTerms,
                                        const Terms &secondTerms, uint8_t *firstOut,
                                        uint8_t *secondOut) {
    const __m256i red = TwoRows(_mm256_adds_epi16(first, firstTerms.Red),
                                _mm256_adds_epi16(second, secondTerms.Red));
    const __m256i green = TwoRows(_mm256_subs_epi16(first, firstTerms.Green),
                                  _mm256_subs_epi16(second, secondTerms.Green));
    const __m256i blue = TwoRows(_mm256_adds_epi16(first, firstTerms.Blue),
                                 _mm256_adds_epi16(second, secondTerms.Blue));
    const __m256i byte0 = PixelOrder == Order::Rgb ? red : blue;
    const __m256i byte2 = PixelOrder == Order::Rgb ? blue : red;
    for (int part = 0; part < 3; ++part) {
        const __m256i out = _mm256_or_si256(
            _mm256_or_si256(Place(byte0, kPlaceMasks[part][0]), Place(green, kPlaceMasks[part][1])),
            Place(byte2, kPlaceMasks[part][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(firstOut + 16 * part),
                         _mm256_castsi256_si128(out));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(secondOut + 16 * part),
                         _mm256_extracti128_si256(out, 1));
    }
}

// 4:2:0: Y top left, top right, bottom left, bottom right, Cb, Cr; a chroma row serves two rows.
template <Order PixelOrder>
RASTRUM_AVX2 void Convert420(const int16_t *mcu, uint8_t *out, ptrdiff_t stride) {
    const int16_t *cb = mcu + 256;
    const int16_t *cr = mcu + 320;
    for (int chromaRow = 0; chromaRow < 8; ++chromaRow) {
        const Terms terms = TermsOf(cb + 8 * chromaRow, cr + 8 * chromaRow);
        const int row = 2 * chromaRow;
        // Rows 0..7 come from the top blocks, rows 8..15 from the bottom ones.
        const int16_t *luma = mcu + (row >> 3) * 128 + (row & 7) * 8;
        ConvertTwoRows<PixelOrder>(LumaRow(luma, luma + 64), LumaRow(luma + 8, luma + 72), terms,
                                   terms, out + row * stride, out + (row + 1) * stride);
    }
}

// 4:2:2: Y left, Y right, Cb, Cr; every row has its own chroma row.
template <Order PixelOrder>
RASTRUM_AVX2 void Convert422(const int16_t *mcu, uint8_t *out, ptrdiff_t stride) {
    const int16_t *cb = mcu + 128;
    const int16_t *cr = mcu + 192;
    for (int row = 0; row < 8; row += 2) {
        const int16_t *luma = mcu + 8 * row;
        ConvertTwoRows<PixelOrder>(LumaRow(luma, luma + 64), LumaRow(luma + 8, luma + 72),
                                   TermsOf(cb + 8 * row, cr + 8 * row),
                                   TermsOf(cb + 8 * row + 8, cr + 8 * row + 8), out + row * stride,
                                   out + (row + 1) * stride);
    }
}

} // namespace

RASTRUM_AVX2 void Ycc420RgbKernelAvx2(const int16_t *mcu, uint8_t *out, ptrdiff_t stride) {
    Convert420<Order::Rgb>(mcu, out, stride);
}

RASTRUM_AVX2 void Ycc420BgrKernelAvx2(const int16_t *mcu, uint8_t *out, ptrdiff_t stride) {
    Convert420<Order::Bgr>(mcu, out, stride);
}

RASTRUM_AVX2 void Ycc422RgbKernelAvx2(const int16_t *mcu, uint8_t *out, ptrdiff_t stride) {
    Convert422<Order::Rgb>(mcu, out, stride);
}

RASTRUM_AVX2 void Ycc422BgrKernelAvx2(const int16_t *mcu, uint8_t *out, ptrdiff_t stride) {
    Convert422<Order::Bgr>(mcu, out, stride);
}

} // namespace rastrum
