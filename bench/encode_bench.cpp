// Encoding speed: Rastrum and libjpeg-turbo (TurboJPEG, accurate integer DCT) encode the same
// 1920 x 1080 and 720 x 576 BGR pictures at quality 96 with 4:2:0 sampling into memory,
// sequential and progressive, reported in megapixels per second and followed by the speed ratios
// Rastrum / libjpeg-turbo.  Micro-benchmarks time the per-block routines of the default method,
// plain and AVX2, and the fused AVX2 transform and quantisation of block pairs.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dispatch_table.h"
#include "forward_dct.h"
#include "huffman_encoder.h"
#include "processor_class.h"
#include "rastrum.h"
#include "ratio_report.h"

namespace {

// The two frame sizes calmview-batch handles most: full HD and PAL.
struct Frame {
    int Width;
    int Height;
};
constexpr Frame kFullHd = {1920, 1080};
constexpr Frame kPal = {720, 576};
constexpr int kQuality = 96;

// The same kind of picture as the decoding benchmark: gradients, hard-edged tiles, fine stripes
// of rising frequency, a disc of rings and noise, here in BGR order.
std::vector<uint8_t> MakeRichPicture(Frame frame) {
    const int width = frame.Width;
    const int height = frame.Height;
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A fixed seed (rng(1)) and fixed formulas make the picture the same in every run, so
            // the reported sizes and PSNR can be compared between runs. The same noise value n
            // goes into all three channels of a pixel.
            const double fx = double(x) / width;
            const double fy = double(y) / height;
            double r = 255 * fx;
            double g = 255 * fy;
            double b = 128 + 100 * std::sin(fx * 9 + fy * 5);
            if (x > width / 2) {
                const double stripes = std::sin(x * (0.05 + fx * 0.6)) * 70;
                r += stripes;
                g -= stripes;
            }
            if (y > height / 2 && ((x / 64 + y / 48) % 3) == 0) {
                r = 250;
                g = 30;
                b = 40 + (x % 64) * 3;
            }
            const double dx = x - 500.0;
            const double dy = y - 300.0;
            if (dx * dx + dy * dy < 200.0 * 200.0) {
                const double ring = std::cos(std::sqrt(dx * dx + dy * dy) * 0.4) * 100;
                r = 128 + ring;
                g = 128 - ring;
                b = 200;
            }
            const double n = noise(rng);
            // Bytes go out in B, G, R order, which matches COLOUR_BGR in EncodeWithRastrum and
            // TJPF_BGR in EncodeTurbo. Both encoders therefore read one buffer with one layout.
            uint8_t *pixel = &bgr[(static_cast<size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<uint8_t>(std::clamp(b + n, 0.0, 255.0));
            pixel[1] = static_cast<uint8_t>(std::clamp(g + n, 0.0, 255.0));
            pixel[2] = static_cast<uint8_t>(std::clamp(r + n, 0.0, 255.0));
        }
    }
    return bgr;
}

const std::vector<uint8_t> &Picture(Frame frame) {
    // Each picture is built once, on first use, and keyed by width alone: 1920 for full HD and 720
    // for PAL. std::map nodes never move, so the reference returned stays valid while the other
    // size is added later.
    static std::map<int, std::vector<uint8_t>> pictures;
    std::vector<uint8_t> &picture = pictures[frame.Width];
    if (picture.empty()) {
        picture = MakeRichPicture(frame);
    }
    return picture;
}

// Room for any picture of this size at this quality.
size_t OutputRoom(Frame frame) {
    // Three bytes per pixel, the size of the uncompressed BGR picture. For 1920 x 1080 that is
    // 6,220,800 bytes.
    return size_t(frame.Width) * size_t(frame.Height) * 3;
}

// One whole encode as a caller of the library makes it; returns the result code and the size.
CodecError EncodeWithRastrum(const std::vector<uint8_t> &bgr, Frame frame, bool progressive,
                             std::vector<uint8_t> &jpeg, int32_t &size) {
    CodecProperties record;
    // The record is zeroed before CodecInit, so every field this code does not set starts at zero.
    std::memset(&record, 0, sizeof record);
    CodecError result = CodecInit(&record);
    if (result == CODEC_SUCCESS) {
        // The const_cast is needed only because the field is non-const. The pixels are the input
        // of the write.
        record.PixelBuffer = const_cast<uint8_t *>(bgr.data());
        record.PixelWidth = frame.Width;
        record.PixelHeight = frame.Height;
        record.PixelChannels = 3;
        record.PixelColour = COLOUR_BGR;
        record.JpegBuffer = jpeg.data();
        record.JpegBufferSize = static_cast<int32_t>(jpeg.size());
        record.JpegWidth = frame.Width;
        record.JpegHeight = frame.Height;
        record.JpegChannels = 3;
        record.JpegColour = COLOUR_YCBCR;
        record.JpegSubsampling = SUBSAMPLING_420;
        record.Quality = kQuality;
        record.CodecState.Progressive = progressive ? 1 : 0;
        result = CodecWrite(&record, IO_WRITE_IMAGE_MEMORY);
        // The size is read back from JpegBufferSize after the write. Callers take it as the length
        // of the file, for jpeg_bytes and for the PSNR decode.
        size = record.JpegBufferSize;
    }
    const CodecError freed = CodecFree(&record);
    // The error from the write wins over the one from CodecFree. CodecFree runs even when
    // CodecInit failed.
    return result != CODEC_SUCCESS ? result : freed;
}

void SetMegapixelRate(benchmark::State &state, Frame frame) {
    state.counters["MP/s"] = benchmark::Counter(
        double(state.iterations()) * frame.Width * frame.Height / 1e6, benchmark::Counter::kIsRate);
}

// Peak signal-to-noise ratio of a decoded file against the picture, so that a fast but poor
// encode shows.
double PsnrOf(Frame frame, const uint8_t *jpeg, unsigned long size) {
    const std::vector<uint8_t> &bgr = Picture(frame);
    std::vector<uint8_t> decoded(bgr.size());
    tjhandle handle = tjInitDecompress();
    const int result = tjDecompress2(handle, jpeg, size, decoded.data(), frame.Width, 0,
                                     frame.Height, TJPF_BGR, TJFLAG_ACCURATEDCT);
    tjDestroy(handle);
    if (result != 0) {
        return 0.0;
    }
    double squares = 0.0;
    for (size_t i = 0; i < bgr.size(); ++i) {
        const double d = double(bgr[i]) - double(decoded[i]);
        squares += d * d;
    }
    // This is 10 log10(255^2 / mean squared error) over every byte of all three channels. A mean
    // squared error of 1 gives about 48.1 dB; one of 4 gives about 42.1 dB.
    return 10.0 * std::log10(255.0 * 255.0 * double(bgr.size()) / squares);
}

void EncodeRastrum(benchmark::State &state, Frame frame, bool progressive) {
    const std::vector<uint8_t> &bgr = Picture(frame);
    std::vector<uint8_t> jpeg(OutputRoom(frame));
    int32_t size = 0;
    // One encode runs before timing starts. If it fails, the run is skipped with the library's
    // code and text, and no time is reported for a broken encode.
    const CodecError first = EncodeWithRastrum(bgr, frame, progressive, jpeg, size);
    if (first != CODEC_SUCCESS) {
        const std::string message = "Rastrum cannot encode this picture: " + std::to_string(first) +
                                    " \"" + CodecErrorText(first) + "\"";
        state.SkipWithError(message.c_str());
        return;
    }
    for (auto _ : state) {
        if (EncodeWithRastrum(bgr, frame, progressive, jpeg, size) != CODEC_SUCCESS) {
            state.SkipWithError("Rastrum failed during the timed encodes");
            break;
        }
        benchmark::DoNotOptimize(jpeg.data());
    }
    SetMegapixelRate(state, frame);
    // Size and PSNR come from the file left by the last timed encode.
    state.counters["jpeg_bytes"] = double(size);
    state.counters["psnr_dB"] = PsnrOf(frame, jpeg.data(), static_cast<unsigned long>(size));
}

void EncodeTurbo(benchmark::State &state, Frame frame, bool progressive) {
    const std::vector<uint8_t> &bgr = Picture(frame);
    tjhandle handle = tjInitCompress();
    // tjBufSize gives libjpeg-turbo's worst-case size for these dimensions. With TJFLAG_NOREALLOC
    // the library writes into this vector instead of allocating its own buffer, so no allocation
    // is timed.
    unsigned long size = tjBufSize(frame.Width, frame.Height, TJSAMP_420);
    std::vector<uint8_t> jpeg(size);
    const int flags =
        TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC | (progressive ? TJFLAG_PROGRESSIVE : 0);
    for (auto _ : state) {
        unsigned char *target = jpeg.data();
        // tjCompress2 replaces size with the length it wrote. It is set back to the buffer's
        // capacity before each call so the room available never shrinks.
        size = static_cast<unsigned long>(jpeg.size());
        if (tjCompress2(handle, bgr.data(), frame.Width, 0, frame.Height, TJPF_BGR, &target, &size,
                        TJSAMP_420, kQuality, flags) != 0) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(jpeg.data());
    }
    tjDestroy(handle);
    SetMegapixelRate(state, frame);
    state.counters["jpeg_bytes"] = double(size);
    state.counters["psnr_dB"] = PsnrOf(frame, jpeg.data(), size);
}

// Each pair shares a capture name, such as Sequential1080, so PrintRatios can find
// "EncodeRastrum/<name>" and "EncodeTurbo/<name>" side by side.
BENCHMARK_CAPTURE(EncodeRastrum, Sequential1080, kFullHd, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeTurbo, Sequential1080, kFullHd, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeRastrum, Progressive1080, kFullHd, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeTurbo, Progressive1080, kFullHd, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeRastrum, Sequential576, kPal, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeTurbo, Sequential576, kPal, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeRastrum, Progressive576, kPal, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeTurbo, Progressive576, kPal, true)->Unit(benchmark::kMillisecond);

// ---- Per-block routines

constexpr int kPoolBlocks = 1024;

std::vector<int16_t> MakeSamplePool() {
    // The pool holds 1024 blocks of 64 values. Cycling through it keeps the routines from seeing
    // the same block every time.
    std::vector<int16_t> pool(static_cast<size_t>(kPoolBlocks) * 64);
    std::mt19937 rng(5);
    // Samples lie in -128..127: eight-bit values centred on zero.
    std::uniform_int_distribution<int> sample(-128, 127);
    for (int16_t &value : pool) {
        value = static_cast<int16_t>(sample(rng));
    }
    return pool;
}

// The AVX2 forms need a processor that has AVX2.
bool Runnable(benchmark::State &state, bool avx2) {
    // The skip is recorded before the timing loop. Callers return at once, so an AVX2 routine
    // never runs on a processor without AVX2.
    if (avx2 && !rastrum::ProcessorRunsAvx2()) {
        state.SkipWithError("this processor has no AVX2");
        return false;
    }
    return true;
}

void ForwardDctBPerBlock(benchmark::State &state, rastrum::BlockTransform transform, bool avx2) {
    if (!Runnable(state, avx2)) {
        return;
    }
    const std::vector<int16_t> pool = MakeSamplePool();
    alignas(16) int16_t block[64];
    size_t next = 0;
    for (auto _ : state) {
        // The routines work in place, so a fresh copy of the next pool block is taken every
        // iteration. The copy's cost is part of the time measured.
        std::memcpy(block, &pool[next * 64], sizeof block);
        transform(block);
        benchmark::DoNotOptimize(block);
        next = (next + 1) % kPoolBlocks;
    }
    state.SetItemsProcessed(state.iterations());
}

void QuantizePerBlock(benchmark::State &state, rastrum::BlockQuantiser quantiser, bool avx2) {
    if (!Runnable(state, avx2)) {
        return;
    }
    const std::vector<int16_t> pool = MakeSamplePool();
    alignas(16) int16_t table[64];
    for (int i = 0; i < 64; ++i) {
        // Entry i is 32768 divided by 1 plus the row (i >> 3) plus the column (i & 7). For i = 9
        // that is 32768 / 3 = 10922, and for i = 63 it is 32768 / 15 = 2184.
        table[i] = static_cast<int16_t>(32768 / (1 + (i >> 3) + (i & 7)));
    }
    alignas(16) int16_t block[64];
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(block, &pool[next * 64], sizeof block);
        quantiser(block, table);
        benchmark::DoNotOptimize(block);
        next = (next + 1) % kPoolBlocks;
    }
    state.SetItemsProcessed(state.iterations());
}

