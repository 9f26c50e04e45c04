// EncodeJPGFileFromGeneralBuffer: refusals that must leave no file, and the written file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "rastrum.h"
#include "support/jpeg_fixtures.h"

namespace {

std::string TempPath(const std::string &name) {
    return fixtures::TempDirectory() + "/" + name;
}

struct EncodeRefusal {
    const char *Name;
    int32_t Channels;
    bool NullBuffer;
    CodecError Expected;
};

TEST(EncodeBridge, RefusalsWriteNoFile) {
    // 8 x 8 x 4 = 256 bytes, large enough for the four-channel case as well.
    std::vector<uint8_t> pixels(8 * 8 * 4, 128);
    const EncodeRefusal cases[] = {
        {"four_channels", 4, false, CODEC_UNSUPPORTED_BYTES_PER_PIXEL},
        {"one_channel", 1, false, CODEC_UNSUPPORTED_BYTES_PER_PIXEL},
        {"null_buffer", 3, true, CODEC_INVALID_PROPERTIES},
    };
    for (const EncodeRefusal &c : cases) {
        const std::string path = TempPath(std::string("refused_") + c.Name + ".jpg");
        int32_t width = 8, height = 8, channels = c.Channels, quality = 90;
        uint8_t *buffer = c.NullBuffer ? nullptr : pixels.data();
        EXPECT_EQ(EncodeJPGFileFromGeneralBuffer(path.c_str(), &width, &height, &channels, &quality,
                                                 &buffer),
                  c.Expected)
            << c.Name;
        // A refused encode must not leave an empty or partial file at the path.
        EXPECT_FALSE(std::filesystem::exists(path)) << c.Name;
    }
}

TEST(EncodeBridge, NullArgumentsAreRefused) {
    // One variable serves as width, height and channels, since only the null arguments matter
    // here.
    int32_t value = 8;
    uint8_t *buffer = nullptr;
    EXPECT_EQ(EncodeJPGFileFromGeneralBuffer("x.jpg", &value, &value, &value, nullptr, &buffer),
              CODEC_INVALID_PROPERTIES);
    EXPECT_EQ(EncodeJPGFileFromGeneralBuffer("x.jpg", &value, &value, &value, &value, nullptr),
              CODEC_INVALID_PROPERTIES);
}

TEST(EncodeBridge, RoundTripKeepsTheSizeAndWritesTheCreditComment) {
    const fixtures::Picture source = fixtures::MakeRichPicture(64, 40, 3, 8);
    // The bridge takes blue, green, red order, so red and blue are swapped in each pixel of the
    // RGB source.
    std::vector<uint8_t> bgr(source.Pixels);
    for (size_t i = 0; i < bgr.size(); i += 3) {
        std::swap(bgr[i], bgr[i + 2]);
    }
    const std::string path = TempPath("round_trip.jpg");
    int32_t width = 64, height = 40, channels = 3, quality = 96;
    uint8_t *buffer = bgr.data();
    const CodecError written =
        EncodeJPGFileFromGeneralBuffer(path.c_str(), &width, &height, &channels, &quality, &buffer);
    ASSERT_EQ(written, 0) << CodecErrorText(written);

    int32_t w = 0, h = 0, c = 0;
    uint8_t *decoded = nullptr;
    // The decode here is only a size query, so the pointer stays null and there is nothing to
    // free.
    ASSERT_EQ(DecodeJPGFileToGeneralBuffer(path.c_str(), &w, &h, &c, &decoded), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(c, 3);

    const std::vector<uint8_t> file = fixtures::ReadFile(path);
    const std::string credit = "; Encoded with Rastrum";
    bool found = false;
    // Stopping at i + 4 keeps the marker and its two length bytes within the file.
    for (size_t i = 0; i + 4 < file.size() && !found; ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xFE) {
            // The big-endian length counts its own two bytes, so the text is length - 2 bytes
            // starting at i + 4; a length of 24 gives 22 bytes.
            const size_t length = size_t(file[i + 2]) << 8 | file[i + 3];
            const std::string text(file.begin() + long(i) + 4,
                                   file.begin() + long(i) + 2 + long(length));
            // The comment is cut at its first NUL, if it has one, so the suffix check sees only
            // the text.
            const std::string trimmed = text.substr(0, text.find('\0'));
            found = trimmed.size() >= credit.size() &&
                    trimmed.compare(trimmed.size() - credit.size(), credit.size(), credit) == 0;
        }
    }
    EXPECT_TRUE(found) << "no COM segment ending with \"" << credit << "\"";
}

TEST(EncodeBridge, UncreatablePathIsRefused) {
    std::vector<uint8_t> pixels(8 * 8 * 3, 128);
    int32_t width = 8, height = 8, channels = 3, quality = 90;
    uint8_t *buffer = pixels.data();
    // The folders do not exist, so the encoder cannot create the file.
    const std::string path = TempPath("no/such/folder/x.jpg");
    const CodecError result =
        EncodeJPGFileFromGeneralBuffer(path.c_str(), &width, &height, &channels, &quality, &buffer);
    // Only a failure code below zero is required, not a particular one.
    EXPECT_LT(result, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
