// The colour-converting input kernels: RGB and BGR pixels to Y, Cb, Cr at 4:4:4, 4:2:2 and
// 4:2:0, and four-channel pixels (complemented R, G, B plus a fourth channel) to four
// components.  Chroma is computed from the channel sums of the pixels it covers, not from
// rounded per-pixel values.
#include "input_vectors.h"
#include "mcu_input.h"

namespace rastrum::encoder {

namespace {

using namespace vectors;

// Where red and blue are among the channels, and whether the channels are complemented first
// (the four-channel layouts).
struct Order {
    int Red;
    int Blue;
    bool Complement;
};

constexpr Order kRgb = {0, 2, false};
constexpr Order kBgr = {2, 0, false};
constexpr Order kRgba = {0, 2, true};

struct Colour {
    __m128i R;
    __m128i G;
    __m128i B;
};

template <Order O> Colour ColourOf(const __m128i channels[4]) {
    Colour colour{channels[O.Red], channels[1], channels[O.Blue]};
    if constexpr (O.Complement) {
        const __m128i full = _mm_set1_epi16(255);
        colour = {_mm_sub_epi16(full, colour.R), _mm_sub_epi16(full, colour.G),
                  _mm_sub_epi16(full, colour.B)};
    }
    return colour;
}

Colour Sum(const Colour &a, const Colour &b) {
    return {_mm_add_epi16(a.R, b.R), _mm_add_epi16(a.G, b.G), _mm_add_epi16(a.B, b.B)};
}

template <int Pixels> __m128i BlueDifference(const Colour &c) {
    return BlueDifferenceOf<Pixels>(c.R, c.G, c.B);
}

template <int Pixels> __m128i RedDifference(const Colour &c) {
    return RedDifferenceOf<Pixels>(c.R, c.G, c.B);
}

__m128i Luma(const Colour &c) {
    return LumaOf(c.R, c.G, c.B);
}

template <int BytesPerPixel> PixelLanes SeparateRow(const uint8_t *row) {
    if constexpr (BytesPerPixel == 3) {
        return Separate3(row);
    } else {
        return Separate4(row);
    }
}

template <int BytesPerPixel> PixelLanes SeparateRows(const uint8_t *first, const uint8_t *second) {
    if constexpr (BytesPerPixel == 3) {
        return Separate3(first, second);
    } else {
        return Separate4(first, second);
    }
}

// 8 x 8 pixels: Y, Cb, Cr blocks (and the fourth channel's block), two rows at a time.
template <Order O, int BytesPerPixel>
void Kernel444(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    for (int row = 0; row < 8; row += 2) {
        const PixelLanes lanes =
            SeparateRows<BytesPerPixel>(pixels + row * stride, pixels + (row + 1) * stride);
        const Colour even = ColourOf<O>(lanes.Even);
        const Colour odd = ColourOf<O>(lanes.Odd);
        const __m128i outputs[3][2] = {{Luma(even), Luma(odd)},
                                       {BlueDifference<1>(even), BlueDifference<1>(odd)},
                                       {RedDifference<1>(even), RedDifference<1>(odd)}};
        for (int component = 0; component < 3; ++component) {
            int16_t *block = mcu + 64 * component + 8 * row;
            StoreRow(block, FirstEight(outputs[component][0], outputs[component][1]));
            StoreRow(block + 8, LastEight(outputs[component][0], outputs[component][1]));
        }
        if constexpr (BytesPerPixel == 4) {
            StoreRow(mcu + 192 + 8 * row, LevelShift(FirstEight(lanes.Even[3], lanes.Odd[3])));
            StoreRow(mcu + 200 + 8 * row, LevelShift(LastEight(lanes.Even[3], lanes.Odd[3])));
        }
    }
}

// One row of 16 pixels of a wide layout: luma (and the fourth channel) into the blocks, the
// colour of each horizontal pixel pair returned as channel sums.
template <Order O, int BytesPerPixel>
Colour WideRow(const uint8_t *pixels, int row, int16_t *mcu, int16_t *fourth) {
    const PixelLanes lanes = SeparateRow<BytesPerPixel>(pixels);
    const Colour even = ColourOf<O>(lanes.Even);
    const Colour odd = ColourOf<O>(lanes.Odd);
    const __m128i evenLuma = Luma(even);
    const __m128i oddLuma = Luma(odd);
    StoreWideRow(mcu, row, FirstEight(evenLuma, oddLuma), LastEight(evenLuma, oddLuma));
    if constexpr (BytesPerPixel == 4) {
        StoreWideRow(fourth, row, LevelShift(FirstEight(lanes.Even[3], lanes.Odd[3])),
                     LevelShift(LastEight(lanes.Even[3], lanes.Odd[3])));
    }
    return Sum(even, odd);
}

// 16 x 8 pixels: Y left and right, Cb, Cr (and the fourth channel, left and right).
template <Order O, int BytesPerPixel>
void Kernel422(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    for (int row = 0; row < 8; ++row) {
        const Colour pair = WideRow<O, BytesPerPixel>(pixels + row * stride, row, mcu, mcu + 256);
        StoreRow(mcu + 128 + 8 * row, BlueDifference<2>(pair));
        StoreRow(mcu + 192 + 8 * row, RedDifference<2>(pair));
    }
}

// 16 x 16 pixels: four Y blocks, Cb, Cr (and four blocks of the fourth channel).
template <Order O, int BytesPerPixel>
void Kernel420(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    for (int row = 0; row < 16; row += 2) {
        const Colour top = WideRow<O, BytesPerPixel>(pixels + row * stride, row, mcu, mcu + 384);
        const Colour bottom =
            WideRow<O, BytesPerPixel>(pixels + (row + 1) * stride, row + 1, mcu, mcu + 384);
        const Colour cell = Sum(top, bottom);
        StoreRow(mcu + 256 + 4 * row, BlueDifference<4>(cell));
        StoreRow(mcu + 320 + 4 * row, RedDifference<4>(cell));
    }
}

} // namespace

void Rgb444InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel444<kRgb, 3>(pixels, stride, mcu);
}
void Rgb422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel422<kRgb, 3>(pixels, stride, mcu);
}
void Rgb420InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel420<kRgb, 3>(pixels, stride, mcu);
}
void Bgr444InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel444<kBgr, 3>(pixels, stride, mcu);
}
void Bgr422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel422<kBgr, 3>(pixels, stride, mcu);
}
void Bgr420InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel420<kBgr, 3>(pixels, stride, mcu);
}
void Rgba444InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel444<kRgba, 4>(pixels, stride, mcu);
}
void Rgba422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel422<kRgba, 4>(pixels, stride, mcu);
}
void Rgba420InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu) {
    Kernel420<kRgba, 4>(pixels, stride, mcu);
}

} // namespace rastrum::encoder