// Transform and quantisation of two blocks, as the MCU loop runs them: the plain routines one
// after the other, the AVX2 ones one after the other, and the fused AVX2 form on the pair.
enum class PairForm { Plain, Avx2, Avx2Fused };

void TransformPairPerBlock(benchmark::State &state, PairForm form) {
    if (!Runnable(state, form != PairForm::Plain)) {
        return;
    }
    const std::vector<int16_t> pool = MakeSamplePool();
    alignas(16) int16_t table[64];
    for (int i = 0; i < 64; ++i) {
        table[i] = static_cast<int16_t>(32768 / (1 + (i >> 3) + (i & 7)));
    }
    alignas(16) int16_t blocks[128];
    size_t next = 0;
    for (auto _ : state) {
        // The copy takes two consecutive pool blocks, 128 values. next only takes even values and
        // stays at most 1022, so the second block is at most block 1023.
        std::memcpy(blocks, &pool[next * 64], sizeof blocks);
        switch (form) {
        case PairForm::Plain:
            for (int16_t *block : {blocks, blocks + 64}) {
                rastrum::encoder::ForwardDctB(block);
                rastrum::encoder::Quantize(block, table);
            }
            break;
        case PairForm::Avx2:
            for (int16_t *block : {blocks, blocks + 64}) {
                rastrum::encoder::ForwardDctBAvx2(block);
                rastrum::encoder::QuantizeAvx2(block, table);
            }
            break;
        case PairForm::Avx2Fused:
            // Both blocks of the pair use the same table here.
            rastrum::encoder::ForwardDctQuantizeBPairAvx2(blocks, table, blocks + 64, table);
            break;
        }
        benchmark::DoNotOptimize(blocks);
        next = (next + 2) % kPoolBlocks;
    }
    // Two blocks count as items per iteration, so the rate is per block and compares directly with
    // the single-block routines above.
    state.SetItemsProcessed(2 * state.iterations());
}

