// Decoding and skipping of one sequential MCU.
#include "sequential_mcu.h"

#include <algorithm>

#include "dispatch_table.h"
#include "entropy_decoder.h"
#include "raw_planes.h"

namespace rastrum {

// Lists the MCU's blocks in scan order: for each component, V rows of H blocks, each pointing at
// its component's tables, quantiser entries and DC predictor. For example, H = 2 and V = 2 give
// four entries at (ColumnInMcu, RowInMcu) (0,0), (1,0), (0,1), (1,1).
void PlanSequentialMcu(const CodecState &state, ScanHeader &scan, const ScanGeometry &geometry,
                       SequentialMcuPlan &plan) {
    plan.Raw = RawCoefficientOutput(state);
    plan.Count = 0;
    // The wide block decoder reaches its look-ups through the plan: the slot's arguments have
    // no place for them.  They are built once per scan, for each AC table the scan uses.
    const DispatchTable *table = state.Stream.Dispatch;
    // The wide path needs both the wide block decoder in the dispatch table and a component count
    // that fits the kMaxScanComponents look-up slots.
    const bool wide = table != nullptr && table->DecodeBlock == DecodeBlockWide &&
                      scan.ScanComponentCount <= kMaxScanComponents;
    // This frees any look-ups of an earlier scan. A null pointer tells DecodeSequentialMcu to call
    // the block decoder for each block.
    plan.WideAcTables.reset(wide ? new WideAcTable[kMaxScanComponents] : nullptr);
    const HuffmanTable *built[kMaxScanComponents] = {};
    int32_t builtCount = 0;
    const bool single = geometry.Blocks == 1 && scan.ScanComponentCount == 1;
    for (int32_t c = 0; c < scan.ScanComponentCount; ++c) {
        const ScanComponent &component = scan.Components[c];
        const WideAcTable *wideAc = nullptr;
        if (wide) {
            const auto found = std::find(built, built + builtCount, component.AcTable);
            if (found == built + builtCount) {
                BuildWideAcTable(*component.AcTable, plan.WideAcTables[builtCount]);
                built[builtCount++] = component.AcTable;
            }
            wideAc = &plan.WideAcTables[found - built];
        }
        // A scan of one component and one block per MCU takes a single block whatever the
        // component's sampling factors are.
        const int32_t h = single ? 1 : component.HSampling;
        const int32_t v = single ? 1 : component.VSampling;
        for (int32_t i = 0; i < v; ++i) {
            for (int32_t k = 0; k < h; ++k) {
                SequentialBlockPlan &block = plan.Blocks[plan.Count++];
                block.Dc = component.DcTable;
                block.Ac = component.AcTable;
                block.WideAc = wideAc;
                // All blocks of a component update the same predictor, so their order in Blocks
                // must follow the stream.
                block.Predictor = &scan.DcPredictor[c];
                block.Quant = component.QuantTable->Entries;
                block.FrameIndex = component.FrameIndex;
                block.BlocksPerRow = h;
                block.BlockRows = v;
                block.ColumnInMcu = k;
                block.RowInMcu = i;
            }
        }
    }
}

int32_t DecodeSequentialMcu(CodecState &state, const SequentialMcuPlan &plan, int32_t column,
                            int32_t row) {
    const DispatchTable &table = *state.Stream.Dispatch;
    const BlockDecoder decodeBlock = table.DecodeBlock;
    const BlockQuantiser dequantize = table.ActiveDequantize;
    // The wide decoder runs over the whole MCU first.  If a block fails, the blocks before it
    // are still dequantised or copied below, and the loop then stops at it with its result.
    int32_t decoded = plan.Count;
    int32_t wideResult = 0;
    if (plan.WideAcTables != nullptr) {
        wideResult = DecodeMcuWideTable(state.Stream, plan, state.WorkArea, decoded);
    }
    int16_t *block = state.WorkArea;
    for (int32_t b = 0; b < plan.Count; ++b, block += kBlockSize) {
        const SequentialBlockPlan &entry = plan.Blocks[b];
        // Suppose Count is 6 and the wide decode fails at block 3. Then decoded is 3, blocks 0 to
        // 2 get 0 and are still stored, and block 3 returns wideResult.
        const int32_t result =
            plan.WideAcTables != nullptr
                ? (b < decoded ? 0 : wideResult)
                : decodeBlock(state.Stream, *entry.Dc, *entry.Ac, entry.Predictor, block);
        if (result < 0) {
            return result;
        }
        // Raw output places the block by block coordinates. For example, H = 2, column 3 and k = 1
        // give block column 7.
        if (plan.Raw) {
            CopyBlockToPlane(state, entry.FrameIndex,
                             column * entry.BlocksPerRow + entry.ColumnInMcu,
                             row * entry.BlockRows + entry.RowInMcu, block);
        } else {
            dequantize(block, entry.Quant);
        }
    }
    return 0;
}

// Each block is walked with the same scratch block, which keeps the stream position and the DC
// predictors in step. The loop stops at the first negative result.
int32_t SkipSequentialMcu(CodecState &state, const SequentialMcuPlan &plan) {
    const BlockDecoder skipBlock = state.Stream.Dispatch->SkipBlock;
    for (int32_t b = 0; b < plan.Count; ++b) {
        const SequentialBlockPlan &entry = plan.Blocks[b];
        const int32_t result =
            skipBlock(state.Stream, *entry.Dc, *entry.Ac, entry.Predictor, state.WorkArea);
        if (result < 0) {
            return result;
        }
    }
    return 0;
}

} // namespace rastrum
