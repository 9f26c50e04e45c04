/*
 * Drives the Rastrum encoder from test requests and inspects what it produces. PixelsFor converts
 * a picture into the channel layout and colour order a request asks for, and EncodeWithRastrum
 * copies those pixels into padded, optionally bottom-up rows before calling CodecWrite to a file
 * or memory buffer. SplitSegments, MarkerList and Psnr examine the JPEG bytes and decoded quality,
 * and DecodeBytesWithDjpeg writes bytes to the scratch directory for djpeg.
 */
#include "support/rastrum_encode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace fixtures {

namespace {

int ChannelsFor(const Picture &picture, const EncodeRequest &request) {
    // Pixel subsampling 2 stores two bytes per pixel regardless of the other request fields.
    if (request.PixelSubsampling == 2) {
        return 2;
    }
    if (request.PixelChannels != 0) {
        return request.PixelChannels;
    }
    return request.PixelColour == COLOUR_RGB_PLUS ? 4 : picture.Channels;
}

uint8_t Clamp(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

std::vector<uint8_t> PixelsFor(const Picture &picture, const EncodeRequest &request) {
    const size_t count = static_cast<size_t>(picture.Width) * picture.Height;
    const int channels = ChannelsFor(picture, request);
    std::vector<uint8_t> pixels(count * channels);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t *in = &picture.Pixels[i * picture.Channels];
        uint8_t *out = &pixels[i * channels];
        if (picture.Channels == 1) {
            std::memset(out, in[0], size_t(channels));
            continue;
        }
        const int r = in[0], g = in[1], b = in[2];
        if (request.PixelColour == COLOUR_YCBCR) {
            // Fixed-point JFIF YCbCr with coefficients scaled by 256; for r = g = b = 100 this
            // gives Y 100, Cb 128, Cr 128.
            const uint8_t ycc[3] = {Clamp(((77 * r + 150 * g + 29 * b + 128) >> 8)),
                                    Clamp(((128 * b - 43 * r - 85 * g + 128) >> 8) + 128),
                                    Clamp(((128 * r - 107 * g - 21 * b + 128) >> 8) + 128)};
            if (request.PixelSubsampling == 2) {
                out[0] = ycc[0];
                // Even columns carry Cb and odd columns Cr next to each pixel's own Y.
                out[1] = ycc[(i % picture.Width) % 2 == 0 ? 1 : 2];
            } else {
                std::memcpy(out, ycc, 3);
            }
            continue;
        }
        const bool reversed = request.PixelColour == COLOUR_BGR;
        out[0] = in[reversed ? 2 : 0];
        out[1] = in[1];
        out[2] = in[reversed ? 0 : 2];
        for (int k = 3; k < channels; ++k) {
            // Extra channels are derived from green and wrap modulo 256; with green 200 the fourth
            // channel is 55.
            out[k] = static_cast<uint8_t>(255 - in[1] + 17 * (k - 3));
        }
    }
    return pixels;
}

EncodeResult EncodeWithRastrum(const Picture &picture, const EncodeRequest &request) {
    EncodeResult result;
    std::vector<uint8_t> pixels = PixelsFor(picture, request);
    const int channels = ChannelsFor(picture, request);
    const size_t rowBytes = static_cast<size_t>(picture.Width) * channels;
    const size_t stride = rowBytes + static_cast<size_t>(request.RowPadding);
    // Padding bytes between rows keep the value 0xEE.
    std::vector<uint8_t> rows(stride * picture.Height, 0xEE);
    for (int y = 0; y < picture.Height; ++y) {
        // For bottom-up requests the first picture row is stored last, and the negative
        // PixelHeight below reports that order to the codec.
        const int stored = request.BottomUp ? picture.Height - 1 - y : y;
        std::memcpy(&rows[stride * stored], &pixels[rowBytes * y], rowBytes);
    }
    const bool memory = request.Mode % 2 == 1;
    // The memory target holds twice the raw pixel size plus 4096 bytes, for example 5632 bytes for
    // a 16x16 RGB picture.
    std::vector<uint8_t> target(memory ? rowBytes * picture.Height * 2 + 4096 : 0);
    const std::string path = request.Path.empty() ? TempDirectory() + "/encoded.jpg" : request.Path;

    CodecProperties record;
    std::memset(&record, 0, sizeof record);
    EXPECT_EQ(CodecInit(&record), 0);
    record.PixelBuffer = rows.data();
    record.PixelWidth = picture.Width;
    record.PixelHeight = request.BottomUp ? -picture.Height : picture.Height;
    record.PixelRowPadding = request.RowPadding;
    // The two-byte subsampled layout is still passed as 3 channels, with PixelSubsampling
    // describing the packing.
    record.PixelChannels = request.PixelSubsampling == 2 ? 3 : channels;
    record.PixelColour = request.PixelColour;
    record.PixelSubsampling = request.PixelSubsampling;
    record.JpegWidth = picture.Width;
    record.JpegHeight = picture.Height;
    record.JpegChannels = request.JpegChannels;
    record.JpegColour = request.JpegColour;
    record.JpegSubsampling = request.Subsampling;
    record.Quality = request.Quality;
    if (memory) {
        record.JpegBuffer = target.data();
        record.JpegBufferSize = static_cast<int32_t>(target.size());
    } else {
        record.JpegFileName = path.c_str();
    }
    CodecState &state = record.CodecState;
    state.DctMethod = request.DctMethod;
    state.Progressive = request.Progressive;
    state.RestartInterval = request.RestartInterval;
    // A static byte gives the comment pointer a valid address while the size of 0 asks for no
    // comment text.
    static uint8_t noText = 0;
    if (request.NoComment) {
        state.CommentText = &noText;
        state.CommentSize = 0;
    }
    result.Result = CodecWrite(&record, request.Mode);
    if (result.Result == 0) {
        if (memory) {
            // After a memory write JpegBufferSize holds the number of bytes produced, not the
            // buffer's capacity.
            result.Jpeg.assign(target.begin(), target.begin() + record.JpegBufferSize);
        } else {
            result.Jpeg = ReadFile(path);
            // After a file write the reported size must match the file's length.
            EXPECT_EQ(record.JpegBufferSize, static_cast<int32_t>(result.Jpeg.size()));
        }
    }
    EXPECT_EQ(CodecFree(&record), 0);
    return result;
}

std::vector<Segment> SplitSegments(const std::vector<uint8_t> &jpeg) {
    std::vector<Segment> segments;
    size_t pos = 0;
    // Each segment must begin with 0xFF; anything else ends the scan with a failure.
    while (pos + 1 < jpeg.size()) {
        if (jpeg[pos] != 0xFF) {
            ADD_FAILURE() << "no marker at byte " << pos;
            break;
        }
        Segment segment;
        segment.Marker = jpeg[pos + 1];
        pos += 2;
        // SOI, EOI and RST0 to RST7 carry no length field or payload.
        const bool standalone = segment.Marker == 0xD8 || segment.Marker == 0xD9 ||
                                (segment.Marker >= 0xD0 && segment.Marker <= 0xD7);
        if (!standalone) {
            if (pos + 2 > jpeg.size()) {
                ADD_FAILURE() << "segment length cut off";
                break;
            }
            // The big-endian length counts its own two bytes, which are left out of Payload.
            const size_t length = (size_t(jpeg[pos]) << 8) | jpeg[pos + 1];
            if (length < 2 || pos + length > jpeg.size()) {
                ADD_FAILURE() << "bad segment length " << length;
                break;
            }
            segment.Payload.assign(jpeg.begin() + long(pos) + 2, jpeg.begin() + long(pos + length));
            pos += length;
        }
        // After SOS and restart markers, 0xFF 0x00 is stored as a single 0xFF; for example 12 FF
        // 00 34 FF D9 gives Data 12 FF 34 and stops before EOI.
        if (segment.Marker == 0xDA || (segment.Marker >= 0xD0 && segment.Marker <= 0xD7)) {
            // Entropy-coded data runs to the next marker that is not a stuffed 0xFF 0x00.
            while (pos < jpeg.size() &&
                   !(jpeg[pos] == 0xFF && pos + 1 < jpeg.size() && jpeg[pos + 1] != 0x00)) {
                segment.Data.push_back(jpeg[pos]);
                pos += jpeg[pos] == 0xFF ? 2 : 1;
            }
        }
        segments.push_back(std::move(segment));
    }
    return segments;
}

std::string MarkerList(const std::vector<Segment> &segments) {
    std::ostringstream text;
    for (const Segment &segment : segments) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", segment.Marker);
        // A space is written before every code except the first, giving text such as "D8 E0 DB C4
        // DA D9".
        text << (text.tellp() > 0 ? " " : "") << hex;
    }
    return text.str();
}

double Psnr(const Picture &a, const Picture &b) {
    EXPECT_EQ(a.Pixels.size(), b.Pixels.size());
    if (a.Pixels.size() != b.Pixels.size() || a.Pixels.empty()) {
        return 0.0;
    }
    double squares = 0.0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) {
        const double d = double(a.Pixels[i]) - double(b.Pixels[i]);
        squares += d * d;
    }
    if (squares == 0.0) {
        // Identical pictures return 99 instead of an infinite ratio.
        return 99.0;
    }
    // Equals 10 log10(255^2 / mean squared error); a mean squared error of 1 gives about 48.1.
    return 10.0 * std::log10(255.0 * 255.0 * double(a.Pixels.size()) / squares);
}

Picture DecodeBytesWithDjpeg(const std::vector<uint8_t> &jpeg, const std::string &name,
                             const std::string &arguments) {
    const std::string path = TempDirectory() + "/" + name;
    WriteFile(path, jpeg);
    return DecodeWithDjpeg(path, arguments);
}

} // namespace fixtures
