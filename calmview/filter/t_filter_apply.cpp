// TFilter::Apply: the driver of a filter run.
#include <cstring>

#include "progress_text.h"
#include "remove_flicker_row.h"
#include "t_filter.h"

namespace calmview {

bool TFilter::Apply(int32_t kind, uint16_t threshold, uint16_t flickL, double domination,
                    bool showOnly) {
    if (CurrentPixels == nullptr || ApplyRunning) {
        return false;
    }
    const size_t rowLength = size_t(Width) * size_t(Channels);
    const size_t bytes = rowLength * size_t(Height);
    // Allocated before the buffers rotate, so that without memory the picture stays as it was.
    PixelBuffer result = AllocatePixels(bytes);
    if (!result) {
        return false;
    }
    if (CurrentPixels == ResultPixels.get()) {
        PreviousPixels = std::move(ResultPixels);
    }
    ResultPixels = std::move(result);
    const uint8_t *input = PreviousPixels.get();
    CurrentPixels = PreviousPixels.get();

    // Every kind starts from a copy of the input: flicker removal then works in place, and the
    // other kinds, which have no per-row work, give the input unchanged.
    std::memcpy(ResultPixels.get(), input, bytes);

    ApplyRunning = true;
    for (int i = 1; i <= Height - 2; ++i) {
        ReportProgress(ProgressPanel, i, Height);
        if (kind == kFlickerFilterKind) {
            RemoveFlickerRow(size_t(Width), Channels, threshold, flickL, domination, showOnly,
                             ResultPixels.get() + size_t(i) * rowLength);
        }
        if (Events != nullptr) {
            Events->ProcessPendingEvents();
        }
    }
    ApplyRunning = false;

    CurrentPixels = ResultPixels.get();
    ShowCurrent();
    return true;
}

} // namespace calmview
