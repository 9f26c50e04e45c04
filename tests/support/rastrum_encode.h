// Encoding through the codec interface the way a caller would, and reading the segments of the
// streams written, for the encoder's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rastrum.h"
#include "support/jpeg_fixtures.h"

namespace fixtures {

struct EncodeRequest {
    int PixelColour = COLOUR_BGR; // the picture is given as RGB and reordered as this asks
    int PixelChannels = 0;        // 0: the picture's channels (4 for COLOUR_RGB_PLUS)
    int PixelSubsampling = 0;     // 2: packed 4:2:2 YCbCr pixels (PixelColour COLOUR_YCBCR)
    int JpegColour = COLOUR_YCBCR;
    int JpegChannels = 3;
    int Subsampling = SUBSAMPLING_420;
    int Quality = 75;
    int Mode = IO_WRITE_IMAGE_MEMORY;
    int DctMethod = 1;
    int Progressive = 0;
    int RestartInterval = 0;
    bool BottomUp = false;
    int RowPadding = 0;
    bool NoComment = false; // CommentText set with CommentSize 0: no COM segment
    std::string Path;       // the file of the file modes (a temporary one when empty)
};

struct EncodeResult {
    CodecError Result = 0;
    std::vector<uint8_t> Jpeg;
};

// One CodecWrite of the whole picture into memory (odd modes) or a file (even modes).
EncodeResult EncodeWithRastrum(const Picture &picture, const EncodeRequest &request);

// The picture's pixels in the order and layout the request gives to the codec: BGR or RGB for
// three channels, a fourth channel (COLOUR_RGB_PLUS or four-byte RGB) of 255 - green, YCbCr by
// the encoder's formulas (plus 128) for COLOUR_YCBCR, packed as Y0 Cb Y1 Cr for 4:2:2 pixels.
std::vector<uint8_t> PixelsFor(const Picture &picture, const EncodeRequest &request);

// One marker segment of a stream: the marker's second byte and the bytes after the length
// field (empty for markers without a length); SOS is followed by its entropy-coded data.
struct Segment {
    uint8_t Marker = 0;
    std::vector<uint8_t> Payload;
    std::vector<uint8_t> Data; // entropy-coded bytes after an SOS (or after an RSTn)
};
std::vector<Segment> SplitSegments(const std::vector<uint8_t> &jpeg);

// The markers of the segments in order, as text ("D8 E0 FE DB ..."), for failure messages.
std::string MarkerList(const std::vector<Segment> &segments);

// Peak signal-to-noise ratio of two pictures of the same size, in dB (99 when equal).
double Psnr(const Picture &a, const Picture &b);

// Decodes a stream with djpeg (through a temporary file named `name`).
Picture DecodeBytesWithDjpeg(const std::vector<uint8_t> &jpeg, const std::string &name,
                             const std::string &arguments = "");

} // namespace fixtures
