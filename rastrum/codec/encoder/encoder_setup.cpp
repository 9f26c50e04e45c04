// The encoder set-up (tables, colour conversion flag, component records, frame geometry) and
// the checks that keep a write inside the record, the caller's buffers and the JPEG format.
#include <algorithm>
#include <cstdlib>

#include "encoder.h"

namespace rastrum::encoder {

namespace {

constexpr int32_t kMaxComponents = 4; // the component records, predictors and table selectors

struct Layout {
    int32_t H[4];
    int32_t V[4];
};

// Sampling factors by JpegSubsampling; the first component (and the fourth) carry the factors.
constexpr Layout kLayouts[5] = {
    {{1, 1, 1, 1}, {1, 1, 1, 1}}, // 0: every component 1 x 1
    {{2, 1, 1, 1}, {2, 1, 1, 1}}, // 1: 4:2:0
    {{2, 1, 1, 1}, {1, 1, 1, 1}}, // 2: 4:2:2
    {{2, 1, 1, 2}, {2, 1, 1, 2}}, // 3: 4:2:0 with a fourth component like the first
    {{2, 1, 1, 2}, {1, 1, 1, 1}}, // 4: 4:2:2 with a fourth component like the first
};

bool IsImageMode(int32_t mode) {
    return mode == IO_WRITE_IMAGE_FILE || mode == IO_WRITE_IMAGE_MEMORY ||
           mode == IO_WRITE_ENTROPY_FILE || mode == IO_WRITE_ENTROPY_MEMORY;
}

bool SubsamplingFits(int32_t channels, int32_t subsampling) {
    switch (channels) {
    case 3:
        return subsampling >= SUBSAMPLING_444 && subsampling <= SUBSAMPLING_422;
    case 4:
        return subsampling == SUBSAMPLING_444 || subsampling == SUBSAMPLING_4200 ||
               subsampling == SUBSAMPLING_4220;
    default:
        return subsampling == SUBSAMPLING_444;
    }
}

// The caller's pixel rows must hold the whole frame: the MCU input reads JpegWidth x
// JpegHeight pixels (and pads the MCUs beyond them).
int32_t CheckPixelBuffer(const CodecState &state) {
    if (state.PixelBuffer == nullptr || state.PixelChannels < 1 || state.PixelChannels > 255 ||
        state.PixelWidth < state.JpegWidth || std::abs(state.PixelHeight) < state.JpegHeight) {
        return CODEC_INVALID_PROPERTIES;
    }
    const bool packed = state.PixelSubsampling == 2;
    if (state.PixelSubsampling != 0 &&
        !(packed && state.PixelColour == COLOUR_YCBCR && state.JpegColour == COLOUR_YCBCR &&
          state.JpegSubsampling == SUBSAMPLING_422)) {
        return CODEC_UNSUPPORTED_SUBSAMPLING;
    }
    const int64_t rowBytes = int64_t{state.PixelWidth} * (packed ? 2 : state.PixelChannels);
    const int64_t stride = state.PixelRowStride;
    if ((state.PixelHeight < 0) != (stride < 0) || std::llabs(stride) < rowBytes) {
        return CODEC_INVALID_PROPERTIES;
    }
    return CODEC_SUCCESS;
}

} // namespace

int32_t CheckWriteSettings(const CodecState &state, int32_t mode) {
    if (mode < IO_WRITE_IMAGE_FILE || mode > IO_WRITE_ENTROPY_MEMORY || state.NonInterleaved != 0 ||
        (state.DctMethod != 0 && state.DctMethod != 1)) {
        return CODEC_INVALID_PROPERTIES;
    }
    // More than four components fit neither one interleaved scan nor the record's predictors
    // and table selectors.
    if (state.JpegChannels < 1 || state.JpegChannels > kMaxComponents) {
        return CODEC_ERROR_COMP;
    }
    if (!SubsamplingFits(state.JpegChannels, state.JpegSubsampling)) {
        return CODEC_UNSUPPORTED_SUBSAMPLING;
    }
    // The DRI segment holds 16 bits; a longer interval would not match the markers written.
    if (state.RestartInterval < 0 || state.RestartInterval > 65535) {
        return CODEC_INVALID_PROPERTIES;
    }
    if (!IsImageMode(mode)) {
        return CODEC_SUCCESS;
    }
    if (state.JpegWidth < 1 || state.JpegWidth > 65535 || state.JpegHeight < 1 ||
        state.JpegHeight > 65535) {
        return CODEC_INVALID_PROPERTIES;
    }
    if (state.RawPlanes == nullptr) {
        return CheckPixelBuffer(state);
    }
    for (int32_t c = 0; c < state.JpegChannels; ++c) {
        if (state.RawPlanes->Plane[c] == nullptr) {
            return CODEC_INVALID_PROPERTIES;
        }
    }
    return CODEC_SUCCESS;
}

int32_t CheckTableSettings(const CodecState &state) {
    if (state.RawQuantTableCount < 0 || state.RawQuantTableCount > 4) {
        return CODEC_BAD_QUANT_TABLE;
    }
    for (int32_t j = 0; j < state.RawQuantTableCount; ++j) {
        const RawQuantTable &table = state.RawQuantTables[j];
        if (table.Values == nullptr || table.TableId > 3) {
            return CODEC_BAD_QUANT_TABLE;
        }
    }
    if (state.RawHuffmanTableCount < 0 || state.RawHuffmanTableCount > 4) {
        return CODEC_BAD_HUFFMAN_TABLE;
    }
    for (int32_t k = 0; k < 2 * state.RawHuffmanTableCount; ++k) {
        const RawHuffmanTable &table = state.RawHuffmanTables[k];
        // Pair k is a DC table followed by an AC table.
        if (table.Counts == nullptr || table.Values == nullptr || table.TableId > 3 ||
            table.TableClass != k % 2) {
            return CODEC_BAD_HUFFMAN_TABLE;
        }
    }
    return CODEC_SUCCESS;
}

void EncoderSetUp(CodecProperties &record) {
    CodecState &state = record.CodecState;
    InstallDefaultTables(state);

    const bool codedAsRgb = state.JpegColour == COLOUR_RGB || state.JpegColour == COLOUR_RGB_PLUS;
    const bool pixelsUnconverted = state.PixelColour == COLOUR_YCBCR ||
                                   state.PixelColour == COLOUR_GREY ||
                                   state.PixelColour == COLOUR_OTHER;
    state.ColourConversionWanted = codedAsRgb || pixelsUnconverted ? 0 : 1;

    // CheckWriteSettings has limited the count to the four records and the subsampling to
    // the codes of the table.
    state.ComponentCount = state.JpegChannels;
    const Layout &layout = kLayouts[state.JpegSubsampling];
    for (int32_t c = 0; c < state.ComponentCount; ++c) {
        FrameComponent &component = state.Components[c];
        component.Id = c;
        component.HSampling = layout.H[c];
        component.VSampling = layout.V[c];
    }
    if (state.UseRawQuantTables == 0) {
        if (state.JpegSubsampling == SUBSAMPLING_444) {
            state.Components[0].QuantSelector = 0;
            if (state.ColourConversionWanted == 1 && state.ComponentCount >= 2) {
                for (int32_t c = 1; c < state.ComponentCount; ++c) {
                    state.Components[c].QuantSelector = 1;
                }
            }
        } else {
            const bool separate = record.ColourConversionWanted != 0;
            constexpr int32_t kSelectors[4] = {0, 1, 1, 0};
            for (int32_t c = 0; c < state.ComponentCount; ++c) {
                state.Components[c].QuantSelector = separate ? kSelectors[c] : 0;
            }
        }
    }

    state.FramePrecision = 8;
    state.FrameWidth = state.JpegWidth;
    state.FrameHeight = state.JpegHeight;
    int32_t maxH = 1;
    int32_t maxV = 1;
    for (int32_t c = 0; c < state.ComponentCount; ++c) {
        maxH = std::max(maxH, state.Components[c].HSampling);
        maxV = std::max(maxV, state.Components[c].VSampling);
    }
    state.UpsamplingWanted = maxH > 1 || maxV > 1 ? 1 : 0;
    state.MaxHSampling = maxH;
    state.MaxVSampling = maxV;
    state.McuWidth = 8 * maxH;
    state.McuHeight = 8 * maxV;
    state.McusPerRow = (state.FrameWidth + state.McuWidth - 1) / state.McuWidth;
    state.McusPerColumn = (state.FrameHeight + state.McuHeight - 1) / state.McuHeight;
    state.FrameMcusPerRow = state.McusPerRow;
    state.McuTotal = state.McusPerRow * state.McusPerColumn;
}

} // namespace rastrum::encoder
