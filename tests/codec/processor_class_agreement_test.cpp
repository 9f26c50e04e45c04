// Whole files decoded with the plain routines (RASTRUM_USECPU=5) and with the routines this
// processor's own class gets (AVX2 forms on a processor that has them) give the same result code
// and the same bytes: every sampling, both codings, restart markers, extreme coefficients, odd
// sizes, reduced sizes, file and memory input, and damaged data (cut short, bytes changed, the
// fuzzing corpus).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "processor_class.h"
#include "rastrum.h"
#include "support/jpeg_fixtures.h"
#include "support/use_cpu_variable.h"

namespace {

struct Decoded {
    CodecError Result = CODEC_SUCCESS;
    std::vector<uint8_t> Pixels;
};

// Reads the size from the header, then the whole picture in `mode` (memory or file, full or
// reduced size) into `channels`-byte pixels of `colour`.  The buffer has a margin past the
// picture that must stay untouched.
Decoded Decode(std::vector<uint8_t> &jpeg, const std::string &path, int32_t mode, int32_t channels,
               int32_t colour, int32_t scale) {
    Decoded decoded;
    CodecProperties record;
    std::memset(&record, 0, sizeof record);
    if (CodecInit(&record) != CODEC_SUCCESS) {
        decoded.Result = CODEC_MEMORY_ERROR;
        return decoded;
    }
    record.JpegBuffer = jpeg.data();
    record.JpegBufferSize = static_cast<int32_t>(jpeg.size());
    const CodecError header = CodecRead(&record, IO_READ_PARAMETERS_MEMORY);
    const int32_t width = (record.JpegWidth + scale - 1) / scale;
    const int32_t height = (record.JpegHeight + scale - 1) / scale;
    CodecFree(&record);
    if (header != CODEC_SUCCESS || int64_t{width} * height > (1 << 22)) {
        decoded.Result = header;
        return decoded;
    }
    decoded.Pixels.assign(static_cast<size_t>(width) * height * channels + 64, 0xA5);
    std::memset(&record, 0, sizeof record);
    CodecInit(&record);
    record.JpegBuffer = jpeg.data();
    record.JpegBufferSize = static_cast<int32_t>(jpeg.size());
    record.JpegFileName = path.c_str();
    record.PixelBuffer = decoded.Pixels.data();
    record.PixelWidth = width;
    record.PixelHeight = height;
    record.PixelChannels = channels;
    record.PixelColour = colour;
    decoded.Result = CodecRead(&record, mode);
    CodecFree(&record);
    return decoded;
}

struct ReadCase {
    const char *Name;
    int32_t Mode;
    int32_t Channels;
    int32_t Colour;
    int32_t Scale;
};

const ReadCase kReads[] = {
    {"BGR from memory", IO_READ_IMAGE_MEMORY, 3, COLOUR_BGR, 1},
    {"RGB from memory", IO_READ_IMAGE_MEMORY, 3, COLOUR_RGB, 1},
    {"BGR from the file", IO_READ_IMAGE_FILE, 3, COLOUR_BGR, 1},
    {"half size from memory", IO_READ_HALF_MEMORY, 3, COLOUR_BGR, 2},
};

// Decodes the file with both tables in every read and compares.  `damaged` files may fail; a
// failing read from a file may then stop at a different block (the wide reader asks the file for
// more bytes at other moments), so only its result code is compared.
void ExpectSameDecodes(const std::string &path, const std::string &name, bool damaged) {
    std::vector<uint8_t> jpeg = fixtures::ReadFile(path);
    for (const ReadCase &read : kReads) {
        Decoded plain;
        Decoded own;
        {
            fixtures::UseCpuVariable variable("5");
            plain = Decode(jpeg, path, read.Mode, read.Channels, read.Colour, read.Scale);
        }
        {
            fixtures::UseCpuVariable variable(nullptr);
            own = Decode(jpeg, path, read.Mode, read.Channels, read.Colour, read.Scale);
        }
        EXPECT_EQ(own.Result, plain.Result) << name << ", " << read.Name;
        const bool fileFailure = read.Mode == IO_READ_IMAGE_FILE && plain.Result < 0;
        if (!fileFailure) {
            EXPECT_TRUE(own.Pixels == plain.Pixels) << name << ", " << read.Name;
        }
        if (!damaged) {
            EXPECT_EQ(plain.Result, CODEC_SUCCESS) << name << ", " << read.Name;
        }
    }
}

struct FileCase {
    const char *Name;
    const char *Arguments;
    int Width;
    int Height;
    int Channels;
};

const FileCase kFiles[] = {
    {"baseline_420_q96", "-quality 96 -sample 2x2", 720, 576, 3},
    {"baseline_422_q96", "-quality 96 -sample 2x1", 333, 200, 3},
    {"baseline_444_q90", "-quality 90 -sample 1x1", 200, 150, 3},
    {"baseline_420_q100_optimised", "-quality 100 -sample 2x2 -optimize", 257, 129, 3},
    {"baseline_420_q20", "-quality 20 -sample 2x2", 300, 300, 3},
    {"baseline_420_restart_1", "-quality 96 -sample 2x2 -restart 1b", 161, 97, 3},
    {"baseline_422_restart_row", "-quality 75 -sample 2x1 -restart 1", 250, 60, 3},
    {"grey_q96", "-quality 96 -grayscale", 130, 70, 1},
    {"progressive_420_q96", "-quality 96 -sample 2x2 -progressive", 720, 576, 3},
    {"progressive_422_q100", "-quality 100 -sample 2x1 -progressive", 201, 133, 3},
    {"progressive_444_restart", "-quality 85 -sample 1x1 -progressive -restart 2b", 99, 77, 3},
    {"odd_17x9", "-quality 96 -sample 2x2", 17, 9, 3},
    {"row_1000x1", "-quality 96 -sample 2x2 -progressive", 1000, 1, 3},
};

TEST(ProcessorClassAgreement, ValidFilesDecodeToTheSameBytes) {
    if (!fixtures::ReferenceToolsAvailable()) {
        GTEST_SKIP() << "cjpeg is not installed";
    }
    for (const FileCase &file : kFiles) {
        const fixtures::Picture picture =
            fixtures::MakeRichPicture(file.Width, file.Height, file.Channels, 11);
        const std::string path =
            fixtures::EncodeWithCjpeg(picture, file.Arguments, std::string(file.Name) + ".jpg");
        ExpectSameDecodes(path, file.Name, false);
    }
}

TEST(ProcessorClassAgreement, DamagedFilesFailOrDecodeAlike) {
    if (!fixtures::ReferenceToolsAvailable()) {
        GTEST_SKIP() << "cjpeg is not installed";
    }
    std::mt19937 random(31);
    for (const FileCase &file : kFiles) {
        const fixtures::Picture picture =
            fixtures::MakeRichPicture(file.Width, file.Height, file.Channels, 12);
        const std::string source =
            fixtures::EncodeWithCjpeg(picture, file.Arguments, std::string(file.Name) + ".jpg");
        const std::vector<uint8_t> bytes = fixtures::ReadFile(source);
        // Cut inside the entropy-coded data, and bytes changed there (some into 0xFF).
        for (int variant = 0; variant < 4; ++variant) {
            std::vector<uint8_t> damaged = bytes;
            const size_t start = damaged.size() / 3;
            if (variant == 0) {
                damaged.resize(damaged.size() * 2 / 3);
            } else {
                for (int change = 0; change < 4 * variant; ++change) {
                    const size_t at = start + random() % (damaged.size() - start - 2);
                    damaged[at] =
                        random() % 3 == 0 ? uint8_t{0xFF} : static_cast<uint8_t>(random());
                }
            }
            const std::string name = std::string(file.Name) + " damaged " + std::to_string(variant);
            const std::string path = fixtures::TempDirectory() + "/" + file.Name + "_damaged_" +
                                     std::to_string(variant) + ".jpg";
            fixtures::WriteFile(path, damaged);
            ExpectSameDecodes(path, name, true);
        }
    }
}

TEST(ProcessorClassAgreement, FuzzingCorpusDecodesAlike) {
    int replayed = 0;
    for (const auto &entry :
         std::filesystem::recursive_directory_iterator(FUZZ_CORPUS_DIR "/headers")) {
        if (entry.is_regular_file()) {
            ExpectSameDecodes(entry.path().string(), entry.path().filename().string(), true);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no corpus under " << FUZZ_CORPUS_DIR;
}

} // namespace
