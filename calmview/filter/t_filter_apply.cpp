// TFilter::Apply: the driver of a filter run.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "progress_text.h"
#include "remove_flicker_row.h"
#include "t_filter.h"

namespace calmview {

namespace {

// Asks for the cache lines of a row of the input and of the result, which is written.
void PrefetchRow(const uint8_t *input, uint8_t *output, size_t bytes) {
    for (size_t at = 0; at < bytes; at += 64) {
        __builtin_prefetch(input + at, 0, 3);
        __builtin_prefetch(output + at, 1, 3);
    }
}

} // namespace

bool TFilter::Apply(int32_t kind, uint16_t threshold, uint16_t flickL, double domination,
                    bool showOnly) {
    if (CurrentPixels == nullptr || ApplyRunning) {
        return false;
    }
    const size_t rowLength = size_t(Width) * size_t(Channels);
    const size_t bytes = rowLength * size_t(Height);
    // The buffer the rotation would release (the old result when the input is the undo side,
    // the old undo side when the input is the result) has the picture's size and takes the new
    // result; writing into memory that is already in use spares the system handing out fresh
    // pages on every run.  Only a first run allocates, before the buffers rotate, so that
    // without memory the picture stays as it was.
    PixelBuffer *const released = CurrentPixels == PreviousPixels.get() ? &ResultPixels
                                  : CurrentPixels == ResultPixels.get() ? &PreviousPixels
                                                                        : nullptr;
    const bool reused = released != nullptr && *released;
    PixelBuffer result;
    if (reused) {
        result = std::move(*released);
    } else {
        result = AllocatePixels(bytes);
        if (!result) {
            return false;
        }
    }
    // The interpolation reads the input, which stays as it is, and writes into the result.
    std::optional<CombInterpolation> interpolation;
    if (kind == kInterpolationFilterKind) {
        try {
            interpolation.emplace(CurrentPixels, result.get(), size_t(Width), Height, Channels,
                                  threshold, KeptField, showOnly);
        } catch (const std::bad_alloc &) {
            // A reused buffer goes back where it was taken from; the picture is unchanged.
            if (reused) {
                *released = std::move(result);
            }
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
    // Flicker removal in a reused buffer copies each row just before the row above it is
    // treated (which may change it), so that the copy is still in the cache when the treatment
    // reads it.  A fresh buffer is filled whole first: Redo during the run shows the result
    // being made, and that must never be memory nobody wrote.
    uint8_t *const output = ResultPixels.get();
    const bool flicker = kind == kFlickerFilterKind;
    const bool rowByRow = flicker && reused;
    std::memcpy(output, input, rowByRow ? rowLength * size_t(std::min(Height, 2)) : bytes);

    ApplyRunning = true;
    for (int i = 1; i <= Height - 2; ++i) {
        ReportProgress(ProgressPanel, i, Height);
        if (rowByRow) {
            const size_t below = size_t(i + 1) * rowLength;
            std::memcpy(output + below, input + below, rowLength);
            if (i + 2 < Height) {
                // The next row's copy finds both of its rows in the cache.
                PrefetchRow(input + below + rowLength, output + below + rowLength, rowLength);
            }
        }
        if (flicker) {
            RemoveFlickerRow(size_t(Width), Channels, threshold, flickL, domination, showOnly,
                             output + size_t(i) * rowLength);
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
