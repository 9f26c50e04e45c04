// CodecWrite: one write in the given I/O mode.  The encoder does the writing; this is the course
// around it: the checks, the caller's fields, the output file, the report of what was written,
// and the continuation of a write that stopped early at the caller's request.
#include "call_guard.h"
#include "encoder.h"
#include "file_stream.h"
#include "marker_reader.h"
#include "parameter_check.h"
#include "record_copy.h"
#include "roi_pixels.h"

namespace rastrum {

namespace {

// A read that stopped early leaves its scan and its open file in the record; a fresh write
// starts without them.
void AbandonRead(CodecState &state) {
    ReleaseScan(state.Scan);
    state.Scan = nullptr;
    if (state.Stream.FileHandle >= 0) {
        CloseFile(state.Stream.FileHandle);
        state.Stream.FileHandle = -1;
    }
}

// Everything before the first byte of a fresh write: the caller's fields, the checks, the
// set-up and the output file (created only once the write is known to be possible).
CodecError StartWrite(CodecProperties &record, int32_t mode) {
    CodecState &state = record.CodecState;
    AbandonRead(state);
    if (record.UseInnerRecord == 0) {
        if (const CodecError copied = CopyOuterFields(record); copied != CODEC_SUCCESS) {
            return copied;
        }
        // Packed 4:2:2 YCbCr pixels are coded with the same sampling.
        if (state.PixelSubsampling == 2 && state.PixelColour == COLOUR_YCBCR &&
            state.JpegColour == COLOUR_YCBCR) {
            state.JpegSubsampling = SUBSAMPLING_422;
        }
    }
    if (const CodecError checked = encoder::CheckWriteSettings(state, mode);
        checked != CODEC_SUCCESS) {
        return checked;
    }
    encoder::EncoderSetUp(record);
    if (const CodecError checked = encoder::CheckTableSettings(state); checked != CODEC_SUCCESS) {
        return checked;
    }
    if (mode % 2 == 0) {
        const char *path = record.UseInnerRecord != 0 ? state.JpegFileName : record.JpegFileName;
        state.Stream.FileHandle = CreateFileForWriting(path);
        if (state.Stream.FileHandle < 0) {
            return CODEC_INVALID_FILE_NAME;
        }
    }
    return CODEC_SUCCESS;
}

// A write that stopped early continues with the values, the stream and the file it started
// with, whatever the mode of the call that continues it.
CodecError ContinueWrite(CodecProperties &record, int32_t mode) {
    if (const CodecError checked = encoder::CheckWriteSettings(record.CodecState, mode);
        checked != CODEC_SUCCESS) {
        return checked;
    }
    encoder::EncoderSetUp(record);
    return CODEC_SUCCESS;
}

CodecError WriteRecord(CodecProperties &record, int32_t mode) {
    CodecState &state = record.CodecState;
    state.IoMode = mode;
    if (record.UseInnerRecord == 0) {
        const CodecError checked = CheckParameters(record, mode, true);
        if (checked != CODEC_SUCCESS) {
            return checked;
        }
    }
    const bool continuing = state.Scan != nullptr && state.WriteInProgress != 0;
    const CodecError ready = continuing ? ContinueWrite(record, mode) : StartWrite(record, mode);
    const CodecError result = ready == CODEC_SUCCESS ? encoder::EncodeImage(state) : ready;
    encoder::ForgetDefaultTables(state);
    if (result < 0) {
        return result;
    }
    record.JpegBufferSize = state.JpegBufferSize;
    if (result == CODEC_INTERRUPT_SUCCESS || result == CODEC_ROI_SUCCESS) {
        RoiToPixels(state);
        return result;
    }
    if (state.Stream.FileHandle >= 0) {
        const bool closed = CloseFile(state.Stream.FileHandle);
        state.Stream.FileHandle = -1;
        if (!closed) {
            return CODEC_ERROR_CLOSE_FILE;
        }
    }
    return result;
}

} // namespace

} // namespace rastrum

extern "C" RASTRUM_API CodecError CodecWrite(CodecProperties *record, int32_t mode) {
    if (record == nullptr || record->CodecState.Stream.Dispatch == nullptr) {
        return CODEC_INVALID_PROPERTIES;
    }
    const CodecError result =
        rastrum::GuardedCall([record, mode] { return rastrum::WriteRecord(*record, mode); });
    return rastrum::FinishCall(record->CodecState, result);
}
