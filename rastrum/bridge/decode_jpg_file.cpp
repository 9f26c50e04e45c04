// DecodeJPGFileToGeneralBuffer: a JPEG file into a caller's GeneralBuffer (blue, green, red,
// rows top-down, no padding), in two calls: one that reports the size, one that fills.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "call_guard.h"
#include "four_component_colour.h"
#include "rastrum.h"

namespace rastrum {

namespace {

struct FreeDeleter {
    void operator()(uint8_t *p) const { std::free(p); }
};

// Four-component pictures are decoded into a C, M, Y, K scratch buffer and converted: the codec
// itself hands such files out only as their raw components.
CodecError DecodeFourComponents(CodecProperties &record, uint8_t *bgr) {
    const size_t pixels = size_t(record.JpegWidth) * size_t(record.JpegHeight);
    std::unique_ptr<uint8_t, FreeDeleter> cmyk(static_cast<uint8_t *>(std::malloc(pixels * 4)));
    if (!cmyk) {
        return CODEC_MEMORY_ERROR;
    }
    // Without an Adobe segment the header read leaves the colour undecided; such files hold
    // plain, untransformed ink amounts.
    const bool adobe = record.CodecState.AdobeSeen != 0;
    if (!adobe) {
        record.JpegColour = COLOUR_RGB_PLUS;
    }
    record.PixelBuffer = cmyk.get();
    record.PixelChannels = 4;
    record.PixelColour = COLOUR_RGB_PLUS;
    const CodecError result = CodecRead(&record, IO_READ_IMAGE_FILE);
    if (result == CODEC_SUCCESS) {
        FourComponentToBgr(cmyk.get(), bgr, pixels,
                           adobe ? InkStorage::Inverted : InkStorage::Plain);
    }
    return result;
}

// Fills width, height and channels once the header is read; `working` is the caller's buffer,
// null for a size query.  `bufferTaken` tells whether the buffer was used.
CodecError DecodeFile(const char *fileName, int32_t givenWidth, int32_t givenHeight, int32_t &width,
                      int32_t &height, int32_t &channels, uint8_t *working, bool &bufferTaken) {
    CodecProperties record{};
    CodecError result = CodecInit(&record);
    if (result == CODEC_SUCCESS) {
        record.JpegFileName = fileName;
        result = CodecRead(&record, IO_READ_PARAMETERS_FILE);
    }
    if (result == CODEC_SUCCESS) {
        // A caller filling a buffer tells the size it allocated for; a file that has changed
        // since the size query would not fit it.
        const bool sizeGiven = givenWidth != 0 && givenHeight != 0;
        const bool sizeChanged = record.JpegWidth != givenWidth || record.JpegHeight != givenHeight;
        width = record.JpegWidth;
        height = record.JpegHeight;
        channels = 3;
        if (working != nullptr) {
            bufferTaken = true;
            if (sizeGiven && sizeChanged) {
                result = CODEC_INVALID_PROPERTIES;
            } else {
                record.PixelWidth = width;
                record.PixelHeight = height;
                record.PixelChannels = 3;
                record.PixelColour = COLOUR_BGR;
                record.PixelRowPadding = 0;
                record.PixelBuffer = working;
                // Three components keep the colour the header read reported: YCbCr, or RGB for
                // an Adobe file with transform 0.
                if (record.JpegChannels == 1) {
                    record.JpegColour = COLOUR_GREY;
                } else if (record.JpegChannels != 3 && record.JpegChannels != 4) {
                    // Components without a colour meaning are handed out as they are, one per
                    // byte; bytes no component reaches are 0 rather than whatever the buffer
                    // held.
                    record.JpegColour = COLOUR_OTHER;
                    record.PixelColour = COLOUR_OTHER;
                    std::memset(working, 0, size_t(width) * size_t(height) * 3);
                }
                result = record.JpegChannels == 4 ? DecodeFourComponents(record, working)
                                                  : CodecRead(&record, IO_READ_IMAGE_FILE);
            }
        }
    }
    CodecFree(&record);
    return result;
}

} // namespace

} // namespace rastrum

extern "C" RASTRUM_API CodecError DecodeJPGFileToGeneralBuffer(const char *fileName, int32_t *width,
                                                               int32_t *height, int32_t *channels,
                                                               uint8_t **buffer) {
    if (width == nullptr || height == nullptr || channels == nullptr || buffer == nullptr) {
        return CODEC_INVALID_PROPERTIES;
    }
    int32_t w = 0;
    int32_t h = 0;
    int32_t c = 0;
    uint8_t *working = *buffer;
    bool bufferTaken = false;
    const CodecError result = rastrum::GuardedCall([&] {
        return rastrum::DecodeFile(fileName, *width, *height, w, h, c, working, bufferTaken);
    });
    // A failed fill releases the caller's buffer, so the caller never keeps a half-decoded
    // picture; a failure before the header was read leaves it alone but hands back null.
    if (result < 0) {
        if (bufferTaken) {
            std::free(working);
        }
        working = nullptr;
    }
    *width = w;
    *height = h;
    *channels = c;
    *buffer = working;
    return result;
}
