// Forward DCT and quantisation of one MCU.  The AVX2 method-B routines transform two blocks in
// one pass (the row pass fills 256-bit registers only with two blocks) and quantise each row as
// it leaves the column pass; the results are those of ActiveForwardDct and ActiveQuantize.
#include "mcu_transform.h"

#include "forward_dct.h"

namespace rastrum::encoder {

namespace {

bool FusedAvx2(const DispatchTable &dispatch) {
    return dispatch.ActiveForwardDct == ForwardDctBAvx2 && dispatch.ActiveQuantize == QuantizeAvx2;
}

} // namespace

void TransformMcu(const DispatchTable &dispatch, int16_t *blocks, int32_t components,
                  const int32_t *blockCounts, const int16_t *const *tables) {
    int16_t *block = blocks;
    if (!FusedAvx2(dispatch)) {
        for (int32_t c = 0; c < components; ++c) {
            for (int32_t b = 0; b < blockCounts[c]; ++b, block += 64) {
                dispatch.ActiveForwardDct(block);
                dispatch.ActiveQuantize(block, tables[c]);
            }
        }
        return;
    }
    // A block waiting for a partner, possibly of the next component.
    int16_t *held = nullptr;
    const int16_t *heldTable = nullptr;
    for (int32_t c = 0; c < components; ++c) {
        for (int32_t b = 0; b < blockCounts[c]; ++b, block += 64) {
            if (held == nullptr) {
                held = block;
                heldTable = tables[c];
            } else {
                ForwardDctQuantizeBPairAvx2(held, heldTable, block, tables[c]);
                held = nullptr;
            }
        }
    }
    if (held != nullptr) {
        ForwardDctQuantizeBAvx2(held, heldTable);
    }
}

} // namespace rastrum::encoder
