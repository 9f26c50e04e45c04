// DecodeJPGFileToGeneralBuffer: the two-call protocol, its failure paths with the buffer-release
// rule, and the colours of every kind of coded data.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bridge/libjpeg_writer.h"
#include "rastrum.h"
#include "support/jpeg_fixtures.h"
#include "support/rastrum_decode.h"

namespace {

using fixtures::Picture;

// FillResult keeps its 0 default when the size query fails, because the fill call is then skipped.
struct Decoded {
    CodecError SizeResult = 0;
    CodecError FillResult = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Channels = 0;
    Picture Bgr;
};

// The protocol as the working image runs it: size query, malloc, fill.
Decoded DecodeThroughBridge(const std::string &path) {
    Decoded d;
    // A null buffer pointer makes the first call a size query: it reports width, height and
    // channels and must leave the pointer null.
    uint8_t *buffer = nullptr;
    d.SizeResult =
        DecodeJPGFileToGeneralBuffer(path.c_str(), &d.Width, &d.Height, &d.Channels, &buffer);
    EXPECT_EQ(buffer, nullptr);
    if (d.SizeResult != 0) {
        return d;
    }
    // The size_t cast makes the whole product size_t, so large pictures do not overflow int; for
    // 640 x 480 x 3 that is 921600 bytes.
    const size_t size = size_t(d.Width) * d.Height * d.Channels;
    buffer = static_cast<uint8_t *>(std::malloc(size));
    // The original pointer is kept so the success check can confirm the bridge did not swap
    // buffers.
    uint8_t *const given = buffer;
    d.FillResult =
        DecodeJPGFileToGeneralBuffer(path.c_str(), &d.Width, &d.Height, &d.Channels, &buffer);
    if (d.FillResult == 0) {
        EXPECT_EQ(buffer, given) << "a successful fill keeps the caller's pointer";
        d.Bgr = Picture{d.Width, d.Height, 3, std::vector<uint8_t>(buffer, buffer + size)};
    } else {
        // On failure the bridge frees and nulls the pointer, so the free below receives null and
        // nothing is released twice.
        EXPECT_EQ(buffer, nullptr) << "a failed fill releases the buffer";
    }
    std::free(buffer);
    return d;
}

std::string TempPath(const std::string &name) {
    return fixtures::TempDirectory() + "/" + name;
}

TEST(DecodeBridge, SizeQueryThenFillGivesThePictureInBlueGreenRedOrder) {
    // Both the encode and the reference decode depend on the external command-line tools, so the
    // test stops here without them.
    ASSERT_TRUE(fixtures::ReferenceToolsAvailable());
    const Picture source = fixtures::MakeRichPicture(640, 480, 3, 5);
    const std::string path = fixtures::EncodeWithCjpeg(source, "-quality 95", "bridge_640.jpg");

    const Decoded d = DecodeThroughBridge(path);
    ASSERT_EQ(d.SizeResult, 0) << CodecErrorText(d.SizeResult);
    EXPECT_EQ(d.Width, 640);
    EXPECT_EQ(d.Height, 480);
    EXPECT_EQ(d.Channels, 3);
    ASSERT_EQ(d.FillResult, 0) << CodecErrorText(d.FillResult);

    // Rastrum replicates chroma like djpeg -nosmooth; two accurate decoders differ a little.
    const Picture reference = fixtures::DecodeWithDjpeg(path, "-dct int -nosmooth");
    const fixtures::Difference diff =
        fixtures::ComparePictures(fixtures::BgrToRgb(d.Bgr), reference);
    EXPECT_LE(diff.Largest, 6);
    EXPECT_LE(diff.Mean, 0.8);
    // The first three bytes are the top-left pixel's blue, green and red.
    EXPECT_NEAR(d.Bgr.Pixels[0], reference.Pixels[2], 6);
    EXPECT_NEAR(d.Bgr.Pixels[2], reference.Pixels[0], 6);
}

// A one-component file still comes out as three channels, each holding the grey value.
TEST(DecodeBridge, GreyFileGivesThreeEqualChannels) {
    const Picture grey = fixtures::MakeRichPicture(37, 21, 1, 2);
    const std::string path = fixtures::EncodeWithCjpeg(grey, "-grayscale", "bridge_grey.jpg");
    const Decoded d = DecodeThroughBridge(path);
    ASSERT_EQ(d.FillResult, 0);
    // 37 x 21 pixels x 3 bytes = 2331 bytes, which confirms the channel count the bridge reports.
    ASSERT_EQ(d.Bgr.Pixels.size(), size_t(37 * 21 * 3));
    for (size_t i = 0; i < d.Bgr.Pixels.size(); i += 3) {
        ASSERT_EQ(d.Bgr.Pixels[i], d.Bgr.Pixels[i + 1]) << "pixel " << i / 3;
        ASSERT_EQ(d.Bgr.Pixels[i], d.Bgr.Pixels[i + 2]) << "pixel " << i / 3;
    }
}

// cjpeg -rgb stores R, G and B untransformed under an Adobe segment with transform 0; decoding
// them as YCbCr would give wrong colours.
TEST(DecodeBridge, RgbCodedFileKeepsItsColours) {
    const Picture source = fixtures::MakeRichPicture(48, 40, 3, 9);
    const std::string path =
        fixtures::EncodeWithCjpeg(source, "-rgb -quality 100", "bridge_rgb.jpg");
    const Decoded d = DecodeThroughBridge(path);
    ASSERT_EQ(d.FillResult, 0) << CodecErrorText(d.FillResult);
    const Picture reference = fixtures::DecodeWithDjpeg(path, "-dct int -nosmooth");
    const fixtures::Difference diff =
        fixtures::ComparePictures(fixtures::BgrToRgb(d.Bgr), reference);
    EXPECT_LE(diff.Largest, 3);
    const fixtures::Difference toSource =
        fixtures::ComparePictures(fixtures::BgrToRgb(d.Bgr), source);
    // Apart from agreeing with the reference decoder, quality 100 RGB coding must also stay close
    // to the source picture.
    EXPECT_LE(toSource.Mean, 1.0);
}

// Name labels the test, Coding picks plain CMYK or YCCK, and Adobe says whether the file carries
// the Adobe segment.
struct FourComponentCase {
    const char *Name;
    fixtures::FourComponentCoding Coding;
    bool Adobe;
};

// Test listings name the case instead of dumping the record's bytes.
void PrintTo(const FourComponentCase &c, std::ostream *out) {
    *out << c.Name;
}

class FourComponentBridge : public testing::TestWithParam<FourComponentCase> {};

// CMYK samples spanning every combination of ink levels, smooth enough to survive quality 100.
std::vector<uint8_t> MakeCmykSamples(int width, int height) {
    // Four bytes per pixel: C ramps with x, M with y, Y along the diagonal, and K falls by 40
    // every 8 columns. For width 48 that gives K = 255, 215, 175, 135, 95, 55. Width and height
    // must each be at least 2, since the ramps divide by width - 1 and height - 1.
    std::vector<uint8_t> cmyk;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs from 0 at x = 0 to 255 at x = width - 1.
            cmyk.push_back(static_cast<uint8_t>(x * 255 / (width - 1)));
            cmyk.push_back(static_cast<uint8_t>(y * 255 / (height - 1)));
            cmyk.push_back(static_cast<uint8_t>((x + y) * 255 / (width + height - 2)));
            cmyk.push_back(static_cast<uint8_t>(255 - (x / 8) * 40));
        }
    }
    return cmyk;
}

