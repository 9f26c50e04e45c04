// TFilter::Apply: the driver of a filter run.
#include <cstring>
#include <new>
#include <optional>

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
    // The interpolation reads the input, which stays as it is, and writes into the result.
    std::optional<CombInterpolation> interpolation;
    if (kind == kInterpolationFilterKind) {
        try {
            interpolation.emplace(CurrentPixels, result.get(), size_t(Width), Height, Channels,
                                  threshold, KeptField, showOnly);
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    if (CurrentPixels == ResultPixels.get()) {
        PreviousPixels = std::move(ResultPixels);
    }
    ResultPixels = std::move(result);
    const uint8_t *input = PreviousPixels.get();
    CurrentPixels = PreviousPixels.get();

    // Every kind starts from a copy of the input: flicker removal then works in place, the
    // interpolation replaces some pixels, and the other kinds give the input unchanged.
    std::memcpy(ResultPixels.get(), input, bytes);

    ApplyRunning = true;
    for (int i = 1; i <= Height - 2; ++i) {
        ReportProgress(ProgressPanel, i, Height);
        if (kind == kFlickerFilterKind) {
            RemoveFlickerRow(size_t(Width), Channels, threshold, flickL, domination, showOnly,
                             ResultPixels.get() + size_t(i) * rowLength);
        } else if (interpolation) {
            interpolation->Row(i);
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
