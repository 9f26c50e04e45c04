// The choice of the MCU input routine from the pixel colour and channel count, the coded colour,
// the component count and the sampling factors, made once per write before the first MCU.
#include "dispatch_table.h"
#include "mcu_input.h"

namespace rastrum::encoder {

namespace {

struct Choice {
    McuInputRoutine Routine = nullptr;
    int32_t Layout = 0;
};

// Conversion and resampling: RGB or BGR to subsampled YCbCr.
Choice ConvertAndResample(const CodecState &state) {
    const int32_t c = state.ComponentCount;
    const int32_t n = state.PixelChannels;
    const int32_t d = state.PixelColour;
    const bool quarter =
        state.JpegSubsampling == SUBSAMPLING_420 || state.JpegSubsampling == SUBSAMPLING_4200;
    if (c == 3 && d == COLOUR_RGB && n == 3) {
        return quarter ? Choice{Rgb420In, 3} : Choice{Rgb422In, 5};
    }
    if (c == 3 && d == COLOUR_RGB && n == 4) {
        return {GeneralIn, 0};
    }
    if (c == 3 && d == COLOUR_BGR && n == 3) {
        return quarter ? Choice{Bgr420In, 4} : Choice{Bgr422In, 6};
    }
    if (c == 4 && d == COLOUR_RGB_PLUS && n == 4) {
        return quarter ? Choice{Rgba420In, 11} : Choice{Rgba422In, 12};
    }
    return {};
}

// Resampling without conversion.
Choice ResampleOnly(const CodecState &state) {
    const int32_t c = state.ComponentCount;
    const int32_t n = state.PixelChannels;
    if ((c == 3 && n == 1) || c != 3 || n != 3 || state.PixelColour == COLOUR_BGR) {
        return {ResampleIn, 0};
    }
    if (state.JpegSubsampling == SUBSAMPLING_420) {
        return {Copy420In, 16};
    }
    if (state.JpegSubsampling == SUBSAMPLING_422) {
        return state.PixelSubsampling == 2 ? Choice{Packed422In, 18} : Choice{Copy422In, 17};
    }
    return {};
}

// Conversion at full resolution.
Choice ConvertOnly(const CodecState &state) {
    const int32_t c = state.ComponentCount;
    const int32_t n = state.PixelChannels;
    const int32_t d = state.PixelColour;
    if (c == 1 && n == 3) {
        return {GreyFromColourIn, 0};
    }
    if (c == 3 && n == 3) {
        return d == COLOUR_RGB   ? Choice{Rgb444In, 1}
               : d == COLOUR_BGR ? Choice{Bgr444In, 2}
                                 : Choice{};
    }
    if (c == 3 && n == 4) {
        return {GeneralIn, 0};
    }
    if (c == 4 && n == 4 && d == COLOUR_RGB_PLUS) {
        return {Rgba444In, 10};
    }
    return {};
}

// Neither conversion nor resampling.
Choice CopyOnly(const CodecState &state) {
    const int32_t c = state.ComponentCount;
    const int32_t n = state.PixelChannels;
    const int32_t d = state.PixelColour;
    const int32_t j = state.JpegColour;
    if (c == 1 && d == COLOUR_GREY && j == COLOUR_GREY) {
        return {GreyIn, 20};
    }
    if (c == 3 && n == 3 && d != COLOUR_BGR) {
        return {Copy444In, 15};
    }
    // The four-byte kernel fits four-byte pixels only; wider pixels are copied by CopyIn, which
    // steps by the caller's pixel size.
    if (c == 4 && n == 4) {
        return {Copy4In, 14};
    }
    if ((c == 3 && n == 1 && j == COLOUR_YCBCR) || (c == 3 && n == 3 && d == COLOUR_BGR) ||
        (c == 3 && n == 4) || (j == COLOUR_OTHER && d == COLOUR_OTHER)) {
        return {CopyIn, 0};
    }
    return {};
}

} // namespace

int32_t ChooseMcuInput(CodecState &state) {
    if (state.ComponentCount < 1 || state.ComponentCount > 255) {
        return CODEC_ERROR_COMP;
    }
    const bool convert = state.ColourConversionWanted != 0;
    const bool resample = state.UpsamplingWanted != 0;
    const Choice choice = convert && resample ? ConvertAndResample(state)
                          : resample          ? ResampleOnly(state)
                          : convert           ? ConvertOnly(state)
                                              : CopyOnly(state);
    state.OutputLayout = choice.Layout;
    if (choice.Routine == nullptr) {
        return CODEC_INVALID_PROPERTIES;
    }
    state.Stream.Dispatch->McuInput = choice.Routine;
    return CODEC_SUCCESS;
}

} // namespace rastrum::encoder