TEST_P(FourComponentBridge, ComesOutAsTheColourTheInkMakes) {
    const FourComponentCase &c = GetParam();
    const int width = 48;
    const int height = 32;
    const std::vector<uint8_t> cmyk = MakeCmykSamples(width, height);
    // Each case writes its own file, so the parameterised runs do not overwrite one another.
    const std::string path = TempPath(std::string("bridge_") + c.Name + ".jpg");
    fixtures::WriteFourComponentJpeg(path, width, height, cmyk, c.Coding, c.Adobe);

    const Decoded d = DecodeThroughBridge(path);
    ASSERT_EQ(d.SizeResult, 0) << c.Name << ": " << CodecErrorText(d.SizeResult);
    // Four components are converted to three colour channels, not passed through.
    EXPECT_EQ(d.Channels, 3);
    ASSERT_EQ(d.FillResult, 0) << c.Name << ": " << CodecErrorText(d.FillResult);

    // Adobe files hold inverted samples (255 = no ink); without the segment they hold ink.
    double total = 0;
    int largest = 0;
    for (int i = 0; i < width * height; ++i) {
        const uint8_t *ink = &cmyk[size_t(i) * 4];
        for (int channel = 0; channel < 3; ++channel) {
            // Output is blue, green, red, so channel 0 takes ink[2] (Y), channel 1 takes ink[1]
            // (M) and channel 2 takes ink[0] (C).
            const int sample = ink[2 - channel];
            const int black = ink[3];
            const double expected =
                c.Adobe ? sample * black / 255.0 : (255 - sample) * (255 - black) / 255.0;
            // Adding 0.5 rounds the expected value to the nearest integer before it is compared
            // with the byte.
            const int error = std::abs(d.Bgr.Pixels[size_t(i) * 3 + channel] - int(expected + 0.5));
            largest = std::max(largest, error);
            total += error;
        }
    }
    EXPECT_LE(largest, 4) << c.Name;
    EXPECT_LE(total / (width * height * 3), 1.0) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    AdobeAndPlain, FourComponentBridge,
    testing::Values(FourComponentCase{"adobe_inverted_cmyk", fixtures::FourComponentCoding::Cmyk,
                                      true},
                    FourComponentCase{"adobe_ycck", fixtures::FourComponentCoding::Ycck, true},
                    FourComponentCase{"plain_cmyk", fixtures::FourComponentCoding::Cmyk, false}),
    [](const testing::TestParamInfo<FourComponentCase> &caseInfo) {
        // The names use only letters and underscores, which gtest accepts in parameter names.
        return std::string(caseInfo.param.Name);
    });

