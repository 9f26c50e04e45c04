// The image part of a progressive write: the coefficient store filled once, then each scan of
// the script counted, given its own optimal Huffman tables (written just before its SOS) and
// coded.
#include <cstdlib>
#include <cstring>

#include "dispatch_table.h"
#include "encoder.h"
#include "frame_buffers.h"
#include "huffman_encoder.h"
#include "marker_writer.h"
#include "mcu_input.h"
#include "output_stream.h"
#include "progressive.h"

namespace rastrum::encoder {

namespace {

// A store of an earlier write (or read) on this record has another size: it is released first.
int32_t AllocateStore(CodecState &state) {
    std::free(state.CoefficientStore);
    state.CoefficientStore = nullptr;
    return AllocateCoefficientStore(state);
}

int32_t FillStore(CodecState &state) {
    if (state.RawPlanes != nullptr && state.RawPlanes->Control == 0) {
        // The planes hold quantised coefficients: copied as they are.
        const size_t mcuValues = static_cast<size_t>(FrameBlocksPerMcu(state)) * 64;
        int16_t *stored = state.CoefficientStore;
        for (int32_t row = 0; row < state.McusPerColumn; ++row) {
            for (int32_t column = 0; column < state.McusPerRow; ++column, stored += mcuValues) {
                CopyMcuFromPlanes(state, column, row);
                std::memcpy(stored, state.WorkArea, mcuValues * sizeof(int16_t));
            }
        }
        return CODEC_SUCCESS;
    }
    return ComputeCoefficients(state);
}

int32_t StartImage(CodecState &state) {
    if (const int32_t result = WriteProgressiveFrameHeader(state); result != CODEC_SUCCESS) {
        return result;
    }
    if (state.RestartInterval != 0) {
        if (const int32_t result = WriteRestartInterval(state); result != CODEC_SUCCESS) {
            return result;
        }
    }
    if (state.RawPlanes == nullptr) {
        if (const int32_t result = ChooseMcuInput(state); result != CODEC_SUCCESS) {
            return result;
        }
    }
    return FillStore(state);
}

// Table ids name one of four statistics arrays and table records.
bool TableIdsFit(const CodecState &state) {
    for (int32_t c = 0; c < state.ComponentCount; ++c) {
        if (state.DcTableOfComponent[c] > 3 || state.AcTableOfComponent[c] > 3) {
            return false;
        }
    }
    return true;
}

// Builds the optimal table of one id from its counts, installs its encode table and writes
// its DHT segment.
int32_t InstallTable(CodecState &state, const SymbolCounts &counts, uint8_t tableClass,
                     uint8_t id) {
    uint8_t bits[16];
    uint8_t values[256];
    BuildOptimalTable(counts.Counts[id], bits, values);
    HuffmanTable &table = tableClass == 0 ? state.DcHuffmanTables[id] : state.AcHuffmanTables[id];
    if (const int32_t result = BuildEncodeTable(bits, values, table); result != CODEC_SUCCESS) {
        return result;
    }
    (tableClass == 0 ? state.DcTableOfId : state.AcTableOfId)[id] = &table;
    return WriteHuffmanTable(state, bits, values, tableClass, id);
}

// The tables a scan needs: for a first DC scan every DC id its components use (in id order),
// for an AC scan its component's AC id; a DC refinement needs none.
int32_t InstallScanTables(CodecState &state, const ScanHeader &scan, const SymbolCounts &counts) {
    if (scan.SpectralStart != 0) {
        return InstallTable(state, counts, 1,
                            state.AcTableOfComponent[scan.Components[0].FrameIndex]);
    }
    if (scan.ApproxHigh != 0) {
        return CODEC_SUCCESS;
    }
    for (uint8_t id = 0; id < 4; ++id) {
        bool used = false;
        for (int32_t i = 0; i < scan.ScanComponentCount; ++i) {
            used = used || state.DcTableOfComponent[scan.Components[i].FrameIndex] == id;
        }
        if (used) {
            if (const int32_t result = InstallTable(state, counts, 0, id);
                result != CODEC_SUCCESS) {
                return result;
            }
        }
    }
    return CODEC_SUCCESS;
}

int32_t WriteScan(CodecState &state, const ScanHeader &scan) {
    SymbolCounts counts{};
    const bool dcRefinement = scan.SpectralStart == 0 && scan.ApproxHigh != 0;
    if (!dcRefinement) {
        if (const int32_t result = GatherScanStatistics(state, scan, counts);
            result != CODEC_SUCCESS) {
            return result;
        }
    }
    if (const int32_t result = InstallScanTables(state, scan, counts); result != CODEC_SUCCESS) {
        return result;
    }
    if (const int32_t result = WriteProgressiveScanHeader(state, scan, state.DcTableOfComponent,
                                                          state.AcTableOfComponent);
        result != CODEC_SUCCESS) {
        return result;
    }
    return EncodeProgressiveScan(state, scan);
}

} // namespace

int32_t EncodeProgressive(CodecState &state) {
    if (const int32_t result = AllocateStore(state); result != CODEC_SUCCESS) {
        return result;
    }
    ScanScript script;
    if (const int32_t result = BuildScanScript(state, script); result != CODEC_SUCCESS) {
        return result;
    }
    if (!TableIdsFit(state)) {
        return CODEC_NO_HUFFMAN_TABLE;
    }
    if (const int32_t result = StartImage(state); result != CODEC_SUCCESS) {
        return result;
    }
    for (int32_t s = 0; s < script.Count; ++s) {
        if (const int32_t result = WriteScan(state, script.Scans[s]); result != CODEC_SUCCESS) {
            return result;
        }
    }
    if (const int32_t result = WriteEoi(state); result != CODEC_SUCCESS) {
        return result;
    }
    return FlushOutput(state);
}

} // namespace rastrum::encoder
