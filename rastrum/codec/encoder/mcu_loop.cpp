// The sequential MCU loop: input, forward DCT, quantisation and Huffman coding of every MCU in
// raster order from the scan's resume position, restart markers, and the stop the caller can
// ask for after any MCU.  Everything it needs is looked up once before the first MCU; nothing
// is allocated in the loop.
#include "dispatch_table.h"
#include "encoder.h"
#include "marker_writer.h"

namespace rastrum::encoder {

namespace {

// What one scan component needs for its blocks.
struct ComponentCoding {
    int32_t Blocks = 0;
    const HuffmanTable *Dc = nullptr;
    const HuffmanTable *Ac = nullptr;
    const int16_t *Quant = nullptr;
};

int32_t LookUpTables(const CodecState &state, const ScanHeader &scan, ComponentCoding coding[4]) {
    for (int32_t c = 0; c < scan.ScanComponentCount; ++c) {
        const FrameComponent &component = state.Components[scan.Components[c].FrameIndex];
        const uint8_t dcId = state.DcTableOfComponent[c];
        const uint8_t acId = state.AcTableOfComponent[c];
        coding[c].Blocks = component.HSampling * component.VSampling;
        coding[c].Dc = dcId < 4 ? state.DcTableOfId[dcId] : nullptr;
        coding[c].Ac = acId < 4 ? state.AcTableOfId[acId] : nullptr;
        if (coding[c].Dc == nullptr || coding[c].Ac == nullptr) {
            return CODEC_NO_HUFFMAN_TABLE;
        }
        const int32_t selector = component.QuantSelector;
        const QuantTable *quant =
            selector >= 0 && selector < 4 ? state.QuantTableOfId[selector] : nullptr;
        if (quant == nullptr) {
            return CODEC_NO_QUANT_TABLE;
        }
        coding[c].Quant = quant->Entries;
    }
    return CODEC_SUCCESS;
}

// Codes the MCU now in the work area.
int32_t CodeMcu(CodecState &state, ScanHeader &scan, const ComponentCoding coding[4],
                int32_t blocks, bool transform) {
    DispatchTable &dispatch = *state.Stream.Dispatch;
    int16_t *block = state.WorkArea;
    if (transform) {
        for (int32_t b = 0; b < blocks; ++b) {
            dispatch.ActiveForwardDct(block + 64 * b);
        }
    }
    for (int32_t c = 0; c < scan.ScanComponentCount; ++c) {
        for (int32_t b = 0; b < coding[c].Blocks; ++b, block += 64) {
            if (transform) {
                dispatch.ActiveQuantize(block, coding[c].Quant);
            }
            if (const int32_t result = dispatch.EncodeBlock(
                    state.Stream, block, &scan.DcPredictor[c], *coding[c].Dc, *coding[c].Ac);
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
    ComponentCoding coding[4];
    if (const int32_t result = LookUpTables(state, scan, coding); result != CODEC_SUCCESS) {
        return result;
    }
    int32_t blocks = 0;
    for (int32_t c = 0; c < scan.ScanComponentCount; ++c) {
        blocks += coding[c].Blocks;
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
            if (const int32_t result = CodeMcu(state, scan, coding, blocks, transform);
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
