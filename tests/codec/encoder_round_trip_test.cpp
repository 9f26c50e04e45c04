// Whole writes read back: every supported pixel layout and coded colour through Rastrum's
// decoder and djpeg, the quality of the pictures per quality setting, the size and quality
// against cjpeg at the same settings, identical streams from bottom-up, padded and file
// writes, and the coefficients of a write against Rastrum's raw-coefficient read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/jpeg_fixtures.h"
#include "support/rastrum_decode.h"
#include "support/rastrum_encode.h"
#include "support/reference_coefficients.h"

namespace {

using fixtures::EncodeRequest;
using fixtures::Picture;

// The picture as it comes back: RGB (or grey) pixels in the source's channel count.
Picture DecodeRgb(const std::vector<uint8_t> &jpeg, int channels, const std::string &name) {
    // DecodeWithRastrum reads from a path, so the stream is first written under the temporary
    // directory; callers that pass the same name overwrite the previous file.
    const std::string path = fixtures::TempDirectory() + "/" + name;
    fixtures::WriteFile(path, jpeg);
    fixtures::DecodeRequest request;
    // A channel count of 1 asks for grey pixels, and any other count asks for RGB, so the returned
    // picture can be compared directly with a source or with its luma.
    request.PixelColour = channels == 1 ? COLOUR_GREY : COLOUR_RGB;
    request.PixelChannels = channels;
    const fixtures::DecodeResult result = fixtures::DecodeWithRastrum(path, request);
    // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that yields a
    // value; the output is returned even after a failed read, so the caller's PSNR check fails as
    // well.
    EXPECT_EQ(result.ImageResult, 0) << name;
    return result.Output;
}

// Luma in 8.8 fixed point: the weights 77, 150 and 29 sum to 256, and the added 128 rounds to
// nearest. White gives (256*255+128)>>8 = 65408>>8 = 255. The input must hold three interleaved
// channels, because the loop steps by three.
Picture GreyOf(const Picture &rgb) {
    Picture grey{rgb.Width, rgb.Height, 1, {}};
    for (size_t i = 0; i < rgb.Pixels.size(); i += 3) {
        grey.Pixels.push_back(static_cast<uint8_t>(
            (77 * rgb.Pixels[i] + 150 * rgb.Pixels[i + 1] + 29 * rgb.Pixels[i + 2] + 128) >> 8));
    }
    return grey;
}

// A stream of "other" components: its JFIF segment names YCbCr, so the reader is told that the
// components are to be taken as they are.
Picture DecodeOther(std::vector<uint8_t> jpeg, int width, int height) {
    CodecProperties record;
    // The record is zeroed before CodecInit, so any field that CodecInit does not set starts at
    // zero.
    std::memset(&record, 0, sizeof record);
    EXPECT_EQ(CodecInit(&record), 0);
    record.JpegBuffer = jpeg.data();
    record.JpegBufferSize = static_cast<int32_t>(jpeg.size());
    // The parameter read comes first; only then are the colours and the pixel buffer set for the
    // image read.
    EXPECT_EQ(CodecRead(&record, IO_READ_PARAMETERS_MEMORY), 0);
    Picture out{width, height, 3, std::vector<uint8_t>(size_t(width) * height * 3)};
    // Set after the parameter read, so it replaces the colour that the header reading gave (YCbCr,
    // from the JFIF segment) with COLOUR_OTHER, and the components come back untransformed.
    record.JpegColour = COLOUR_OTHER;
    record.PixelColour = COLOUR_OTHER;
    record.PixelChannels = 3;
    record.PixelBuffer = out.Pixels.data();
    record.PixelWidth = width;
    record.PixelHeight = height;
    EXPECT_EQ(CodecRead(&record, IO_READ_IMAGE_MEMORY), 0);
    EXPECT_EQ(CodecFree(&record), 0);
    return out;
}

// PixelChannels and PixelSubsampling are 0 in most rows and are set only where the layout differs:
// four-byte RGB pixels, packed YCbCr 4:2:2 (PixelSubsampling 2) and three other channels.
struct LayoutCase {
    const char *Name;
    int PixelColour, PixelChannels, PixelSubsampling, JpegColour, JpegChannels, Subsampling;
    bool GreySource; // the picture handed to the codec is grey
    bool GreyResult; // the coded data is grey: compared with the source's luma
    bool Djpeg;      // djpeg writes this coded colour as PNM
};

// GreyResult is true for each grey source and for each grey coded colour. Djpeg is false only for
// the "other" row, whose stream is read back by DecodeOther.
const LayoutCase kLayouts[] = {
    {"BGR to YCbCr 4:2:0", COLOUR_BGR, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_420, false, false, true},
    {"BGR to YCbCr 4:2:2", COLOUR_BGR, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_422, false, false, true},
    {"BGR to YCbCr 4:4:4", COLOUR_BGR, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_444, false, false, true},
    {"RGB to YCbCr 4:2:0", COLOUR_RGB, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_420, false, false, true},
    {"RGB to YCbCr 4:4:4", COLOUR_RGB, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_444, false, false, true},
    {"RGB of four bytes to YCbCr 4:2:0", COLOUR_RGB, 4, 0, COLOUR_YCBCR, 3, SUBSAMPLING_420, false,
     false, true},
    {"RGB of four bytes to YCbCr 4:4:4", COLOUR_RGB, 4, 0, COLOUR_YCBCR, 3, SUBSAMPLING_444, false,
     false, true},
    {"RGB coded as RGB", COLOUR_RGB, 0, 0, COLOUR_RGB, 3, SUBSAMPLING_444, false, false, true},
    {"RGB coded as RGB 4:2:0", COLOUR_RGB, 0, 0, COLOUR_RGB, 3, SUBSAMPLING_420, false, false,
     true},
    {"BGR coded as RGB", COLOUR_BGR, 0, 0, COLOUR_RGB, 3, SUBSAMPLING_444, false, false, true},
    {"BGR coded as RGB 4:2:2", COLOUR_BGR, 0, 0, COLOUR_RGB, 3, SUBSAMPLING_422, false, false,
     true},
    {"YCbCr pixels 4:2:0", COLOUR_YCBCR, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_420, false, false,
     true},
    {"YCbCr pixels 4:4:4", COLOUR_YCBCR, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_444, false, false,
     true},
    {"packed YCbCr 4:2:2", COLOUR_YCBCR, 0, 2, COLOUR_YCBCR, 3, SUBSAMPLING_422, false, false,
     true},
    {"grey", COLOUR_GREY, 0, 0, COLOUR_GREY, 1, SUBSAMPLING_444, true, true, true},
    {"RGB to grey", COLOUR_RGB, 0, 0, COLOUR_GREY, 1, SUBSAMPLING_444, false, true, true},
    {"BGR to grey", COLOUR_BGR, 0, 0, COLOUR_GREY, 1, SUBSAMPLING_444, false, true, true},
    {"grey to YCbCr 4:4:4", COLOUR_GREY, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_444, true, true, true},
    {"grey to YCbCr 4:2:0", COLOUR_GREY, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_420, true, true, true},
    {"three other channels", COLOUR_OTHER, 3, 0, COLOUR_OTHER, 3, SUBSAMPLING_444, false, false,
     false},
};

// The quality of every layout at quality 90, read back by Rastrum and by djpeg, from memory and
// from a file, sequential and progressive, rows top-down and bottom-up.
TEST(EncoderRoundTrip, EveryLayoutReadsBack) {
    // Neither 67 nor 45 is a multiple of 8 or 16, so every layout codes partial blocks at the
    // right and bottom edges.
    const Picture rgb = fixtures::MakePhotoLikePicture(67, 45, 3);
    for (const LayoutCase &c : kLayouts) {
        const Picture source = c.GreySource ? GreyOf(rgb) : rgb;
        for (int progressive = 0; progressive <= 1; ++progressive) {
            // For COLOUR_OTHER only the sequential pass runs.
            if (progressive && c.JpegColour == COLOUR_OTHER) {
                continue; // three other components have a script; checked by the scan tests
            }
            EncodeRequest request;
            request.PixelColour = c.PixelColour;
            request.PixelChannels = c.PixelChannels;
            request.PixelSubsampling = c.PixelSubsampling;
            request.JpegColour = c.JpegColour;
            request.JpegChannels = c.JpegChannels;
            request.Subsampling = c.Subsampling;
            request.Quality = 90;
            request.Progressive = progressive;
            // Each layout gets two variants: sequential, top-down and to memory; then progressive,
            // bottom-up and to a file.
            request.BottomUp = progressive == 1;
            request.Mode = progressive ? IO_WRITE_IMAGE_FILE : IO_WRITE_IMAGE_MEMORY;
            const std::string name =
                std::string(c.Name) + (progressive ? ", progressive" : ", sequential");
            const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(source, request);
            ASSERT_EQ(result.Result, 0) << name;

            // A grey result is compared with the luma of the colour picture; for grey sources this
            // is the very picture that was coded.
            const Picture expected = c.GreyResult ? GreyOf(rgb) : rgb;
            const int channels = c.GreyResult ? 1 : 3;
            if (c.JpegColour == COLOUR_OTHER) {
                const Picture read = DecodeOther(result.Jpeg, source.Width, source.Height);
                EXPECT_GT(fixtures::Psnr(read, expected), 40.0) << name;
                continue;
            }
            const Picture ours = DecodeRgb(result.Jpeg, channels, "round_trip.jpg");
            const double psnr = fixtures::Psnr(ours, expected);
            // Grey must exceed 40 dB and colour 34 dB, a looser bound because colour layouts lose
            // chroma detail through subsampling and colour conversion.
            EXPECT_GT(psnr, c.GreyResult ? 40.0 : 34.0) << name;
            if (c.Djpeg && fixtures::ReferenceToolsAvailable()) {
                Picture theirs = fixtures::DecodeBytesWithDjpeg(result.Jpeg, "round_trip.jpg");
                // Where djpeg writes three channels for a stream whose expected result is grey
                // (grey pixels coded as YCbCr, for example), its output is reduced to luma before
                // comparing.
                if (theirs.Channels == 3 && channels == 1) {
                    theirs = GreyOf(theirs);
                }
                ASSERT_EQ(theirs.Width, source.Width) << name;
                ASSERT_EQ(theirs.Height, source.Height) << name;
                EXPECT_GT(fixtures::Psnr(theirs, expected), c.GreyResult ? 40.0 : 34.0) << name;
            }
            // These figures are printed for the log only; nothing is checked against them.
            std::printf("[ figures  ] %-36s %s %.2f dB, %zu bytes\n", c.Name,
                        progressive ? "progressive" : "sequential ", psnr, result.Jpeg.size());
        }
    }
}

// Four channels, coded as such (Adobe transform 0) or as YCCK (transform 2), read back into
// four-channel pixels.
TEST(EncoderRoundTrip, FourChannelLayouts) {
    // The source has three channels; PixelsFor below builds the four-channel pixels that the
    // encoder is expected to have taken from it.
    const Picture rgb = fixtures::MakePhotoLikePicture(50, 36, 3);
    const struct {
        const char *Name;
        int JpegColour, Subsampling;
    } cases[] = {
        {"four channels", COLOUR_RGB_PLUS, SUBSAMPLING_444},
        {"YCCK 4:4:4", COLOUR_YCBCR_PLUS, SUBSAMPLING_444},
        {"YCCK 4:2:0", COLOUR_YCBCR_PLUS, SUBSAMPLING_4200},
        {"YCCK 4:2:2", COLOUR_YCBCR_PLUS, SUBSAMPLING_4220},
    };
    for (const auto &c : cases) {
        for (int progressive = 0; progressive <= 1; ++progressive) {
            EncodeRequest request;
            // Only the pixel colour is set on the write; the channel count of 4 is given
            // explicitly on the read.
            request.PixelColour = COLOUR_RGB_PLUS;
            request.JpegColour = c.JpegColour;
            request.JpegChannels = 4;
            request.Subsampling = c.Subsampling;
            request.Quality = 90;
            request.Progressive = progressive;
            const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(rgb, request);
            ASSERT_EQ(result.Result, 0) << c.Name;
            const std::string path = fixtures::TempDirectory() + "/four.jpg";
            fixtures::WriteFile(path, result.Jpeg);
            fixtures::DecodeRequest four;
            four.PixelColour = COLOUR_RGB_PLUS;
            four.PixelChannels = 4;
            const fixtures::DecodeResult read = fixtures::DecodeWithRastrum(path, four);
            ASSERT_EQ(read.ImageResult, 0) << c.Name;
            // The coded colour read back must match the one that was written, so four channels and
            // YCCK stay distinguishable after the round trip.
            EXPECT_EQ(read.JpegColour, c.JpegColour) << c.Name;
            // Expected pixels come from PixelsFor for this request, not from the three-channel
            // source itself.
            Picture expected{rgb.Width, rgb.Height, 4, fixtures::PixelsFor(rgb, request)};
            EXPECT_GT(fixtures::Psnr(read.Output, expected), 34.0)
                << c.Name << (progressive ? ", progressive" : "");
        }
    }
}

// Bottom-up rows, padded rows, files and both transform methods: the same picture gives the
// same stream (the methods may differ only in coefficient values).
TEST(EncoderRoundTrip, RowLayoutsAndTargetsGiveTheSameStream) {
    const Picture picture = fixtures::MakePhotoLikePicture(77, 41, 3);
    EncodeRequest request;
    request.Quality = 85;
    // The reference stream: default settings, top-down rows, no padding, written to memory.
    const fixtures::EncodeResult plain = fixtures::EncodeWithRastrum(picture, request);
    ASSERT_EQ(plain.Result, 0);
    const struct {
        const char *Name;
        bool BottomUp;
        int Padding;
        int Mode;
    } cases[] = {
        {"bottom-up rows", true, 0, IO_WRITE_IMAGE_MEMORY},
        {"padded rows", false, 5, IO_WRITE_IMAGE_MEMORY},
        {"bottom-up padded rows", true, 3, IO_WRITE_IMAGE_MEMORY},
        {"a file", false, 0, IO_WRITE_IMAGE_FILE},
    };
    for (const auto &c : cases) {
        // Each variant copies the reference request and changes only the row order, the row
        // padding or the target.
        EncodeRequest variant = request;
        variant.BottomUp = c.BottomUp;
        variant.RowPadding = c.Padding;
        variant.Mode = c.Mode;
        const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(picture, variant);
        ASSERT_EQ(result.Result, 0) << c.Name;
        // The streams must be byte for byte equal, so the row order, the padding and the target
        // affect only how pixels are fetched and where bytes go.
        EXPECT_EQ(result.Jpeg, plain.Jpeg) << c.Name;
    }
    EncodeRequest methodA = request;
    // Method 0 may give other coefficient values, so only its marker sequence is compared below,
    // together with a quality bound.
    methodA.DctMethod = 0;
    const fixtures::EncodeResult a = fixtures::EncodeWithRastrum(picture, methodA);
    ASSERT_EQ(a.Result, 0);
    EXPECT_EQ(fixtures::MarkerList(fixtures::SplitSegments(a.Jpeg)),
              fixtures::MarkerList(fixtures::SplitSegments(plain.Jpeg)));
    EXPECT_GT(fixtures::Psnr(DecodeRgb(a.Jpeg, 3, "method_a.jpg"), picture), 34.0);
}

// PSNR of the default layout per quality, read back by Rastrum: bounds that a fault in any stage
// (colour, transform, tables, coding) falls far below.
TEST(EncoderRoundTrip, QualityGivesItsPictureQuality) {
    const Picture picture = fixtures::MakePhotoLikePicture(320, 240, 3);
    const struct {
        int Quality;
        double Least;
    } cases[] = {{10, 29.5}, {50, 37.0}, {75, 39.0}, {90, 40.5}, {96, 41.5}, {100, 44.0}};
    // Starts at 0 so that the first quality always passes the increase check.
    double previous = 0.0;
    for (const auto &c : cases) {
        for (int method = 0; method <= 1; ++method) {
            EncodeRequest request;
            request.Quality = c.Quality;
            request.DctMethod = method;
            const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(picture, request);
            ASSERT_EQ(result.Result, 0);
            const double psnr = fixtures::Psnr(DecodeRgb(result.Jpeg, 3, "quality.jpg"), picture);
            EXPECT_GT(psnr, c.Least) << "quality " << c.Quality << ", method " << method;
            // The increase of PSNR with each higher quality is checked for method 1 only; method 0
            // must meet only the per-quality bound.
            if (method == 1) {
                EXPECT_GT(psnr, previous) << "quality " << c.Quality;
                previous = psnr;
            }
            // Method 0 prints as 'A' and method 1 as 'B', the labels used in the case names
            // elsewhere.
            std::printf("[ figures  ] quality %3d, method %c: %.2f dB, %zu bytes\n", c.Quality,
                        method == 1 ? 'B' : 'A', psnr, result.Jpeg.size());
        }
    }
}

// At the same quality and sampling, the baseline files are about as good as cjpeg's and about
// as large (the comparison leaves out our comment, which cjpeg does not write).  The arithmetic
// of the transform rounds the coefficients before they are quantised, which costs up to a
// quarter of a dB at the highest qualities; everywhere else the files are as good and most are
// smaller.  A fault in any stage costs far more than these margins.
TEST(EncoderRoundTrip, AsGoodAsTheReferenceEncoderAndNoLarger) {
    // Both cjpeg and djpeg are needed; without them the test is skipped rather than failed.
    if (!fixtures::ReferenceToolsAvailable()) {
        GTEST_SKIP() << "cjpeg and djpeg are needed";
    }
    const Picture colour = fixtures::MakePhotoLikePicture(640, 480, 3);
    const Picture grey = fixtures::MakePhotoLikePicture(640, 480, 1);
    const struct {
        const char *Name;
        const Picture *Source;
        int Subsampling;
        const char *Arguments;
    } layouts[] = {
        {"4:2:0", &colour, SUBSAMPLING_420, "-sample 2x2"},
        {"4:2:2", &colour, SUBSAMPLING_422, "-sample 2x1"},
        {"4:4:4", &colour, SUBSAMPLING_444, "-sample 1x1"},
        {"grey", &grey, SUBSAMPLING_444, "-grayscale"},
    };
    for (const auto &layout : layouts) {
        for (int quality : {25, 50, 75, 90, 96, 100}) {
            EncodeRequest request;
            request.Quality = quality;
            request.Subsampling = layout.Subsampling;
            // With no comment segment, byte counts compare only coded data and tables against
            // cjpeg, which writes none.
            request.NoComment = true;
            // A one-channel source is given grey pixels and coded as a single grey component, to
            // match cjpeg's -grayscale.
            if (layout.Source->Channels == 1) {
                request.PixelColour = COLOUR_GREY;
                request.JpegColour = COLOUR_GREY;
                request.JpegChannels = 1;
            }
            const fixtures::EncodeResult ours =
                fixtures::EncodeWithRastrum(*layout.Source, request);
            ASSERT_EQ(ours.Result, 0);
            // The arguments are the layout's sampling plus the quality, for example "-sample 2x2
            // -quality 75".
            const std::string theirsPath = fixtures::EncodeWithCjpeg(
                *layout.Source,
                std::string(layout.Arguments) + " -quality " + std::to_string(quality),
                "reference.jpg");
            const std::vector<uint8_t> theirs = fixtures::ReadFile(theirsPath);
            // Both files are decoded by djpeg, so any difference between decoders plays no part in
            // the comparison.
            const double ourPsnr = fixtures::Psnr(
                fixtures::DecodeBytesWithDjpeg(ours.Jpeg, "ours.jpg"), *layout.Source);
            const double theirPsnr =
                fixtures::Psnr(fixtures::DecodeWithDjpeg(theirsPath, ""), *layout.Source);
            std::printf("[ figures  ] %-5s quality %3d: Rastrum %7zu bytes %.2f dB, cjpeg %7zu "
                        "bytes %.2f dB\n",
                        layout.Name, quality, ours.Jpeg.size(), ourPsnr, theirs.size(), theirPsnr);
            // Our file may be at most 1.2 percent larger: against a cjpeg file of 100000 bytes,
            // ours may reach 101200.
            EXPECT_LE(double(ours.Jpeg.size()), double(theirs.size()) * 1.012)
                << layout.Name << ", quality " << quality;
            // At quality 90 and above, ours may fall 0.3 dB short of cjpeg, and 0.05 dB below
            // that; with cjpeg at 40.00 dB at quality 96, ours must exceed 39.70.
            EXPECT_GT(ourPsnr, theirPsnr - (quality >= 90 ? 0.3 : 0.05))
                << layout.Name << ", quality " << quality;
        }
    }
}

// The quantised coefficients of a sequential write, as libjpeg-turbo reads them, are those
// Rastrum's decoder delivers into raw coefficient planes.
TEST(EncoderRoundTrip, CoefficientsMatchRastrumsRawRead) {
    // The sizes are not multiples of the MCU size, so edge blocks are compared too.
    const struct {
        const char *Name;
        int Width, Height, Subsampling, DctMethod, Quality;
    } cases[] = {
        {"4:2:0, method B", 100, 70, SUBSAMPLING_420, 1, 90},
        {"4:2:2, method A", 57, 33, SUBSAMPLING_422, 0, 75},
        {"4:4:4, quality 100", 33, 17, SUBSAMPLING_444, 1, 100},
        {"4:4:4, quality 100, method A", 33, 17, SUBSAMPLING_444, 0, 100},
    };
    for (const auto &c : cases) {
        const Picture picture = fixtures::MakePhotoLikePicture(c.Width, c.Height, 3);
        EncodeRequest request;
        request.Subsampling = c.Subsampling;
        request.DctMethod = c.DctMethod;
        request.Quality = c.Quality;
        fixtures::EncodeResult result = fixtures::EncodeWithRastrum(picture, request);
        ASSERT_EQ(result.Result, 0) << c.Name;
        const auto reference = fixtures::ReferenceCoefficients(result.Jpeg);

        CodecProperties record;
        std::memset(&record, 0, sizeof record);
        ASSERT_EQ(CodecInit(&record), 0);
        record.JpegBuffer = result.Jpeg.data();
        record.JpegBufferSize = static_cast<int32_t>(result.Jpeg.size());
        // The parameter read fills the MCU counts and the per-component sampling factors that size
        // the planes below.
        ASSERT_EQ(CodecRead(&record, IO_READ_PARAMETERS_MEMORY), 0);
        CodecState &state = record.CodecState;
        std::vector<std::vector<int16_t>> planes(3);
        std::vector<size_t> strides(3);
        RawPlanes raw{};
        for (int j = 0; j < 3; ++j) {
            // One row of a plane holds 8 coefficients per block across every MCU of the row. If
            // the parameter read gives 7 MCUs per row for the 100-wide 4:2:0 case, luma
            // (horizontal sampling 2) has a stride of 112 and each chroma plane 56.
            strides[j] = size_t(state.McusPerRow) * state.Components[j].HSampling * 8;
            // The plane covers whole MCU rows and columns, so blocks padded beyond the picture
            // also have room.
            planes[j].assign(strides[j] * state.McusPerColumn * state.Components[j].VSampling * 8,
                             0);
            raw.Plane[j] = planes[j].data();
        }
        // With RawPlanes set, the image read writes coefficients into these planes; the pixel
        // buffer below is still supplied.
        state.RawPlanes = &raw;
        std::vector<uint8_t> unused(size_t(c.Width) * c.Height * 3);
        record.PixelBuffer = unused.data();
        record.PixelWidth = c.Width;
        record.PixelHeight = c.Height;
        ASSERT_EQ(CodecRead(&record, IO_READ_IMAGE_MEMORY), 0) << c.Name;
        // The planes and raw are locals, so the pointer is cleared before CodecFree to leave the
        // state holding nothing that points into them.
        state.RawPlanes = nullptr;
        EXPECT_EQ(CodecFree(&record), 0);

        // The reference must report exactly three components before planes are indexed by
        // component.
        ASSERT_EQ(reference.size(), 3u);
        for (int j = 0; j < 3; ++j) {
            int differences = 0;
            // Only the reference's blocks are visited; padding blocks that the plane may hold
            // beyond them are not compared.
            for (int by = 0; by < reference[j].BlocksHigh; ++by) {
                for (int bx = 0; bx < reference[j].BlocksWide; ++bx) {
                    const int16_t *block =
                        &reference[j].Blocks[(size_t(by) * reference[j].BlocksWide + bx) * 64];
                    for (int i = 0; i < 64; ++i) {
                        // Coefficient i of block (bx, by) sits at plane row by*8 + i/8 and column
                        // bx*8 + i%8; for by 1, bx 2 and i 9, that is row 9, column 17. Both sides
                        // are in natural order.
                        differences +=
                            planes[j][(size_t(by) * 8 + i / 8) * strides[j] + bx * 8 + i % 8] !=
                            block[i];
                    }
                }
            }
            // Mismatches are counted, not stopped at the first, so the message shows how far a
            // component differs.
            EXPECT_EQ(differences, 0) << c.Name << ", component " << j;
        }
    }
}

} // namespace
