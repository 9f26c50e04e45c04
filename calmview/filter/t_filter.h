// TFilter: the working image.  It holds the open picture in up to two pixel buffers (before
// and after the last filter run), loads it from JPEG or BMP files or from the view, saves it as
// JPEG or BMP, draws it into the view and runs the flicker filter on it.
//
// Buffers are GeneralBuffers: Height rows from top to bottom, Width x Channels bytes each, no
// padding, pixels blue, green, red.  States of the three buffer fields:
//   empty     all null
//   loaded    PreviousPixels = the picture, ResultPixels null, CurrentPixels = PreviousPixels
//   filtered  PreviousPixels = input of the last run, ResultPixels = its output, Current = Result
//   undone    as filtered, but CurrentPixels = PreviousPixels
// Every load goes to loaded on success and to empty on failure; Apply goes to filtered.
//
// Everything runs on one thread.  Apply lets the event pump run once per row; while it runs
// (Applying() is true) loads and a second Apply are refused, so nothing can release the buffers
// it works on.  Undo and Redo only repoint CurrentPixels and are safe at any time.
#pragma once

#include <cstdint>
#include <string>

#include "comb_interpolation.h"
#include "event_pump.h"
#include "picture_view.h"
#include "pixel_buffer.h"
#include "status_panel.h"

namespace calmview {

// Filter kinds: flicker removal, and comb-adaptive interpolation of one field.  Any other kind
// gives a copy of the input.
constexpr int32_t kFlickerFilterKind = 10;
constexpr int32_t kInterpolationFilterKind = 3;

// Load results besides 0 and the codes the loaders' own descriptions give.
constexpr int kLoadBusy = -4; // a filter run is in progress

class TFilter {
  public:
    TFilter() = default;
    TFilter(const TFilter &) = delete;
    TFilter &operator=(const TFilter &) = delete;

    // Where the picture is drawn; not owned.  Set by AttachView and LoadFromView.
    PictureView *View = nullptr;
    // Receives the progress text every 40 rows; not owned; may be null.
    StatusPanel *ProgressPanel = nullptr;
    // Run once per filter row; not owned; may be null.
    EventPump *Events = nullptr;

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Channels = 0;
    int32_t JpegQuality = 90;
    // The field that kInterpolationFilterKind keeps; the other one is rebuilt where it combs.
    PictureField KeptField = PictureField::Top;

    uint8_t *CurrentPixels = nullptr; // null, PreviousPixels or ResultPixels; not owned
    PixelBuffer ResultPixels;
    PixelBuffer PreviousPixels;

    // Replaces the picture by a decoded JPEG file: 0, or -1 (missing file or empty picture),
    // -2 (the header cannot be read), -3 (no memory), kLoadBusy, or the decoder's negative code.
    int LoadJpeg(const std::string &name);
    // Replaces the picture by a BMP file, any BMP that Qt reads: 0, -1 (missing file),
    // -2 (not readable as BMP), -3 (no memory) or kLoadBusy.
    int LoadBmp(const std::string &name);
    // Replaces the picture by the view's bitmap (after a paste) and repaints the view: 0,
    // -1 (no view or an empty bitmap), -3 (no memory) or kLoadBusy.
    int LoadFromView(PictureView *view);

    // Writes CurrentPixels as a JPEG file at JpegQuality; returns Rastrum's code (0 success).
    // The file appears under `name` only when complete; a failure keeps an earlier file.
    int SaveJpeg(const std::string &name);
    // Writes the view's bitmap (what ShowCurrent drew) as a 24-bit BMP file: 0 or 1 on failure,
    // with the same guarantee as SaveJpeg.
    int SaveBmp(const std::string &name);

    // Binds the view and sizes its bitmap to the picture (24 bits, 32 for four channels).
    void AttachView(PictureView *view);
    // Copies CurrentPixels into the view's bitmap (bottom-up rows, its own stride) and repaints.
    void ShowCurrent();

    // Runs filter `kind` (kFlickerFilterKind removes flicker, kInterpolationFilterKind rebuilds
    // the combed pixels of the field that KeptField does not name) on the current picture: the
    // result becomes current and the input the undo side.  threshold and domination as the
    // preferences give them (interpolation uses no domination); flickL is handed on and unused;
    // showOnly paints detected pixels black.  Returns false when nothing was done: no picture,
    // no memory for the result, or a run in progress.
    bool Apply(int32_t kind, uint16_t threshold, uint16_t flickL, double domination, bool showOnly);

    // Undo: the picture before the last run becomes current.  Redo: its result again.  Both
    // repaint through ShowCurrent and return false (changing nothing) when that side is empty.
    bool Undo();
    bool Redo();

    bool Applying() const { return ApplyRunning; }
    // The result of the last Rastrum call made by LoadJpeg or SaveJpeg, for messages.
    int32_t LastCodecResult() const { return CodecResult; }

  private:
    void Release();
    PixelBuffer ReadViewPixels(const BitmapMemory &bitmap) const;

    bool ApplyRunning = false;
    int32_t CodecResult = 0;
};

} // namespace calmview
