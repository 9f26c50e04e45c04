// Turning the MCU position of a stopped call into pixels.
#include "roi_pixels.h"

#include <algorithm>
#include <cstdint>

namespace rastrum {

void RoiToPixels(CodecState &state) {
    const int64_t right = (int64_t{state.Roi[2]} * 8 + 8) * state.MaxHSampling;
    const int64_t bottom = (int64_t{state.Roi[3]} * 8 + 8) * state.MaxVSampling;
    state.Roi[2] = static_cast<int32_t>(std::min<int64_t>(right, state.JpegWidth));
    state.Roi[3] = static_cast<int32_t>(std::min<int64_t>(bottom, state.JpegHeight));
}

} // namespace rastrum