// Quantised blocks as a quality-96 picture gives them: a DC of any size, about a third of the
// AC coefficients non-zero, fewer at high frequencies.
std::vector<int16_t> MakeQuantisedPool() {
    std::vector<int16_t> pool(static_cast<size_t>(kPoolBlocks) * 64, 0);
    std::mt19937 rng(6);
    for (int b = 0; b < kPoolBlocks; ++b) {
        int16_t *block = &pool[static_cast<size_t>(b) * 64];
        block[0] = static_cast<int16_t>(std::uniform_int_distribution<int>(-500, 500)(rng));
        for (int i = 1; i < 64; ++i) {
            // frequency is row plus column, from 0 to 14. A coefficient is left zero when a draw
            // from 0..10 is below frequency. At frequency 1 it is kept 10 times in 11, and from
            // frequency 11 up it is always zero.
            const int frequency = (i >> 3) + (i & 7);
            if (std::uniform_int_distribution<int>(0, 10)(rng) < frequency) {
                continue;
            }
            // The amplitude shrinks with frequency. The limit is 30 at frequency 1 and 10 at
            // frequency 5.
            const int limit = 60 / (1 + frequency);
            block[i] = static_cast<int16_t>(std::uniform_int_distribution<int>(-limit, limit)(rng));
        }
    }
    return pool;
}

