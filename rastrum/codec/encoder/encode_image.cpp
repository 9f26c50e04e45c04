// The course of a write after the set-up: a fresh write opens the stream and writes the header;
// the image modes then write the sequential or progressive image.
#include "encoder.h"
#include "record_layout.h"

namespace rastrum::encoder {

namespace {

bool TablesOnly(int32_t mode) {
    return mode == IO_WRITE_TABLES_FILE || mode == IO_WRITE_TABLES_MEMORY;
}

} // namespace

int32_t EncodeImage(CodecState &state) {
    CodecStream &stream = state.Stream;
    if (state.Scan == nullptr) {
        stream.StreamByteCount = 0;
        stream.PixelCursor = state.PixelBuffer != nullptr ? TopPixelRow(state) : nullptr;
        if (const int32_t result = WriteHeader(state); result != CODEC_SUCCESS) {
            return result;
        }
        if (TablesOnly(state.IoMode)) {
            state.JpegBufferSize = stream.StreamByteCount;
            return CODEC_SUCCESS;
        }
    }
    state.WorkArea = WorkAreaStart(state);
    const int32_t result =
        state.Progressive == 1 ? EncodeProgressive(state) : EncodeSequential(state);
    state.FramePending = 1;
    if (result == CODEC_SUCCESS || result == CODEC_INTERRUPT_SUCCESS) {
        state.JpegBufferSize = stream.StreamByteCount;
    }
    return result;
}

} // namespace rastrum::encoder
