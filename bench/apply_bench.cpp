// Speed of the flicker filter: TFilter::Apply on a 1920 x 1080 frame with interlace flicker,
// beside a plain copy of the same buffer (memcpy) in the same run.  Both are reported in
// megapixels per second, followed by how many times slower than the copy each Apply is.
#include <benchmark/benchmark.h>

#include "interlaced_frame.h"

namespace {

// A third of the frame combs (a third of all pixels get treated) or a twelfth ("little motion").
void ApplyOnFrame(benchmark::State &state, int movedEvery, int threshold, double domination) {
    calmview::TFilter image;
    calmview::MemoryView view;
    bench::LoadFrame(image, view, bench::InterlacedFrame(movedEvery));
    for (auto _ : state) {
        image.Undo();
        image.Apply(calmview::kFlickerFilterKind, uint16_t(threshold), 5, domination, false);
        benchmark::DoNotOptimize(image.CurrentPixels);
    }
    bench::SetFrameMegapixels(state);
}

void ApplyFilter(benchmark::State &state, int threshold, double domination) {
    ApplyOnFrame(state, 3, threshold, domination);
}

void ApplyFilterLittleMotion(benchmark::State &state, int threshold, double domination) {
    ApplyOnFrame(state, 12, threshold, domination);
}

BENCHMARK(bench::CopyFrame)->Name("CopyFrame")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilter, T10_D050, 10, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilter, T0_D050, 0, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilter, T20_D100, 20, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilter, T10_D030, 10, 0.3)->Unit(benchmark::kMillisecond);
// Nothing treated: what finding the flicker costs.
BENCHMARK_CAPTURE(ApplyFilter, T255, 255, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilterLittleMotion, T10_D050, 10, 0.5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return bench::RunAndPrintRatios(argc, argv, [](const bench::SecondsReporter &report) {
        bench::PrintTimesTheCopy(report, "ApplyFilter");
    });
}
