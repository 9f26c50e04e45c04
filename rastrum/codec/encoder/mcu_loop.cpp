// The sequential MCU loop: input, forward DCT, quantisation and Huffman coding of every MCU in
// raster order from the scan's resume position, restart markers, and the stop the caller can
// ask for after any MCU.  Everything it needs is looked up once before the first MCU; nothing
// is allocated in the loop.
#include "dispatch_table.h"
#include "encoder.h"
#include "marker_writer.h"
#include "mcu_transform.h"

namespace rastrum::encoder {

namespace {

// What the scan's components need for their blocks, component by component.
struct ScanCoding {
    int32_t Blocks[4] = {};
    const HuffmanTable *Dc[4] = {};
    const HuffmanTable *Ac[4] = {};
    const int16_t *Quant[4] = {};
};

int32_t LookUpTables(const CodecState &state, const ScanHeader &scan, ScanCoding &coding) {
    for (int32_t c = 0; c < scan.ScanComponentCount; ++c) {
        const FrameComponent &component = state.Components[scan.Components[c].FrameIndex];
        const uint8_t dcId = state.DcTableOfComponent[c];
        const uint8_t acId = state.AcTableOfComponent[c];
        coding.Blocks[c] = component.HSampling * component.VSampling;
        coding.Dc[c] = dcId < 4 ? state.DcTableOfId[dcId] : nullptr;
        coding.Ac[c] = acId < 4 ? state.AcTableOfId[acId] : nullptr;
        if (coding.Dc[c] == nullptr || coding.Ac[c] == nullptr) {
            return CODEC_NO_HUFFMAN_TABLE;
        }
        const int32_t selector = component.QuantSelector;
        const QuantTable *quant =
            selector >= 0 && selector < 4 ? state.QuantTableOfId[selector] : nullptr;
        if (quant == nullptr) {
            return CODEC_NO_QUANT_TABLE;
        }
        coding.Quant[c] = quant->Entries;
    }
    return CODEC_SUCCESS;
}

// Codes the MCU now in the work area.
int32_t CodeMcu(CodecState &state, ScanHeader &scan, const ScanCoding &coding, bool transform) {
    DispatchTable &dispatch = *state.Stream.Dispatch;
    int16_t *block = state.WorkArea;
    if (transform) {
        TransformMcu(dispatch, block, scan.ScanComponentCount, coding.Blocks, coding.Quant);
    }
    for (int32_t c = 0; c < scan.ScanComponentCount; ++c) {
        for (int32_t b = 0; b < coding.Blocks[c]; ++b, block += 64) {
            if (const int32_t result = dispatch.EncodeBlock(
                    state.Stream, block, &scan.DcPredictor[c], *coding.Dc[c], *coding.Ac[c]);
                result != CODEC_SUCCESS) {
                return result;
            }
        }
    }
    return CODEC_SUCCESS;
}

// After every MCU of a scan with restart intervals: the marker that ends each interval, RST0 to
// RST7 in turn, and fresh DC predictors.
int32_t CountRestart(CodecState &state, ScanHeader &scan) {
    const auto interval = static_cast<uint32_t>(state.RestartInterval);
    auto counter = static_cast<uint32_t>(scan.ScanRestartInterval) + 1u;
    if (counter % interval == 0) {
        const auto n = static_cast<int32_t>((counter / interval - 1u) % 8u);
        if (n == 7) {
            counter = 0;
        }
        scan.ScanRestartInterval = static_cast<int32_t>(counter);
        for (int32_t &predictor : scan.DcPredictor) {
            predictor = 0;
        }
        return WriteRestartMarker(state, n);
    }
    scan.ScanRestartInterval = static_cast<int32_t>(counter);
    return CODEC_SUCCESS;
}

int32_t RunLoop(CodecState &state, ScanHeader &scan, bool restarts) {
    ScanCoding coding;
    if (const int32_t result = LookUpTables(state, scan, coding); result != CODEC_SUCCESS) {
        return result;
    }
    DispatchTable &dispatch = *state.Stream.Dispatch;
    // Planes of quantised coefficients (a zero flag word) go to the coder unchanged.
    const bool transform = state.RawPlanes == nullptr || state.RawPlanes->Control != 0;
    for (int32_t row = scan.ResumeRow; row < state.McusPerColumn; ++row) {
        const int32_t firstColumn = row == scan.ResumeRow ? scan.ResumeColumn : 0;
        for (int32_t column = firstColumn; column < state.McusPerRow; ++column) {
            if (state.RawPlanes != nullptr) {
                CopyMcuFromPlanes(state, column, row);
            } else {
                dispatch.McuInput(state, column, row);
            }
            if (const int32_t result = CodeMcu(state, scan, coding, transform);
                result != CODEC_SUCCESS) {
                return result;
            }
            if (restarts) {
                if (const int32_t result = CountRestart(state, scan); result != CODEC_SUCCESS) {
                    return result;
                }
            }
            if (state.InterruptRequest != 0) {
                state.Roi[2] = column;
                state.Roi[3] = row;
                const bool lastColumn = column + 1 == state.McusPerRow;
                scan.ResumeColumn = lastColumn ? 0 : column + 1;
                scan.ResumeRow = lastColumn ? row + 1 : row;
                return CODEC_INTERRUPT_SUCCESS;
            }
        }
    }
    scan.ResumeColumn = 0;
    scan.ResumeRow = state.McusPerColumn;
    return CODEC_SUCCESS;
}

int32_t EndLoop(CodecState &state, int32_t result) {
    state.Stream.Dispatch->EndCall();
    return result;
}

} // namespace

int32_t EncodeMcus(CodecState &state, ScanHeader &scan) {
    return EndLoop(state, RunLoop(state, scan, false));
}

int32_t EncodeMcusWithRestarts(CodecState &state, ScanHeader &scan) {
    return EndLoop(state, RunLoop(state, scan, true));
}

} // namespace rastrum::encoder
