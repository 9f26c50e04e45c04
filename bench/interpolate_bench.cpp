// Speed of the comb-adaptive interpolation: TFilter::Apply with kind 3 on a 1920 x 1080 frame
// with interlace combs, beside a plain copy of the same buffer (memcpy) in the same run.  Both
// are reported in megapixels per second, followed by how many times slower than the copy each
// run is.
//
// With --heap-buffers the result buffers stay in the heap as in calmview-batch (which sets
// malloc's mapping threshold), so that a run does not pay for fresh pages the kernel zeroes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "filter/memory_view.h"
#include "filter/t_filter.h"
#include "ratio_report.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 3;

// Smooth content with noise; one tile of 160 x 120 pixels in `movedEvery` moved between the
// fields, so that its odd rows are brighter or darker than their neighbours.
std::vector<uint8_t> MakeInterlacedFrame(int movedEvery) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<uint8_t> bgr(kBytes);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool moved = ((x / 160) + (y / 120)) % movedEvery == 0;
            const double comb = moved && y % 2 ? ((x / 160) % 2 ? 40.0 : -35.0) : 0.0;
            for (int c = 0; c < 3; ++c) {
                const double value =
                    60 + 120.0 * x / kWidth + 40.0 * c * y / kHeight + comb + noise(random);
                bgr[(size_t(y) * kWidth + x) * 3 + c] = static_cast<uint8_t>(value < 0     ? 0
                                                                             : value > 255 ? 255
                                                                                           : value);
            }
        }
    }
    return bgr;
}

const std::vector<uint8_t> &Frame(int movedEvery) {
    static const std::vector<uint8_t> third = MakeInterlacedFrame(3);
    static const std::vector<uint8_t> twelfth = MakeInterlacedFrame(12);
    return movedEvery == 3 ? third : twelfth;
}

void SetMegapixels(benchmark::State &state) {
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void CopyFrame(benchmark::State &state) {
    std::vector<uint8_t> target(kBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), Frame(3).data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetMegapixels(state);
}

// Each run starts from the loaded frame (Undo only repoints), so every iteration works on the
// same picture; no view is attached, so Apply does no display copy.
void Interpolate(benchmark::State &state, int movedEvery, calmview::PictureField kept,
                 bool showOnly) {
    calmview::TFilter image;
    calmview::MemoryView view;
    view.SizeBitmap(kWidth, kHeight, 24);
    const calmview::BitmapMemory bitmap = view.Bitmap();
    for (int row = 0; row < kHeight; ++row) {
        std::memcpy(bitmap.Bits + size_t(kHeight - 1 - row) * bitmap.Stride(),
                    Frame(movedEvery).data() + size_t(row) * kWidth * 3, size_t(kWidth) * 3);
    }
    image.LoadFromView(&view);
    image.View = nullptr;
    image.KeptField = kept;
    for (auto _ : state) {
        image.Undo();
        image.Apply(calmview::kInterpolationFilterKind, 10, 5, 0.5, showOnly);
        benchmark::DoNotOptimize(image.CurrentPixels);
    }
    SetMegapixels(state);
}

using calmview::PictureField;
BENCHMARK(CopyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Interpolate, third_moved, 3, PictureField::Top, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Interpolate, twelfth_moved, 12, PictureField::Top, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Interpolate, third_moved_bottom_kept, 3, PictureField::Bottom, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Interpolate, third_moved_show_only, 3, PictureField::Top, true)
    ->Unit(benchmark::kMillisecond);

void PrintRatios(const bench::SecondsReporter &report) {
    const auto copy = report.Seconds("CopyFrame");
    for (const auto &[name, seconds] : report.All()) {
        if (name.rfind("Interpolate", 0) != 0) {
            continue;
        }
        if (!copy) {
            std::printf("%s / copy: copy not measured\n", name.c_str());
            continue;
        }
        std::printf("%s takes %.2f times as long as the copy\n", name.c_str(), seconds / *copy);
    }
}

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
    return bench::RunAndPrintRatios(int(arguments.size()), arguments.data(), PrintRatios);
}