void EncodeBlockPerBlock(benchmark::State &state, rastrum::BlockEncoder coder, bool avx2) {
    if (!Runnable(state, avx2)) {
        return;
    }
    const std::vector<int16_t> pool = MakeQuantisedPool();
    CodecProperties record;
    std::memset(&record, 0, sizeof record);
    CodecInit(&record);
    // The output buffer is 16 MiB (1 << 24 bytes).
    std::vector<uint8_t> output(size_t{1} << 24);
    CodecState &codec = record.CodecState;
    codec.JpegBuffer = output.data();
    codec.JpegBufferSize = static_cast<int32_t>(output.size());
    // The standard luminance tables, as a default write installs them.
    static const uint8_t dcCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1};
    static const uint8_t dcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    uint8_t acCounts[16] = {0};
    uint8_t acValues[256];
    for (int i = 0; i < 256; ++i) {
        acValues[i] = static_cast<uint8_t>(i);
    }
    acCounts[7] = 255; // every symbol a code of 8 bits, one of 9
    acCounts[8] = 1;
    HuffmanTable dc{};
    HuffmanTable ac{};
    rastrum::encoder::BuildEncodeTable(dcCounts, dcValues, dc);
    rastrum::encoder::BuildEncodeTable(acCounts, acValues, ac);
    // The DC predictor is passed by pointer and carried from block to block, as one component's
    // blocks follow each other in a scan.
    int32_t predictor = 0;
    size_t next = 0;
    rastrum::encoder::OpenOutput(codec);
    for (auto _ : state) {
        // Output is reopened each time the pool wraps back to block 0. Each pass therefore writes
        // at most 1024 blocks into the buffer before starting over.
        if (next == 0) {
            rastrum::encoder::OpenOutput(codec);
        }
        // The blocks are already quantised, so this times only the entropy coding of each block.
        coder(codec.Stream, &pool[next * 64], &predictor, dc, ac);
        next = (next + 1) % kPoolBlocks;
    }
    CodecFree(&record);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(ForwardDctBPerBlock, Plain, rastrum::encoder::ForwardDctB, false);
