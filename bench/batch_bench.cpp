// calmview-batch on 200 PAL frames (720 x 576 JPEG files with interlace flicker) with one job
// and with two, in the same run; reported in frames per second (wall-clock time, since the jobs
// are threads) and as the speed-up of two jobs over one.  Files live in /dev/shm when it exists.
// The results are written as JPEG files when Rastrum's encoder is present and as BMP files
// otherwise (the line before the table says which).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch_main.h"
#include "rastrum.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 720;
constexpr int kHeight = 576;
constexpr int kFrames = 200;

// A frame of a panning shot: a gradient with texture, shifted from frame to frame, and the odd
// rows (the second field) taken a moment later, so moving edges comb.
std::vector<uint8_t> MakeFrame(int index) {
    std::mt19937 random{uint32_t(index)};
    std::normal_distribution<double> noise(0.0, 2.5);
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        const int shift = index * 4 + (y % 2) * 2;
        for (int x = 0; x < kWidth; ++x) {
            const int u = x + shift;
            const bool stripe = (u / 24) % 2 == 0;
            for (int c = 0; c < 3; ++c) {
                const double value =
                    50 + 0.15 * u + 30.0 * c + (stripe ? 60 : 0) + 0.1 * y + noise(random);
                rgb[(size_t(y) * kWidth + x) * 3 + c] = static_cast<uint8_t>(value < 0     ? 0
                                                                             : value > 255 ? 255
                                                                                           : value);
            }
        }
    }
    return rgb;
}

struct Frames {
    std::string Folder;
    std::string List;
    std::string Format; // "jpeg" or "bmp"
};

bool EncoderPresent(const std::string &folder) {
    std::vector<uint8_t> pixels(8 * 8 * 3, 100);
    int32_t width = 8, height = 8, channels = 3, quality = 90;
    uint8_t *buffer = pixels.data();
    const std::string probe = folder + "/probe.jpg";
    const bool present = EncodeJPGFileFromGeneralBuffer(probe.c_str(), &width, &height, &channels,
                                                        &quality, &buffer) == 0;
    fs::remove(probe);
    return present;
}

const Frames &PalFrames() {
    static const Frames frames = [] {
        Frames made;
        // A memory file system where there is one: the figures are the program's, not the
        // disk's (200 BMP results are 250 MB per run).
        const fs::path root =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        made.Folder = (root / "calmview-batch-bench").string();
        fs::remove_all(made.Folder);
        fs::create_directories(made.Folder);
        made.List = made.Folder + "/frames.txt";
        std::ofstream list(made.List);
        tjhandle handle = tjInitCompress();
        for (int i = 0; i < kFrames; ++i) {
            const std::vector<uint8_t> rgb = MakeFrame(i);
            unsigned char *jpeg = nullptr;
            unsigned long size = 0;
            tjCompress2(handle, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420,
                        90, TJFLAG_ACCURATEDCT);
            char name[64];
            std::snprintf(name, sizeof name, "/frame_%03d.jpg", i);
            std::ofstream(made.Folder + name, std::ios::binary)
                .write(reinterpret_cast<const char *>(jpeg), std::streamsize(size));
            tjFree(jpeg);
            list << made.Folder << name << "\n";
        }
        tjDestroy(handle);
        made.Format = EncoderPresent(made.Folder) ? "jpeg" : "bmp";
        // One run before the measured ones, so that neither job count pays for the first
        // reads of the files and the heap's first growth.
        std::FILE *discard = std::fopen("/dev/null", "w");
        std::istringstream noInput;
        const std::atomic<bool> stop{false};
        calmview::batch::RunCommandLine(
            {"-f", made.Format, "-o", "warm_up/", "--files-from", made.List},
            {noInput, discard, discard, false}, stop);
        std::fclose(discard);
        std::printf("calmview-batch writes %s files (%s)\n", made.Format.c_str(),
                    made.Format == "jpeg" ? "the encoder is present"
                                          : "CodecWrite has no encoder in this build");
        return made;
    }();
    return frames;
}

void BatchOfPalFrames(benchmark::State &state) {
    const Frames &frames = PalFrames();
    const std::string jobs = std::to_string(state.range(0));
    std::FILE *discard = std::fopen("/dev/null", "w");
    std::istringstream noInput;
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        const int exitCode =
            calmview::batch::RunCommandLine({"-f", frames.Format, "-o", "out_" + jobs + "/", "-j",
                                             jobs, "--files-from", frames.List},
                                            {noInput, discard, discard, false}, stop);
        if (exitCode != 0) {
            state.SkipWithError("calmview-batch failed");
            break;
        }
    }
    std::fclose(discard);
    state.counters["frames/s"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BatchOfPalFrames)->Arg(1)->Arg(2)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

// The console report, remembering each run's wall-clock time for the speed-up.
class SpeedupReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                seconds_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
    }

    void PrintSpeedup() const {
        const auto one = seconds_.find("BatchOfPalFrames/1/iterations:3/real_time");
        const auto two = seconds_.find("BatchOfPalFrames/2/iterations:3/real_time");
        if (one == seconds_.end() || two == seconds_.end()) {
            std::printf("Speed-up of --jobs 2 over --jobs 1: not measured\n");
            return;
        }
        std::printf("Speed-up of --jobs 2 over --jobs 1: %.2f\n", one->second / two->second);
    }

  private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char **argv) {
    calmview::batch::KeepPictureBuffersInTheHeap(); // as calmview-batch's main does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SpeedupReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSpeedup();
    fs::remove_all(PalFrames().Folder);
    benchmark::Shutdown();
    return 0;
}
