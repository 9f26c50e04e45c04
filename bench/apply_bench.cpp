// Speed of the flicker filter: TFilter::Apply on a 1920 x 1080 frame with interlace flicker,
// beside a plain copy of the same buffer (memcpy) in the same run.  Both are reported in
// megapixels per second, followed by how many times slower than the copy each Apply is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "filter/memory_view.h"
#include "filter/t_filter.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 3;

// A frame grabbed from interlaced video: smooth content with noise, and areas that moved
// between the two fields, where every other row is brighter or darker than its neighbours.
// `movedEvery` tiles of 160 x 120 pixels, one moved: 3 makes a third of the frame comb (a third
// of all pixels get treated), 12 a twelfth.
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

const std::vector<uint8_t> &Frame() {
    static const std::vector<uint8_t> frame = MakeInterlacedFrame(3);
    return frame;
}

const std::vector<uint8_t> &LittleMotionFrame() {
    static const std::vector<uint8_t> frame = MakeInterlacedFrame(12);
    return frame;
}

void SetMegapixels(benchmark::State &state) {
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void CopyFrame(benchmark::State &state) {
    std::vector<uint8_t> target(kBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), Frame().data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetMegapixels(state);
}

// Each run starts from the loaded frame (Undo only repoints), so every iteration filters the
// same picture; no view is attached, so Apply does no display copy.
void ApplyOnFrame(benchmark::State &state, const std::vector<uint8_t> &frame, int threshold,
                  double domination) {
    calmview::TFilter image;
    calmview::MemoryView view;
    view.SizeBitmap(kWidth, kHeight, 24);
    const calmview::BitmapMemory bitmap = view.Bitmap();
    for (int row = 0; row < kHeight; ++row) {
        std::memcpy(bitmap.Bits + size_t(kHeight - 1 - row) * bitmap.Stride(),
                    frame.data() + size_t(row) * kWidth * 3, size_t(kWidth) * 3);
    }
    image.LoadFromView(&view);
    image.View = nullptr;
    for (auto _ : state) {
        image.Undo();
        image.Apply(calmview::kFlickerFilterKind, uint16_t(threshold), 5, domination, false);
        benchmark::DoNotOptimize(image.CurrentPixels);
    }
    SetMegapixels(state);
}

void ApplyFilter(benchmark::State &state, int threshold, double domination) {
    ApplyOnFrame(state, Frame(), threshold, domination);
}

void ApplyFilterLittleMotion(benchmark::State &state, int threshold, double domination) {
    ApplyOnFrame(state, LittleMotionFrame(), threshold, domination);
}

BENCHMARK(CopyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilter, T10_D050, 10, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilter, T0_D050, 0, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilter, T20_D100, 20, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilter, T10_D030, 10, 0.3)->Unit(benchmark::kMillisecond);
// Nothing treated: what finding the flicker costs.
BENCHMARK_CAPTURE(ApplyFilter, T255, 255, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ApplyFilterLittleMotion, T10_D050, 10, 0.5)->Unit(benchmark::kMillisecond);

// The console report, remembering each benchmark's processor time for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if ((run.run_type == Run::RT_Iteration && run.repetitions <= 1) ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
                seconds_[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
    }

    void PrintRatios() const {
        const auto copy = seconds_.find("CopyFrame");
        for (const auto &[name, seconds] : seconds_) {
            if (name.rfind("ApplyFilter", 0) != 0) {
                continue;
            }
            if (copy == seconds_.end()) {
                std::printf("%s / copy: copy not measured\n", name.c_str());
                continue;
            }
            std::printf("%s takes %.2f times as long as the copy\n", name.c_str(),
                        seconds / copy->second);
        }
    }

  private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