BENCHMARK_CAPTURE(ForwardDctBPerBlock, Avx2, rastrum::encoder::ForwardDctBAvx2, true);
BENCHMARK_CAPTURE(QuantizePerBlock, Plain, rastrum::encoder::Quantize, false);
BENCHMARK_CAPTURE(QuantizePerBlock, Avx2, rastrum::encoder::QuantizeAvx2, true);
BENCHMARK_CAPTURE(TransformPairPerBlock, Plain, PairForm::Plain);
BENCHMARK_CAPTURE(TransformPairPerBlock, Avx2, PairForm::Avx2);
BENCHMARK_CAPTURE(TransformPairPerBlock, Avx2Fused, PairForm::Avx2Fused);
BENCHMARK_CAPTURE(EncodeBlockPerBlock, Plain, rastrum::encoder::EncodeBlock, false);
BENCHMARK_CAPTURE(EncodeBlockPerBlock, Avx2, rastrum::encoder::EncodeBlockAvx2, true);

// ---- Ratio Rastrum / libjpeg-turbo

// Rastrum's speed as a multiple of libjpeg-turbo's.
void PrintRatios(const bench::SecondsReporter &report) {
    for (const char *kind :
         {"Sequential1080", "Progressive1080", "Sequential576", "Progressive576"}) {
        const auto rastrum = report.Seconds(std::string("EncodeRastrum/") + kind);
        // report.Seconds comes back empty for a benchmark that did not run or was skipped, which
        // prints "not measured".
        const auto turbo = report.Seconds(std::string("EncodeTurbo/") + kind);
        if (!rastrum || !turbo) {
            std::printf("Speed Rastrum / libjpeg-turbo, %s: not measured\n", kind);
            continue;
        }
        // The ratio is libjpeg-turbo's time over Rastrum's, so a value above 1 means Rastrum is
        // faster. For example, 10 ms against 8 ms prints 1.250.
        std::printf("Speed Rastrum / libjpeg-turbo, %s: %.3f\n", kind, *turbo / *rastrum);
    }
}

} // namespace

int main(int argc, char **argv) {
    // PrintRatios is handed to bench::RunAndPrintRatios as the code that prints the Rastrum /
    // libjpeg-turbo ratios from the measured times.
    return bench::RunAndPrintRatios(argc, argv, PrintRatios);
}
