// Decoding speed: Rastrum and libjpeg-turbo (TurboJPEG, accurate integer DCT) decode the same
// in-memory 4:2:0 JPEG pictures at quality 96, 1920 x 1080 and 720 x 576 (the frame sizes
// calmview-batch handles), baseline and progressive, into BGR pixels.  libjpeg-turbo runs twice:
// with replicated chroma, which is what Rastrum does by default (the fair comparison: the same
// work and the same output layout), and with its default smooth chroma upsampling.  All are
// reported in megapixels per second, followed by the speed ratios Rastrum / libjpeg-turbo.
// Micro-benchmarks time the per-block routines of the default inverse DCT family (the transform
// in its SSE2 form and in the AVX2 form of the highest class).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "inverse_dct.h"
#include "processor_class.h"
#include "rastrum.h"
#include "ratio_report.h"

namespace {

constexpr int kQuality = 96;

// The two frame sizes: full HD and PAL.
enum class Frame { Hd, Pal };

struct FrameSize {
    int Width;
    int Height;
};

FrameSize SizeOf(Frame frame) {
    return frame == Frame::Hd ? FrameSize{1920, 1080} : FrameSize{720, 576};
}

// A picture with everything a photograph throws at a decoder: smooth gradients, hard-edged
// shapes, fine stripes of changing frequency, saturated colours and noise.
std::vector<uint8_t> MakeRichPicture(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            const double fy = double(y) / height;
            double r = 255 * fx;
            double g = 255 * fy;
            double b = 128 + 100 * std::sin(fx * 9 + fy * 5);
            if (x > width / 2) { // stripes whose frequency rises to the right
                const double stripes = std::sin(x * (0.05 + fx * 0.6)) * 70;
                r += stripes;
                g -= stripes;
            }
            if (y > height / 2 && ((x / 64 + y / 48) % 3) == 0) { // hard-edged tiles
                r = 250;
                g = 30;
                b = 40 + (x % 64) * 3;
            }
            const double dx = x - 500.0;
            const double dy = y - 300.0;
            if (dx * dx + dy * dy < 200.0 * 200.0) { // a disc of fine rings
                const double ring = std::cos(std::sqrt(dx * dx + dy * dy) * 0.4) * 100;
                r = 128 + ring;
                g = 128 - ring;
                b = 200;
            }
            const double n = noise(rng);
            uint8_t *pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<uint8_t>(std::clamp(r + n, 0.0, 255.0));
            pixel[1] = static_cast<uint8_t>(std::clamp(g + n, 0.0, 255.0));
            pixel[2] = static_cast<uint8_t>(std::clamp(b + n, 0.0, 255.0));
        }
    }
    return rgb;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t> &rgb, FrameSize size, int flags) {
    tjhandle handle = tjInitCompress();
    unsigned char *jpeg = nullptr;
    unsigned long bytes = 0;
    const int result = tjCompress2(handle, rgb.data(), size.Width, 0, size.Height, TJPF_RGB, &jpeg,
                                   &bytes, TJSAMP_420, kQuality, flags);
    std::vector<uint8_t> file;
    if (result == 0) {
        file.assign(jpeg, jpeg + bytes);
    } else {
        std::fprintf(stderr, "TurboJPEG could not compress: %s\n", tjGetErrorStr2(handle));
    }
    tjFree(jpeg);
    tjDestroy(handle);
    return file;
}

struct Pictures {
    std::vector<uint8_t> Baseline;
    std::vector<uint8_t> Progressive;
};

const Pictures &TestPictures(Frame frame) {
    static const std::map<Frame, Pictures> pictures = [] {
        std::map<Frame, Pictures> made;
        for (Frame f : {Frame::Hd, Frame::Pal}) {
            const FrameSize size = SizeOf(f);
            const std::vector<uint8_t> rgb = MakeRichPicture(size.Width, size.Height);
            made[f] = Pictures{Compress(rgb, size, 0), Compress(rgb, size, TJFLAG_PROGRESSIVE)};
        }
        return made;
    }();
    return pictures.at(frame);
}

const std::vector<uint8_t> &Picture(Frame frame, bool progressive) {
    return progressive ? TestPictures(frame).Progressive : TestPictures(frame).Baseline;
}