// Two components have no colour meaning: they come out as they are in the first two bytes of
// each pixel, and the third byte is 0, not what the buffer held before.
TEST(DecodeBridge, TwoComponentFileLeavesNoUninitialisedBytes) {
    const int width = 24;
    const int height = 16;
    std::vector<uint8_t> samples(size_t(width) * height * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Even bytes are the first component (40) and odd bytes the second (200), matching the 40
        // and 200 checked below.
        samples[i] = i % 2 ? 200 : 40;
    }
    const std::string path = TempPath("bridge_two_components.jpg");
    fixtures::WriteUnknownComponentsJpeg(path, width, height, 2, samples);

    int32_t w = 0, h = 0, c = 0;
    uint8_t *buffer = nullptr;
    // The size query is made directly here so the buffer can be filled with a marker byte before
    // the decode.
    ASSERT_EQ(DecodeJPGFileToGeneralBuffer(path.c_str(), &w, &h, &c, &buffer), 0);
    ASSERT_EQ(c, 3);
    buffer = static_cast<uint8_t *>(std::malloc(size_t(w) * h * 3));
    // The 0xAB fill makes a third byte of 0 prove that the bridge wrote it rather than leaving the
    // old contents.
    std::memset(buffer, 0xAB, size_t(w) * h * 3);
    ASSERT_EQ(DecodeJPGFileToGeneralBuffer(path.c_str(), &w, &h, &c, &buffer), 0);
    for (int i = 0; i < w * h; ++i) {
        // Quality 95 is lossy, so the two component values may move a little from 40 and 200.
        EXPECT_NEAR(buffer[i * 3], 40, 3) << "pixel " << i;
        EXPECT_NEAR(buffer[i * 3 + 1], 200, 3) << "pixel " << i;
        ASSERT_EQ(buffer[i * 3 + 2], 0) << "pixel " << i;
    }
    std::free(buffer);
}

// Expected is the code the size query must return for these bytes.
struct FailureCase {
    const char *Name;
    std::vector<uint8_t> Bytes; // empty: the file does not exist
    CodecError Expected;
};

