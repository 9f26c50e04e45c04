// The general MCU input routines, which take every MCU pixel by pixel and step by the caller's
// own pixel size: RGB pixels of four bytes to YCbCr, grey from colour, resampling and plain
// copies with the channel order the colour codes ask for.
#include <cstring>

#include "colour_formulas.h"
#include "input_routines.h"
#include "mcu_input.h"

namespace rastrum::encoder {

namespace {

constexpr int kLargestMcu = 16;

// The pixel byte each component takes: RGB from BGR pixels reverses the order, grey pixels give
// neutral chroma, and components beyond the pixel's channels are neutral too.
PixelFormat ChannelFormat(const CodecState &state) {
    PixelFormat format{PixelRule::Channels, state.PixelChannels, {0, 1, 2, 3}};
    for (int k = 0; k < 4; ++k) {
        format.Channel[k] = k < state.PixelChannels ? k : -1;
    }
    if (state.PixelColour == COLOUR_BGR && state.JpegColour == COLOUR_RGB) {
        format.Channel[0] = 2;
        format.Channel[2] = 0;
    }
    if (state.PixelColour == COLOUR_GREY && state.JpegColour == COLOUR_YCBCR) {
        format.Channel[1] = -1;
        format.Channel[2] = -1;
    }
    return format;
}

} // namespace

int32_t GreyFromColourIn(CodecState &state, int32_t column, int32_t row) {
    const McuPlacement place = PlaceMcu(state, column, row, state.PixelChannels);
    const PixelRule rule =
        state.PixelColour == COLOUR_BGR ? PixelRule::YFromBgr : PixelRule::YFromRgb;
    PixelByPixelIn(state, place, PixelFormat{rule, state.PixelChannels, {0, 1, 2, 3}},
                   state.WorkArea);
    return CODEC_SUCCESS;
}

int32_t ResampleIn(CodecState &state, int32_t column, int32_t row) {
    const McuPlacement place = PlaceMcu(state, column, row, state.PixelChannels);
    PixelByPixelIn(state, place, ChannelFormat(state), state.WorkArea);
    return CODEC_SUCCESS;
}

int32_t CopyIn(CodecState &state, int32_t column, int32_t row) {
    return ResampleIn(state, column, row); // every component 1 x 1: nothing is averaged
}

// Y per pixel; each chroma sample from the R, G, B bytes averaged over the pixels it covers,
// (sum + n / 2) / n, then converted.
int32_t GeneralIn(CodecState &state, int32_t column, int32_t row) {
    const McuPlacement place = PlaceMcu(state, column, row, state.PixelChannels);
    uint8_t rgb[3][kLargestMcu][kLargestMcu];
    for (int y = 0; y < place.Height; ++y) {
        const int sourceRow = y < place.VisibleHeight ? y : place.VisibleHeight - 1;
        for (int x = 0; x < place.Width; ++x) {
            const int sourceColumn = x < place.VisibleWidth ? x : place.VisibleWidth - 1;
            const uint8_t *pixel =
                place.Pixels + sourceRow * place.Stride + sourceColumn * state.PixelChannels;
            for (int channel = 0; channel < 3; ++channel) {
                rgb[channel][y][x] = pixel[channel];
            }
        }
    }
    int16_t *block = state.WorkArea;
    for (int32_t c = 0; c < state.ComponentCount; ++c) {
        const FrameComponent &component = state.Components[c];
        const int32_t across = state.MaxHSampling / component.HSampling;
        const int32_t down = state.MaxVSampling / component.VSampling;
        const int32_t count = across * down;
        for (int32_t v = 0; v < component.VSampling; ++v) {
            for (int32_t h = 0; h < component.HSampling; ++h, block += 64) {
                for (int j = 0; j < 8; ++j) {
                    for (int i = 0; i < 8; ++i) {
                        const int x = (8 * h + i) * across;
                        const int y = (8 * v + j) * down;
                        int32_t mean[3];
                        for (int channel = 0; channel < 3; ++channel) {
                            int32_t sum = 0;
                            for (int dy = 0; dy < down; ++dy) {
                                for (int dx = 0; dx < across; ++dx) {
                                    sum += rgb[channel][y + dy][x + dx];
                                }
                            }
                            mean[channel] = (sum + count / 2) / count;
                        }
                        const int32_t value = c == 0   ? LumaOf(mean[0], mean[1], mean[2])
                                              : c == 1 ? BlueDifferenceOf(mean[0], mean[1], mean[2])
                                                       : RedDifferenceOf(mean[0], mean[1], mean[2]);
                        block[8 * j + i] = static_cast<int16_t>(value);
                    }
                }
            }
        }
    }
    return CODEC_SUCCESS;
}

} // namespace rastrum::encoder