// One whole decode as a caller of the library makes it; returns the result code.
CodecError DecodeWithRastrum(const std::vector<uint8_t> &jpeg, FrameSize size,
                             std::vector<uint8_t> &bgr) {
    CodecProperties record;
    std::memset(&record, 0, sizeof record);
    CodecError result = CodecInit(&record);
    if (result == CODEC_SUCCESS) {
        record.JpegBuffer = const_cast<uint8_t *>(jpeg.data());
        record.JpegBufferSize = static_cast<int32_t>(jpeg.size());
        record.PixelBuffer = bgr.data();
        record.PixelWidth = size.Width;
        record.PixelHeight = size.Height;
        record.PixelChannels = 3;
        record.PixelColour = COLOUR_BGR;
        result = CodecRead(&record, IO_READ_IMAGE_MEMORY);
    }
    const CodecError freed = CodecFree(&record);
    return result != CODEC_SUCCESS ? result : freed;
}

// libjpeg-turbo's chroma upsampling: its default (smooth) or replication.
enum class Chroma { Smooth, Replicated };

bool DecodeWithTurbo(tjhandle handle, const std::vector<uint8_t> &jpeg, FrameSize size,
                     std::vector<uint8_t> &bgr, Chroma chroma) {
    const int flags = TJFLAG_ACCURATEDCT | (chroma == Chroma::Replicated ? TJFLAG_FASTUPSAMPLE : 0);
    return tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), bgr.data(),
                         size.Width, 0, size.Height, TJPF_BGR, flags) == 0;
}

void SetMegapixelRate(benchmark::State &state, FrameSize size) {
    state.counters["MP/s"] = benchmark::Counter(
        double(state.iterations()) * size.Width * size.Height / 1e6, benchmark::Counter::kIsRate);
}

void DecodeRastrum(benchmark::State &state, Frame frame, bool progressive) {
    const FrameSize size = SizeOf(frame);
    const std::vector<uint8_t> &jpeg = Picture(frame, progressive);
    std::vector<uint8_t> bgr(static_cast<size_t>(size.Width) * size.Height * 3);
    const CodecError first = DecodeWithRastrum(jpeg, size, bgr);
    if (first != CODEC_SUCCESS) {
        const std::string message =
            "Rastrum cannot decode this picture yet: " + std::to_string(first) + " \"" +
            CodecErrorText(first) + "\"";
        state.SkipWithError(message.c_str());
        return;
    }
    // How far the picture is from libjpeg-turbo's with the same chroma upsampling, so that a
    // fast but wrong decode shows.
    std::vector<uint8_t> reference(bgr.size());
    tjhandle handle = tjInitDecompress();
    const bool referenceOk = DecodeWithTurbo(handle, jpeg, size, reference, Chroma::Replicated);
    tjDestroy(handle);
    int largest = 0;
    for (size_t i = 0; referenceOk && i < bgr.size(); ++i) {
        largest = std::max(largest, std::abs(int(bgr[i]) - int(reference[i])));
    }

    for (auto _ : state) {
        const CodecError result = DecodeWithRastrum(jpeg, size, bgr);
        if (result != CODEC_SUCCESS) {
            state.SkipWithError("Rastrum failed during the timed decodes");
            break;
        }
        benchmark::DoNotOptimize(bgr.data());
    }
    SetMegapixelRate(state, size);
    state.counters["max_diff"] = largest;
    state.counters["jpeg_bytes"] = double(jpeg.size());
}

void DecodeTurbo(benchmark::State &state, Frame frame, bool progressive, Chroma chroma) {
    const FrameSize size = SizeOf(frame);
    const std::vector<uint8_t> &jpeg = Picture(frame, progressive);
    if (jpeg.empty()) {
        state.SkipWithError("TurboJPEG could not make the test picture");
        return;
    }
    std::vector<uint8_t> bgr(static_cast<size_t>(size.Width) * size.Height * 3);
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        if (!DecodeWithTurbo(handle, jpeg, size, bgr, chroma)) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(bgr.data());
    }
    tjDestroy(handle);
    SetMegapixelRate(state, size);
}

