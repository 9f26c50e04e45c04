// MCU input from the caller's raw planes of 16-bit values, one plane per component.
#include <cstddef>
#include <cstring>

#include "encoder.h"

namespace rastrum::encoder {

// Copies one MCU's blocks into WorkArea, component after component, each component's VSampling
// rows of HSampling 8x8 blocks. Each plane row is McusPerRow * HSampling * 8 values wide, so the
// planes must cover whole MCUs; with HSampling 2 and McusPerRow 10, the stride is 160.
void CopyMcuFromPlanes(CodecState &state, int32_t column, int32_t row) {
    const RawPlanes &planes = *state.RawPlanes;
    int16_t *block = state.WorkArea;
    int16_t *const first = block;
    for (int32_t c = 0; c < state.ComponentCount; ++c) {
        const FrameComponent &component = state.Components[c];
        const size_t stride = static_cast<size_t>(state.McusPerRow) * component.HSampling * 8;
        for (int32_t v = 0; v < component.VSampling; ++v) {
            for (int32_t h = 0; h < component.HSampling; ++h) {
                const size_t x = static_cast<size_t>(column * component.HSampling + h) * 8;
                const size_t y = static_cast<size_t>(row * component.VSampling + v) * 8;
                const int16_t *source = planes.Plane[c] + y * stride + x;
                for (int r = 0; r < 8; ++r) {
                    std::memcpy(block + 8 * r, source + r * stride, 8 * sizeof(int16_t));
                }
                block += 64;
            }
        }
    }
    // The subtraction is done in unsigned 16-bit arithmetic and wraps, over exactly the blocks
    // just copied (from first up to block).
    if (planes.Control != 0) {
        for (int16_t *value = first; value != block; ++value) {
            *value = static_cast<int16_t>(static_cast<uint16_t>(*value) - 128u);
        }
    }
}

} // namespace rastrum::encoder
