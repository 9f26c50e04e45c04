// EncodeJPGFileFromGeneralBuffer: a GeneralBuffer (blue, green, red, rows top-down, no padding)
// into a baseline JPEG file with 4:2:0 chroma and a credit comment.
#include <cstring>

#include "call_guard.h"
#include "rastrum.h"

namespace rastrum {

namespace {

constexpr char kCreditText[] = "Calmview 0.8.1.1 flicker removal; Encoded with Rastrum";

CodecError EncodeFile(const char *fileName, int32_t width, int32_t height, int32_t channels,
                      int32_t quality, uint8_t *pixels) {
    CodecProperties record{};
    CodecError result = CodecInit(&record);
    if (result == CODEC_SUCCESS) {
        if (channels != 3) {
            // Only three-byte pixels are taken; nothing is written for anything else.
            result = CODEC_UNSUPPORTED_BYTES_PER_PIXEL;
        } else {
            // The codec reads the comment and never writes to it; the record just has no
            // const pointer for it.
            uint8_t comment[sizeof kCreditText];
            std::memcpy(comment, kCreditText, sizeof kCreditText);
            record.PixelWidth = width;
            record.PixelHeight = height;
            record.PixelBuffer = pixels;
            record.PixelRowPadding = 0;
            record.PixelChannels = 3;
            record.PixelColour = COLOUR_BGR;
            record.JpegFileName = fileName;
            record.JpegWidth = width;
            record.JpegHeight = height;
            record.JpegChannels = 3;
            record.JpegColour = COLOUR_YCBCR;
            record.JpegSubsampling = SUBSAMPLING_420;
            record.Quality = quality;
            record.CodecState.CommentText = comment;
            record.CodecState.CommentSize = static_cast<uint16_t>(std::strlen(kCreditText));
            result = CodecWrite(&record, IO_WRITE_IMAGE_FILE);
        }
    }
    CodecFree(&record);
    return result;
}

} // namespace

} // namespace rastrum

extern "C" RASTRUM_API CodecError EncodeJPGFileFromGeneralBuffer(const char *fileName,
                                                                 int32_t *width, int32_t *height,
                                                                 int32_t *channels,
                                                                 int32_t *quality,
                                                                 uint8_t **buffer) {
    if (width == nullptr || height == nullptr || channels == nullptr || quality == nullptr ||
        buffer == nullptr) {
        return CODEC_INVALID_PROPERTIES;
    }
    return rastrum::GuardedCall([&] {
        return rastrum::EncodeFile(fileName, *width, *height, *channels, *quality, *buffer);
    });
}
