/*
 * Builds the synthetic interlaced frames the benchmarks share, loads one into a TFilter through a
 * MemoryView, times a plain memcpy of it as the baseline, and prints each filter benchmark's
 * processor time as a multiple of that copy. InterlacedFrame keeps both frames in function
 * statics, so every benchmark reads the same bytes and only the first call pays for building them.
 * LoadFrame runs once before a benchmark loop, and PrintTimesTheCopy runs after all benchmarks,
 * once the reporter holds their times.
 */
#include "interlaced_frame.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace bench {

namespace {

// The fixed seed 7 gives identical bytes on every build. Each value is a ramp of 60..180 across x,
// plus 40*c*y/height per channel, plus the comb, plus noise with sigma 3, clamped to 0..255; for
// example x=960, y=0, c=0 gives about 120.
std::vector<uint8_t> MakeInterlacedFrame(int movedEvery) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<uint8_t> bgr(kFrameBytes);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            // Tiles are 160 x 120, counted by column plus row; with movedEvery 3, tile (0,0) is
            // moved and tile (1,0) is not.
            const bool moved = ((x / 160) + (y / 120)) % movedEvery == 0;
            // Only odd rows of a moved tile shift, by +40 in odd tile columns and -35 in even
            // ones, so neighbouring rows differ and form the comb.
            const double comb = moved && y % 2 ? ((x / 160) % 2 ? 40.0 : -35.0) : 0.0;
            for (int c = 0; c < 3; ++c) {
                const double value = 60 + 120.0 * x / kFrameWidth + 40.0 * c * y / kFrameHeight +
                                     comb + noise(random);
                // Row-major and top-down, 3 bytes per pixel.
                bgr[(size_t(y) * kFrameWidth + x) * 3 + c] =
                    static_cast<uint8_t>(value < 0     ? 0
                                         : value > 255 ? 255
                                                       : value);
            }
        }
    }
    return bgr;
}

} // namespace

const std::vector<uint8_t> &InterlacedFrame(int movedEvery) {
    // Both statics are built on the first call, even when only one value is asked for.
    static const std::vector<uint8_t> third = MakeInterlacedFrame(3);
    static const std::vector<uint8_t> twelfth = MakeInterlacedFrame(12);
    // Any value other than 3 gets the twelfth-moved frame.
    return movedEvery == 3 ? third : twelfth;
}

void LoadFrame(calmview::TFilter &image, calmview::MemoryView &view,
               const std::vector<uint8_t> &frame) {
    view.SizeBitmap(kFrameWidth, kFrameHeight, 24);
    const calmview::BitmapMemory bitmap = view.Bitmap();
    for (int row = 0; row < kFrameHeight; ++row) {
        // Frame row `row` goes to bitmap row height-1-row, so the top frame row fills the last
        // bitmap row; Stride, not width*3, steps between bitmap rows.
        std::memcpy(bitmap.Bits + size_t(kFrameHeight - 1 - row) * bitmap.Stride(),
                    frame.data() + size_t(row) * kFrameWidth * 3, size_t(kFrameWidth) * 3);
    }
    image.LoadFromView(&view);
    image.View = nullptr;
}

void SetFrameMegapixels(benchmark::State &state) {
    // The rate flag multiplies 1920*1080/1e6 = 2.0736 by the iterations and divides by the time,
    // which gives megapixels per second.
    state.counters["MP/s"] = benchmark::Counter(double(kFrameWidth) * kFrameHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void CopyFrame(benchmark::State &state) {
    std::vector<uint8_t> target(kFrameBytes);
    for (auto _ : state) {
        // After the first call, InterlacedFrame only returns the cached buffer, so the timed work
        // is the copy.
        std::memcpy(target.data(), InterlacedFrame(3).data(), kFrameBytes);
        // Without these two calls the compiler could drop a copy whose target is never read.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetFrameMegapixels(state);
}

void PrintTimesTheCopy(const SecondsReporter &report, const std::string &prefix) {
    const auto copy = report.Seconds("CopyFrame");
    for (const auto &[name, seconds] : report.All()) {
        // rfind at position 0 is a starts-with test.
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        if (!copy) {
            std::printf("%s / copy: copy not measured\n", name.c_str());
            continue;
        }
        // For example, 12 ms against a 1.5 ms copy prints 8.00.
        std::printf("%s takes %.2f times as long as the copy\n", name.c_str(), seconds / *copy);
    }
}

} // namespace bench
