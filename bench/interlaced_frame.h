// The 1920 x 1080 interlaced frame both filter benchmarks work on, the plain copy of it they are
// measured against, and the ratio lines they print.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filter/memory_view.h"
#include "filter/t_filter.h"
#include "ratio_report.h"

namespace bench {

inline constexpr int kFrameWidth = 1920;
inline constexpr int kFrameHeight = 1080;
inline constexpr size_t kFrameBytes = size_t(kFrameWidth) * kFrameHeight * 3;

// A frame grabbed from interlaced video, BGR, rows top-down: smooth content with noise, and
// areas that moved between the two fields, where every other row is brighter or darker than its
// neighbours.  One tile of 160 x 120 pixels in `movedEvery` (3 or 12) moved: 3 makes a third of
// the frame comb, 12 a twelfth.  Made once per value.
const std::vector<uint8_t> &InterlacedFrame(int movedEvery);

// Loads the frame into the working image as a paste would, and detaches the view, so that Apply
// does no display copy.  Each benchmark iteration then starts with Undo, which only repoints.
void LoadFrame(calmview::TFilter &image, calmview::MemoryView &view,
               const std::vector<uint8_t> &frame);

// The frame's megapixels per second as the "MP/s" counter.
void SetFrameMegapixels(benchmark::State &state);

// memcpy of the frame into another buffer: the yardstick the filters are measured against.
void CopyFrame(benchmark::State &state);

// For every benchmark whose name starts with `prefix`: how many times as long as CopyFrame it
// took.
void PrintTimesTheCopy(const SecondsReporter &report, const std::string &prefix);

} // namespace bench