TEST(DecodeBridge, SizeQueryFailuresReportTheCodeWithZeroSizes) {
    const std::vector<FailureCase> cases = {
        {"missing", {}, CODEC_INVALID_FILE_NAME},
        {"not_jpeg", {'B', 'M', 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}, CODEC_NOT_JPEG},
    };
    for (const FailureCase &c : cases) {
        const std::string path = TempPath(std::string("failure_") + c.Name);
        // With no bytes no file is written, which gives the missing-file case.
        if (!c.Bytes.empty()) {
            fixtures::WriteFile(path, c.Bytes);
        }
        // The 7s make it visible that a failed query sets each size to zero.
        int32_t width = 7, height = 7, channels = 7;
        uint8_t *buffer = nullptr;
        EXPECT_EQ(DecodeJPGFileToGeneralBuffer(path.c_str(), &width, &height, &channels, &buffer),
                  c.Expected)
            << c.Name;
        EXPECT_EQ(width, 0) << c.Name;
        EXPECT_EQ(height, 0) << c.Name;
        EXPECT_EQ(channels, 0) << c.Name;
        EXPECT_EQ(buffer, nullptr) << c.Name;
    }
}

// A header that reads well and scan data that does not: the fill fails and releases the buffer
// (the sanitizer build would report a leak or a double free otherwise).
TEST(DecodeBridge, CorruptDataReleasesTheBuffer) {
    const Picture source = fixtures::MakeRichPicture(64, 64, 3, 4);
    const std::string good = fixtures::EncodeWithCjpeg(source, "-quality 90", "bridge_good.jpg");
    std::vector<uint8_t> bytes = fixtures::ReadFile(good);
    // Half the file keeps the header intact but cuts the scan data, so only the fill can fail.
    bytes.resize(bytes.size() / 2); // cut in the middle of the scan data, no EOI
    const std::string path = TempPath("bridge_truncated.jpg");
    fixtures::WriteFile(path, bytes);

    const Decoded d = DecodeThroughBridge(path);
    ASSERT_EQ(d.SizeResult, 0);
    // Failure codes are below zero, which is what this check relies on.
    EXPECT_LT(d.FillResult, 0) << "a cut file must not decode as a success";
}

TEST(DecodeBridge, FillRefusesAFileThatChangedSizeSinceTheSizeQuery) {
    const std::string small =
        fixtures::EncodeWithCjpeg(fixtures::MakeRichPicture(16, 16, 3), "", "bridge_small.jpg");
    const std::string large =
        fixtures::EncodeWithCjpeg(fixtures::MakeRichPicture(64, 48, 3), "", "bridge_large.jpg");
    int32_t width = 0, height = 0, channels = 0;
    uint8_t *buffer = nullptr;
    ASSERT_EQ(DecodeJPGFileToGeneralBuffer(small.c_str(), &width, &height, &channels, &buffer), 0);
    // 16 x 16 x 3 = 768 bytes, sized for the small file.
    buffer = static_cast<uint8_t *>(std::malloc(size_t(width) * height * channels));
    // The in/out arguments still hold 16, 16, 3 from the first call, so a 64 x 48 file does not
    // match them and is refused. The refused fill also releases the 768-byte buffer.
    EXPECT_EQ(DecodeJPGFileToGeneralBuffer(large.c_str(), &width, &height, &channels, &buffer),
              CODEC_INVALID_PROPERTIES);
    EXPECT_EQ(buffer, nullptr);
}

TEST(DecodeBridge, NullArgumentsAreRefused) {
    int32_t value = 0;
    uint8_t *buffer = nullptr;
    // Each call leaves out a different argument. The path and the first size are also tried as
    // null.
    EXPECT_EQ(DecodeJPGFileToGeneralBuffer("x.jpg", nullptr, &value, &value, &buffer),
              CODEC_INVALID_PROPERTIES);
    EXPECT_EQ(DecodeJPGFileToGeneralBuffer("x.jpg", &value, &value, &value, nullptr),
              CODEC_INVALID_PROPERTIES);
    EXPECT_EQ(DecodeJPGFileToGeneralBuffer(nullptr, &value, &value, &value, &buffer),
              CODEC_INVALID_PROPERTIES);
}

} // namespace
