// The header writer: opens the output stream and writes the segments of the current mode.
#include "dispatch_table.h"
#include "encoder.h"
#include "forward_dct.h"
#include "marker_writer.h"
#include "output_stream.h"

namespace rastrum::encoder {

namespace {

// Adobe segment transform codes: 0 for RGB data, 2 for the YCbCr-plus colour.
constexpr uint8_t kAdobeTransformNone = 0;
constexpr uint8_t kAdobeTransformYcck = 2;

bool TablesOnly(int32_t mode) {
    return mode == IO_WRITE_TABLES_FILE || mode == IO_WRITE_TABLES_MEMORY;
}

bool EntropyOnly(int32_t mode) {
    return mode == IO_WRITE_ENTROPY_FILE || mode == IO_WRITE_ENTROPY_MEMORY;
}

// RGB and RGB-plus get an Adobe segment with no transform, YCbCr-plus gets transform 2, and any
// other colour gets a JFIF segment.
int32_t WriteApplicationSegment(CodecState &state) {
    switch (state.JpegColour) {
    case COLOUR_RGB:
    case COLOUR_RGB_PLUS:
        return WriteAdobeSegment(state, kAdobeTransformNone);
    case COLOUR_YCBCR_PLUS:
        return WriteAdobeSegment(state, kAdobeTransformYcck);
    default:
        return WriteJfifSegment(state);
    }
}

int32_t WriteSegments(CodecState &state) {
    if (const int32_t result = WriteSoi(state); result != CODEC_SUCCESS) {
        return result;
    }
    // Entropy-only modes stop after SOI and leave the tables to PrepareEarlierTables. No
    // application segment, comment or tables are written.
    if (EntropyOnly(state.IoMode)) {
        return PrepareEarlierTables(state);
    }
    if (const int32_t result = WriteApplicationSegment(state); result != CODEC_SUCCESS) {
        return result;
    }
    if (const int32_t result = WriteComment(state); result != CODEC_SUCCESS) {
        return result;
    }
    return WriteTables(state);
}

} // namespace

// Opens the output, then writes the segments; the first failing step's code is returned.
int32_t WriteHeader(CodecState &state) {
    DispatchTable &dispatch = *state.Stream.Dispatch;
    if (const int32_t result = dispatch.OpenOutput(state); result != CODEC_SUCCESS) {
        return result;
    }
    if (const int32_t result = WriteSegments(state); result != CODEC_SUCCESS) {
        return result;
    }
    // DctMethod 1 selects method B for both the DCT and the quantiser slots; any other value
    // selects A.
    const bool methodB = state.DctMethod == 1;
    dispatch.ActiveForwardDct = methodB ? dispatch.ForwardDctB : dispatch.ForwardDctA;
    dispatch.ActiveQuantize = methodB ? dispatch.QuantizeB : dispatch.QuantizeA;
    // Tables-only output is closed with EOI here, since no scan follows.
    if (TablesOnly(state.IoMode)) {
        if (const int32_t result = WriteEoi(state); result != CODEC_SUCCESS) {
            return result;
        }
    }
    // Only file mode flushes here; memory output returns at once.
    return state.Stream.FileMode != 0 ? FlushOutput(state) : CODEC_SUCCESS;
}

} // namespace rastrum::encoder
