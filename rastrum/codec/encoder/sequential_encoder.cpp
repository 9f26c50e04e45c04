// The image part of a sequential (baseline) stream: frame and scan headers, the MCU loop, and
// the scan kept in the record when the caller asks the write to stop early.
#include <cstdlib>

#include "encoder.h"
#include "marker_reader.h"
#include "marker_writer.h"
#include "mcu_input.h"
#include "output_stream.h"

namespace rastrum::encoder {

namespace {

// One scan over every component, all its words zero but the component count and band.
ScanHeader *NewScan(const CodecState &state) {
    // calloc zeroes both records, so Ah, Al and SpectralStart are 0. If either allocation fails,
    // both are freed, and freeing a null pointer does nothing.
    auto *scan = static_cast<ScanHeader *>(std::calloc(1, sizeof(ScanHeader)));
    auto *components = static_cast<ScanComponent *>(
        std::calloc(static_cast<size_t>(state.JpegChannels), sizeof(ScanComponent)));
    if (scan == nullptr || components == nullptr) {
        std::free(scan);
        std::free(components);
        return nullptr;
    }
    scan->ScanComponentCount = state.JpegChannels;
    scan->SpectralEnd = 63;
    for (int32_t c = 0; c < state.JpegChannels; ++c) {
        components[c].FrameIndex = c;
        components[c].HSampling = state.Components[c].HSampling;
        components[c].VSampling = state.Components[c].VSampling;
    }
    scan->Components = components;
    return scan;
}

// Headers go out in order: frame, restart interval only when RestartInterval is nonzero, then the
// scan header. A flush follows, and MCU input is chosen only when no raw planes are given.
int32_t StartScan(CodecState &state) {
    if (const int32_t result = WriteFrameHeader(state); result != CODEC_SUCCESS) {
        return result;
    }
    if (state.RestartInterval != 0) {
        if (const int32_t result = WriteRestartInterval(state); result != CODEC_SUCCESS) {
            return result;
        }
    }
    if (const int32_t result = WriteScanHeader(state, state.JpegChannels, state.DcTableOfComponent,
                                               state.AcTableOfComponent);
        result != CODEC_SUCCESS) {
        return result;
    }
    if (const int32_t result = FlushOutput(state); result != CODEC_SUCCESS) {
        return result;
    }
    return state.RawPlanes == nullptr ? ChooseMcuInput(state) : CODEC_SUCCESS;
}

// Clearing Scan and WriteInProgress makes the next EncodeSequential call start a new scan.
void DropScan(CodecState &state, ScanHeader *scan) {
    ReleaseScan(scan);
    state.Scan = nullptr;
    state.WriteInProgress = 0;
}

} // namespace

int32_t EncodeSequential(CodecState &state) {
    // A scan kept in state means an earlier call stopped early. It resumes here without rewriting
    // the headers.
    ScanHeader *scan = state.Scan;
    if (scan == nullptr) {
        scan = NewScan(state);
        if (scan == nullptr) {
            return CODEC_MEMORY_ERROR;
        }
        // The new scan was never stored in state, so it is released here.
        if (const int32_t result = StartScan(state); result != CODEC_SUCCESS) {
            ReleaseScan(scan);
            return result;
        }
    }
    const int32_t result = state.RestartInterval != 0 ? EncodeMcusWithRestarts(state, *scan)
                                                      : EncodeMcus(state, *scan);
    // On an interrupt or ROI stop, the scan stays in state for the next call, the request is
    // cleared, and the stop code is returned.
    if (result == CODEC_INTERRUPT_SUCCESS || result == CODEC_ROI_SUCCESS) {
        state.InterruptRequest = 0;
        state.Scan = scan;
        state.WriteInProgress = 1;
        return result;
    }
    // Every other result, errors included, releases the scan. EOI and the final flush follow only
    // on success.
    DropScan(state, scan);
    if (result != CODEC_SUCCESS) {
        return result;
    }
    if (const int32_t written = WriteEoi(state); written != CODEC_SUCCESS) {
        return written;
    }
    return FlushOutput(state);
}

} // namespace rastrum::encoder
