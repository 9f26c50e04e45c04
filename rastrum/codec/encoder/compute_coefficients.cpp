// The coefficient store of a progressive write: every MCU taken in, transformed and quantised
// once, before the scans walk the store.
#include <cstring>

#include "dispatch_table.h"
#include "encoder.h"
#include "frame_buffers.h"
#include "mcu_transform.h"
#include "progressive.h"

namespace rastrum::encoder {

// Fills the coefficient store in raster order of MCUs, each MCU's values right after the previous
// one's. Before anything is stored, it returns CODEC_NO_QUANT_TABLE if a component's selector is
// outside 0..3 or names no table.
int32_t ComputeCoefficients(CodecState &state) {
    const int16_t *quant[4] = {};
    int32_t blockCounts[4] = {};
    for (int32_t c = 0; c < state.ComponentCount; ++c) {
        // Blocks this component has in one MCU, e.g. 2 x 2 sampling gives 4.
        blockCounts[c] = state.Components[c].HSampling * state.Components[c].VSampling;
        const int32_t selector = state.Components[c].QuantSelector;
        const QuantTable *table =
            selector >= 0 && selector < 4 ? state.QuantTableOfId[selector] : nullptr;
        if (table == nullptr) {
            return CODEC_NO_QUANT_TABLE;
        }
        quant[c] = table->Entries;
    }
    DispatchTable &dispatch = *state.Stream.Dispatch;
    const int32_t blocksPerMcu = FrameBlocksPerMcu(state);
    const size_t mcuValues = static_cast<size_t>(blocksPerMcu) * 64;
    int16_t *stored = state.CoefficientStore;
    for (int32_t row = 0; row < state.McusPerColumn; ++row) {
        // The store pointer moves by one MCU per column, e.g. 6 blocks per MCU moves it 384
        // values.
        for (int32_t column = 0; column < state.McusPerRow; ++column, stored += mcuValues) {
            // Raw planes, when present, are used instead of the pixel input path.
            if (state.RawPlanes != nullptr) {
                CopyMcuFromPlanes(state, column, row);
            } else {
                dispatch.McuInput(state, column, row);
            }
            // The transform is given the stored copy, not the work area.
            std::memcpy(stored, state.WorkArea, mcuValues * sizeof(int16_t));
            TransformMcu(dispatch, stored, state.ComponentCount, blockCounts, quant);
        }
    }
    return CODEC_SUCCESS;
}

} // namespace rastrum::encoder