// Names: <coding><frame>, e.g. Baseline1080; libjpeg-turbo's replicated-chroma runs end in
// ReplicatedChroma.
#define DECODE_BENCHMARKS(name, frame, progressive)                                                \
    BENCHMARK_CAPTURE(DecodeRastrum, name, frame, progressive)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_CAPTURE(DecodeTurbo, name##ReplicatedChroma, frame, progressive, Chroma::Replicated) \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(DecodeTurbo, name, frame, progressive, Chroma::Smooth)                       \
        ->Unit(benchmark::kMillisecond)

DECODE_BENCHMARKS(Baseline1080, Frame::Hd, false);
DECODE_BENCHMARKS(Progressive1080, Frame::Hd, true);
DECODE_BENCHMARKS(Baseline576, Frame::Pal, false);
DECODE_BENCHMARKS(Progressive576, Frame::Pal, true);

// ---- Per-block routines

constexpr int kPoolBlocks = 1024;

// Dequantised coefficients as they come out of a quality-96 picture: a large DC, AC shrinking
// with frequency, many zeros at high frequencies.
std::vector<int16_t> MakeBlockPool(bool dcOnly) {
    std::vector<int16_t> pool(static_cast<size_t>(kPoolBlocks) * 64, 0);
    std::mt19937 rng(3);
    for (int b = 0; b < kPoolBlocks; ++b) {
        int16_t *block = &pool[static_cast<size_t>(b) * 64];
        block[0] = static_cast<int16_t>(std::uniform_int_distribution<int>(-1000, 1000)(rng));
        for (int i = 1; i < 64 && !dcOnly; ++i) {
            const int frequency = (i >> 3) + (i & 7);
            if (std::uniform_int_distribution<int>(0, 13)(rng) < frequency) {
                continue;
            }
            const int limit = 400 / (1 + frequency);
            block[i] = static_cast<int16_t>(std::uniform_int_distribution<int>(-limit, limit)(rng));
        }
    }
    return pool;
}

void InverseDctBPerBlock(benchmark::State &state, bool dcOnly, void (*transform)(int16_t *)) {
    if (transform == rastrum::InverseDctBAvx2 && !rastrum::ProcessorRunsAvx2()) {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    const std::vector<int16_t> pool = MakeBlockPool(dcOnly);
    alignas(16) int16_t block[64];
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(block, &pool[next * 64], sizeof block);
        transform(block);
        benchmark::DoNotOptimize(block);
        next = (next + 1) % kPoolBlocks;
    }
    state.SetItemsProcessed(state.iterations());
}

void DequantizeBPerBlock(benchmark::State &state) {
    const std::vector<int16_t> pool = MakeBlockPool(false);
    alignas(16) int16_t table[80] = {};
    for (int i = 0; i < 64; ++i) {
        table[i] = static_cast<int16_t>(1 + (i >> 3) + (i & 7));
    }
    alignas(16) int16_t block[64];
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(block, &pool[next * 64], sizeof block);
        rastrum::DequantizeB(block, table);
        benchmark::DoNotOptimize(block);
        next = (next + 1) % kPoolBlocks;
    }
    state.SetItemsProcessed(state.iterations());
}

// The SSE2 transform every processor runs, and the AVX2 form of the highest class.
BENCHMARK_CAPTURE(InverseDctBPerBlock, NaturalBlocks, false, rastrum::InverseDctB);
BENCHMARK_CAPTURE(InverseDctBPerBlock, DcOnlyBlocks, true, rastrum::InverseDctB);
BENCHMARK_CAPTURE(InverseDctBPerBlock, NaturalBlocksAvx2, false, rastrum::InverseDctBAvx2);
BENCHMARK_CAPTURE(InverseDctBPerBlock, DcOnlyBlocksAvx2, true, rastrum::InverseDctBAvx2);
BENCHMARK(DequantizeBPerBlock);

// ---- Ratio Rastrum / libjpeg-turbo

// Rastrum's speed as a multiple of libjpeg-turbo's.  The four ratios that count compare the
// same work: libjpeg-turbo with replicated chroma, as Rastrum decodes by default.  The ratios
// against libjpeg-turbo's smoother (and slower) default follow for reference.
void PrintRatios(const bench::SecondsReporter &report) {
    for (const char *chroma : {"ReplicatedChroma", ""}) {
        std::printf("Speed Rastrum / libjpeg-turbo (%s chroma, accurate DCT, BGR):\n",
                    *chroma != 0 ? "replicated" : "smooth");
        for (const char *picture :
             {"Baseline1080", "Progressive1080", "Baseline576", "Progressive576"}) {
            const auto rastrum = report.Seconds(std::string("DecodeRastrum/") + picture);
            const auto turbo = report.Seconds(std::string("DecodeTurbo/") + picture + chroma);
            if (!rastrum || !turbo) {
                std::printf("  %-16s not measured\n", picture);
                continue;
            }
            std::printf("  %-16s %.3f\n", picture, *turbo / *rastrum);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    return bench::RunAndPrintRatios(argc, argv, PrintRatios);
}
