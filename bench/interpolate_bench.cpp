// Speed of the comb-adaptive interpolation: TFilter::Apply with kind 3 on a 1920 x 1080 frame
// with interlace combs, beside a plain copy of the same buffer (memcpy) in the same run.  Both
// are reported in megapixels per second, followed by how many times slower than the copy each
// run is.
//
// With --heap-buffers the result buffers stay in the heap as in calmview-batch (which sets
// malloc's mapping threshold), so that a run does not pay for fresh pages the kernel zeroes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <vector>

#include "interlaced_frame.h"

namespace {

void Interpolate(benchmark::State &state, int movedEvery, calmview::PictureField kept,
                 bool showOnly) {
    calmview::TFilter image;
    calmview::MemoryView view;
    bench::LoadFrame(image, view, bench::InterlacedFrame(movedEvery));
    image.KeptField = kept;
    for (auto _ : state) {
        image.Undo();
        image.Apply(calmview::kInterpolationFilterKind, 10, 5, 0.5, showOnly);
        benchmark::DoNotOptimize(image.CurrentPixels);
    }
    bench::SetFrameMegapixels(state);
}

using calmview::PictureField;
BENCHMARK(bench::CopyFrame)->Name("CopyFrame")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Interpolate, third_moved, 3, PictureField::Top, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Interpolate, twelfth_moved, 12, PictureField::Top, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Interpolate, third_moved_bottom_kept, 3, PictureField::Bottom, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Interpolate, third_moved_show_only, 3, PictureField::Top, true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--heap-buffers") == 0) {
            mallopt(M_MMAP_THRESHOLD, 256 << 20);
            mallopt(M_TRIM_THRESHOLD, 512 << 20);
            continue;
        }
        arguments.push_back(argv[i]);
    }
    return bench::RunAndPrintRatios(int(arguments.size()), arguments.data(),
                                    [](const bench::SecondsReporter &report) {
                                        bench::PrintTimesTheCopy(report, "Interpolate");
                                    });
}
