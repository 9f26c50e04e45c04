// The pixel-by-pixel input path: MCUs cut by the picture's border, and the general routines.
// Per-pixel values are padded by repetition and then reduced for subsampled components, so an
// edge MCU's chroma is rounded twice and may differ by one from what a kernel would give.
#include <cstring>

#include "colour_formulas.h"
#include "input_routines.h"

namespace rastrum::encoder {

namespace {

constexpr int kLargestMcu = 16;
constexpr int32_t kNeutral = 128; // a missing chroma byte

using Plane = int16_t[kLargestMcu][kLargestMcu];

// The rule is a template argument so that the pixel loops below hold no test of it.
template <PixelRule Rule>
void ConvertPixel(const McuPlacement &place, const PixelFormat &format, int x, int y,
                  int16_t *const out[4], int column) {
    const uint8_t *row = place.Pixels + y * place.Stride;
    const uint8_t *pixel = row + x * format.BytesPerPixel;
    const auto put = [&](int component, int32_t value) {
        out[component][column] = static_cast<int16_t>(value);
    };
    switch (Rule) {
    case PixelRule::Grey:
        put(0, pixel[0] - 128);
        break;
    case PixelRule::YccFromRgb:
    case PixelRule::YccFromBgr:
    case PixelRule::YccFromRgba: {
        constexpr bool bgr = Rule == PixelRule::YccFromBgr;
        int32_t r = pixel[bgr ? 2 : 0];
        int32_t g = pixel[1];
        int32_t b = pixel[bgr ? 0 : 2];
        if constexpr (Rule == PixelRule::YccFromRgba) {
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
            put(3, pixel[3] - 128);
        }
        put(0, LumaOf(r, g, b));
        put(1, BlueDifferenceOf(r, g, b));
        put(2, RedDifferenceOf(r, g, b));
        break;
    }
    case PixelRule::YFromRgb:
        put(0, LumaOf(pixel[0], pixel[1], pixel[2]));
        break;
    case PixelRule::YFromBgr:
        put(0, LumaOf(pixel[2], pixel[1], pixel[0]));
        break;
    case PixelRule::Channels:
        for (int k = 0; k < 4; ++k) {
            if (out[k] != nullptr) {
                put(k, format.Channel[k] < 0 ? 0 : pixel[format.Channel[k]] - 128);
            }
        }
        break;
    case PixelRule::Packed422: {
        // Both pixels of a pair carry its Cb and Cr.  A row of odd width ends in half a pair;
        // its last pixel takes the Cr of the pair before (or neutral chroma when there is none).
        const uint8_t *pair = row + 4 * (x / 2);
        const bool whole = (x | 1) < place.BufferWidth;
        put(0, row[2 * x] - 128);
        put(1, pair[1] - 128);
        put(2, (whole ? pair[3] : x >= 2 ? pair[-1] : kNeutral) - 128);
        break;
    }
    }
}

// The visible pixels converted one by one, each row padded to the MCU's width by repeating its
// last visible value.
template <PixelRule Rule>
void ConvertVisible(int32_t components, const McuPlacement &place, const PixelFormat &format,
                    Plane planes[4]) {
    for (int y = 0; y < place.VisibleHeight; ++y) {
        int16_t *rows[4] = {};
        for (int c = 0; c < components; ++c) {
            rows[c] = planes[c][y];
        }
        for (int x = 0; x < place.VisibleWidth; ++x) {
            ConvertPixel<Rule>(place, format, x, y, rows, x);
        }
        for (int c = 0; c < components; ++c) {
            for (int x = place.VisibleWidth; x < place.Width; ++x) {
                rows[c][x] = rows[c][place.VisibleWidth - 1];
            }
        }
    }
}

// Rounded mean of the n = 1, 2 or 4 values a sample covers.
int16_t MeanOf(int32_t sum, int32_t count) {
    return static_cast<int16_t>(count == 1 ? sum : count == 2 ? (sum + 1) >> 1 : (sum + 2) >> 2);
}

// Block (h, v) of a component that covers `across` x `down` values of the plane with each
// sample: the rounded mean of those values.
void ReduceAny(const Plane &plane, int32_t h, int32_t v, int32_t across, int32_t down,
               int16_t *block) {
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            const int x = (8 * h + i) * across;
            const int y = (8 * v + j) * down;
            int32_t sum = 0;
            for (int dy = 0; dy < down; ++dy) {
                for (int dx = 0; dx < across; ++dx) {
                    sum += plane[y + dy][x + dx];
                }
            }
            block[8 * j + i] = MeanOf(sum, across * down);
        }
    }
}

// The same for the sampling ratios of the usual layouts, known when compiled.
template <int Across, int Down>
void Reduce(const Plane &plane, int32_t h, int32_t v, int16_t *block) {
    constexpr int kCount = Across * Down;
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            const int x = (8 * h + i) * Across;
            const int y = (8 * v + j) * Down;
            int32_t sum = 0;
            for (int dy = 0; dy < Down; ++dy) {
                for (int dx = 0; dx < Across; ++dx) {
                    sum += plane[y + dy][x + dx];
                }
            }
            block[8 * j + i] = MeanOf(sum, kCount);
        }
    }
}

} // namespace

void PixelByPixelIn(const CodecState &state, const McuPlacement &place, const PixelFormat &format,
                    int16_t *mcu) {
    Plane planes[4];
    const int32_t components = state.ComponentCount;
    switch (format.Rule) {
    case PixelRule::Grey:
        ConvertVisible<PixelRule::Grey>(components, place, format, planes);
        break;
    case PixelRule::YccFromRgb:
        ConvertVisible<PixelRule::YccFromRgb>(components, place, format, planes);
        break;
    case PixelRule::YccFromBgr:
        ConvertVisible<PixelRule::YccFromBgr>(components, place, format, planes);
        break;
    case PixelRule::YccFromRgba:
        ConvertVisible<PixelRule::YccFromRgba>(components, place, format, planes);
        break;
    case PixelRule::YFromRgb:
        ConvertVisible<PixelRule::YFromRgb>(components, place, format, planes);
        break;
    case PixelRule::YFromBgr:
        ConvertVisible<PixelRule::YFromBgr>(components, place, format, planes);
        break;
    case PixelRule::Channels:
        ConvertVisible<PixelRule::Channels>(components, place, format, planes);
        break;
    case PixelRule::Packed422:
        ConvertVisible<PixelRule::Packed422>(components, place, format, planes);
        break;
    }
    for (int c = 0; c < components; ++c) {
        for (int y = place.VisibleHeight; y < place.Height; ++y) {
            std::memcpy(planes[c][y], planes[c][place.VisibleHeight - 1], sizeof planes[c][y]);
        }
    }

    int16_t *block = mcu;
    for (int c = 0; c < components; ++c) {
        const FrameComponent &component = state.Components[c];
        const int32_t across = state.MaxHSampling / component.HSampling;
        const int32_t down = state.MaxVSampling / component.VSampling;
        for (int32_t v = 0; v < component.VSampling; ++v) {
            for (int32_t h = 0; h < component.HSampling; ++h, block += 64) {
                if (across == 1 && down == 1) {
                    Reduce<1, 1>(planes[c], h, v, block);
                } else if (across == 2 && down == 1) {
                    Reduce<2, 1>(planes[c], h, v, block);
                } else if (across == 2 && down == 2) {
                    Reduce<2, 2>(planes[c], h, v, block);
                } else {
                    ReduceAny(planes[c], h, v, across, down, block);
                }
            }
        }
    }
}

} // namespace rastrum::encoder
