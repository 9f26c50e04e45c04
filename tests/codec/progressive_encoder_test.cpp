// The progressive encoder: the scan script of every coded colour with its tables before each
// scan, the end-of-band run at its limit, restart intervals, and the agreement of progressive
// and sequential writes of one picture: the same quantised coefficients, the same pixels, a
// smaller file.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encoder.h"
#include "entropy_decoder.h"
#include "frame_buffers.h"
#include "huffman_encoder.h"
#include "output_stream.h"
#include "progressive.h"
#include "record_copy.h"
#include "support/jpeg_fixtures.h"
#include "support/rastrum_encode.h"
#include "support/reference_coefficients.h"

namespace {

using fixtures::EncodeRequest;
using fixtures::Picture;
using fixtures::Segment;

// "components:Ss-Se:Ah/Al" of every SOS, e.g. "0,1,2:0-0:0/1".
std::vector<std::string> ScansOf(const std::vector<Segment> &segments) {
    // Turns each SOS payload into one text entry. The payload starts at the component count, then
    // holds an id and table-selector pair per component, then Ss, Se and one byte with Ah in its
    // high nibble and Al in its low one.
    std::vector<std::string> scans;
    for (const Segment &segment : segments) {
        // 0xDA is SOS; every other segment is skipped.
        if (segment.Marker != 0xDA) {
            continue;
        }
        const std::vector<uint8_t> &p = segment.Payload;
        std::string text;
        const int count = p[0];
        for (int i = 0; i < count; ++i) {
            // Only the first byte of each pair is read (the component id), so table selectors
            // never show in the text.
            text += (i > 0 ? "," : "") + std::to_string(p[1 + 2 * i]);
        }
        // The band bytes sit right after the pairs. For three components, band = 1 + 2 * 3 = 7, so
        // p[7] is Ss, p[8] is Se and p[9] holds Ah/Al.
        const size_t band = 1 + 2 * size_t(count);
        text += ":" + std::to_string(p[band]) + "-" + std::to_string(p[band + 1]) + ":" +
                std::to_string(p[band + 2] >> 4) + "/" + std::to_string(p[band + 2] & 15);
        scans.push_back(text);
    }
    return scans;
}

// The DHT tables (class and id) written between two SOS segments, e.g. "C4:00 C4:10".
std::vector<std::string> TablesBeforeScans(const std::vector<Segment> &segments) {
    // DHT segments collect into `pending` until an SOS arrives. The SOS then takes the gathered
    // text, even when it is empty, so an empty entry marks a scan with no table written before it.
    std::vector<std::string> tables;
    std::string pending;
    bool seenFrame = false;
    for (const Segment &segment : segments) {
        // The flag latches on the first SOF2 (0xC2), so any DHT written before the progressive
        // frame header is ignored.
        seenFrame = seenFrame || segment.Marker == 0xC2;
        if (segment.Marker == 0xC4 && seenFrame) {
            char text[8];
            // Only the first payload byte is printed: table class in the high nibble, id in the
            // low one. A segment that carries several tables therefore shows only its first.
            std::snprintf(text, sizeof text, "%02X", segment.Payload[0]);
            pending += (pending.empty() ? "" : " ") + std::string(text);
        } else if (segment.Marker == 0xDA) {
            tables.push_back(pending);
            pending.clear();
        }
    }
    return tables;
}

// Each case gives the pixel and coded colour, the coded channel count, the sampling and the scan
// list expected, one "components:Ss-Se:Ah/Al" entry per SOS in file order.
TEST(ProgressiveEncoder, ScanScriptsByCodedColour) {
    const struct {
        const char *Name;
        int PixelColour, JpegColour, JpegChannels, Subsampling, PictureChannels;
        std::vector<std::string> Scans;
    } cases[] = {
        {"grey",
         COLOUR_GREY,
         COLOUR_GREY,
         1,
         SUBSAMPLING_444,
         1,
         {"0:0-0:0/1", "0:1-5:0/2", "0:6-63:0/2", "0:1-63:2/1", "0:0-0:1/0", "0:1-63:1/0"}},
        {"two other components",
         COLOUR_OTHER,
         COLOUR_OTHER,
         2,
         SUBSAMPLING_444,
         3,
         {"0,1:0-0:0/0", "0:1-5:0/0", "1:1-5:0/0", "0:6-63:0/0", "1:6-63:0/0"}},
        {"YCbCr 4:2:0",
         COLOUR_BGR,
         COLOUR_YCBCR,
         3,
         SUBSAMPLING_420,
         3,
         {"0,1,2:0-0:0/1", "0:1-5:0/2", "2:1-63:0/1", "1:1-63:0/1", "0:6-63:0/2", "0:1-63:2/1",
          "0,1,2:0-0:1/0", "2:1-63:1/0", "1:1-63:1/0", "0:1-63:1/0"}},
        {"RGB coded as RGB",
         COLOUR_RGB,
         COLOUR_RGB,
         3,
         SUBSAMPLING_444,
         3,
         {"0,1,2:0-0:0/1", "0:1-5:0/0", "1:1-5:0/0", "2:1-5:0/0", "0,1,2:0-0:1/0", "0:6-63:0/0",
          "1:6-63:0/0", "2:6-63:0/0"}},
        {"four channels coded as such",
         COLOUR_RGB_PLUS,
         COLOUR_RGB_PLUS,
         4,
         SUBSAMPLING_444,
         3,
         {"0,1,2,3:0-0:0/1", "0:1-5:0/0", "1:1-5:0/0", "2:1-5:0/0", "3:1-5:0/0", "0,1,2,3:0-0:1/0",
          "0:6-63:0/0", "1:6-63:0/0", "2:6-63:0/0", "3:6-63:0/0"}},
        {"YCCK",
         COLOUR_RGB_PLUS,
         COLOUR_YCBCR_PLUS,
         4,
         SUBSAMPLING_4200,
         3,
         {"0,1,2,3:0-0:0/1", "0:1-5:0/2", "2:1-63:0/1", "1:1-63:0/1", "3:1-63:0/0", "0:6-63:0/2",
          "0:1-63:2/1", "0,1,2,3:0-0:1/0", "2:1-63:1/0", "1:1-63:1/0", "0:1-63:1/0"}},
    };
    // Every case is encoded progressively from a 40 x 24 picture. The scans must match the script
    // exactly, and the file must end in EOI (0xD9).
    for (const auto &c : cases) {
        const Picture picture = fixtures::MakePhotoLikePicture(40, 24, c.PictureChannels);
        EncodeRequest request;
        request.PixelColour = c.PixelColour;
        request.JpegColour = c.JpegColour;
        request.JpegChannels = c.JpegChannels;
        request.Subsampling = c.Subsampling;
        request.Progressive = 1;
        const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(picture, request);
        ASSERT_EQ(result.Result, 0) << c.Name;
        const std::vector<Segment> segments = fixtures::SplitSegments(result.Jpeg);
        EXPECT_EQ(ScansOf(segments), c.Scans) << c.Name;
        EXPECT_EQ(segments.back().Marker, 0xD9) << c.Name;
    }
}

// Grey: one DC table before the first DC scan, an AC table before every AC scan, none before
// the DC refinement; component ids count from 0.
TEST(ProgressiveEncoder, TablesBeforeEachScan) {
    const Picture grey = fixtures::MakePhotoLikePicture(40, 24, 1);
    EncodeRequest request;
    request.PixelColour = COLOUR_GREY;
    request.JpegColour = COLOUR_GREY;
    request.JpegChannels = 1;
    request.Subsampling = SUBSAMPLING_444;
    request.Progressive = 1;
    fixtures::EncodeResult result = fixtures::EncodeWithRastrum(grey, request);
    ASSERT_EQ(result.Result, 0);
    std::vector<Segment> segments = fixtures::SplitSegments(result.Jpeg);
    // In order: SOI, APP0, COM, two DQT, SOF2, then a DHT before each scan except the fifth SOS,
    // and finally EOI.
    EXPECT_EQ(fixtures::MarkerList(segments),
              "D8 E0 FE DB DB C2 C4 DA C4 DA C4 DA C4 DA DA C4 DA D9");
    // The six entries pair with the six grey scans. The empty fifth entry is the DC refinement
    // 0:0-0:1/0, and every AC scan gets a class-1 table with id 0.
    EXPECT_EQ(TablesBeforeScans(segments),
              std::vector<std::string>({"00", "10", "10", "10", "", "10"}));
    for (const Segment &segment : segments) {
        if (segment.Marker == 0xC2) {
            // In the SOF payload, precision (1 byte), height (2), width (2) and the component
            // count (1) come first, so index 6 is the first component id.
            EXPECT_EQ(segment.Payload[6], 0); // component id 0
        }
    }
    // YCbCr: DC tables 0 and 1 before the first DC scan; chroma AC scans use table 1.
    const Picture colour = fixtures::MakePhotoLikePicture(40, 24, 3);
    // The request is reset to its defaults apart from Progressive. The ten entries then pair with
    // the scans in order: luma AC scans use id 0 and chroma AC scans id 1.
    request = EncodeRequest{};
    request.Progressive = 1;
    result = fixtures::EncodeWithRastrum(colour, request);
    ASSERT_EQ(result.Result, 0);
    segments = fixtures::SplitSegments(result.Jpeg);
    EXPECT_EQ(
        TablesBeforeScans(segments),
        std::vector<std::string>({"00 01", "10", "11", "11", "10", "10", "", "11", "11", "10"}));
}

// One channel coded as COLOUR_OTHER has no script among the cases above, where "other" appears
// only with two components. The write must return CODEC_INVALID_PROPERTIES rather than succeed.
TEST(ProgressiveEncoder, WritesWithoutAScriptAreRefusedAfterTheHeader) {
    const Picture grey = fixtures::MakePhotoLikePicture(16, 16, 1);
    EncodeRequest request;
    request.PixelColour = COLOUR_OTHER;
    request.JpegColour = COLOUR_OTHER;
    request.JpegChannels = 1;
    request.Subsampling = SUBSAMPLING_444;
    request.Progressive = 1;
    EXPECT_EQ(fixtures::EncodeWithRastrum(grey, request).Result, CODEC_INVALID_PROPERTIES);
}

// A picture of 32800 blocks whose AC bands are all zero: the end-of-band run goes out when it
// reaches 32767 (EOB14 with 14 one-bits), the rest (33 blocks, EOB5) at the end of the scan.
TEST(ProgressiveEncoder, EndOfBandRunStopsAt32767) {
    // The record is filled by hand and the encoder steps are run one at a time, so one AC scan can
    // be gathered, tabled and written alone.
    CodecProperties record;
    std::memset(&record, 0, sizeof record);
    ASSERT_EQ(CodecInit(&record), 0);
    std::vector<uint8_t> target(4096);
    record.JpegWidth = 1600;
    record.JpegHeight = 1312;
    record.JpegChannels = 1;
    record.JpegColour = COLOUR_GREY;
    record.JpegSubsampling = SUBSAMPLING_444;
    record.PixelColour = COLOUR_GREY;
    record.PixelChannels = 1;
    record.JpegBuffer = target.data();
    record.JpegBufferSize = static_cast<int32_t>(target.size());
    ASSERT_EQ(rastrum::CopyOuterFields(record), 0);
    CodecState &state = record.CodecState;
    rastrum::encoder::EncoderSetUp(record);
    // 1600 / 8 = 200 blocks across and 1312 / 8 = 164 down at 4:4:4 grey, giving 32800 blocks.
    ASSERT_EQ(state.McusPerRow * state.McusPerColumn, 32800);
    ASSERT_EQ(rastrum::AllocateCoefficientStore(state), 0);
    rastrum::encoder::ScanScript script;
    ASSERT_EQ(rastrum::encoder::BuildScanScript(state, script), 0);
    // For grey, script entry 1 is "0:1-5:0/2" in the script test above.
    const ScanHeader &ac = script.Scans[1]; // component 0, band 1..5

    // 32767 = 2^14 + 16383, so the first run is EOB14 with fourteen one-bits. The rest is 32800 -
    // 32767 = 33 = 2^5 + 1, which is EOB5 with extra bits 00001. Those two symbols are the only
    // ones counted.
    rastrum::encoder::SymbolCounts counts{};
    ASSERT_EQ(rastrum::encoder::GatherScanStatistics(state, ac, counts), 0);
    int64_t total = 0;
    for (int64_t n : counts.Counts[0]) {
        total += n;
    }
    EXPECT_EQ(counts.Counts[0][0xE0], 1);
    EXPECT_EQ(counts.Counts[0][0x50], 1);
    EXPECT_EQ(total, 2);

    uint8_t bits[16];
    uint8_t values[256];
    // The counts become code lengths and values. These are installed as AC table 0, which the scan
    // encoder uses for component 0.
    rastrum::encoder::BuildOptimalTable(counts.Counts[0], bits, values);
    ASSERT_EQ(rastrum::encoder::BuildEncodeTable(bits, values, state.AcHuffmanTables[0]), 0);
    // The output is opened before the scan is encoded, so the bytes land at the start of `target`.
    rastrum::encoder::OpenOutput(state);
    ASSERT_EQ(rastrum::encoder::EncodeProgressiveScan(state, ac), 0);
    // EOB5 is "0", EOB14 "10": 10, fourteen ones, 0, 00001, two bits of padding.
    EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + state.Stream.StreamByteCount),
              std::vector<uint8_t>({0xBF, 0xFF, 0x00, 0x04}));
    EXPECT_EQ(CodecFree(&record), 0);
}

// One picture layout: the colour settings of the request and the picture size.
struct Layout {
    const char *Name;
    int PixelColour, JpegColour, JpegChannels, Subsampling, Width, Height;
};

// The 17 x 9 entry is smaller than one 16 x 16 MCU at 4:2:0; the other sizes leave partial MCUs or
// blocks at the edges.
const Layout kLayouts[] = {
    {"YCbCr 4:2:0", COLOUR_BGR, COLOUR_YCBCR, 3, SUBSAMPLING_420, 100, 70},
    {"YCbCr 4:2:0, 17 x 9", COLOUR_BGR, COLOUR_YCBCR, 3, SUBSAMPLING_420, 17, 9},
    {"YCbCr 4:2:2", COLOUR_RGB, COLOUR_YCBCR, 3, SUBSAMPLING_422, 57, 33},
    {"YCbCr 4:4:4", COLOUR_BGR, COLOUR_YCBCR, 3, SUBSAMPLING_444, 41, 30},
    {"grey", COLOUR_GREY, COLOUR_GREY, 1, SUBSAMPLING_444, 45, 30},
    {"RGB coded as RGB", COLOUR_RGB, COLOUR_RGB, 3, SUBSAMPLING_444, 40, 24},
};

// Quality is fixed at 90, so the sequential and progressive writes of a layout use the same
// quantisation and can be compared coefficient by coefficient.
EncodeRequest RequestFor(const Layout &layout, int progressive, int restart) {
    EncodeRequest request;
    request.PixelColour = layout.PixelColour;
    request.JpegColour = layout.JpegColour;
    request.JpegChannels = layout.JpegChannels;
    request.Subsampling = layout.Subsampling;
    request.Quality = 90;
    request.Progressive = progressive;
    request.RestartInterval = restart;
    return request;
}

// The quantised coefficients of progressive writes, with and without restart intervals, equal
// those of the sequential write, as libjpeg-turbo reads them; so do the decoded pixels.
TEST(ProgressiveEncoder, SameCoefficientsAndPixelsAsTheSequentialWrite) {
    if (!fixtures::ReferenceToolsAvailable()) {
        GTEST_SKIP() << "cjpeg and djpeg are needed";
    }
    for (const Layout &layout : kLayouts) {
        const Picture picture = fixtures::MakePhotoLikePicture(
            layout.Width, layout.Height, layout.PixelColour == COLOUR_GREY ? 1 : 3);
        fixtures::EncodeResult sequential =
            fixtures::EncodeWithRastrum(picture, RequestFor(layout, 0, 0));
        ASSERT_EQ(sequential.Result, 0) << layout.Name;
        // The sequential file sets the reference twice over: the quantised blocks as the reference
        // reader returns them, and the pixels djpeg decodes.
        const auto expected = fixtures::ReferenceCoefficients(sequential.Jpeg);
        const Picture expectedPixels =
            fixtures::DecodeBytesWithDjpeg(sequential.Jpeg, "sequential.jpg");
        // Restart interval 0 writes no restart markers. Intervals 1 and 5 put markers inside every
        // progressive scan.
        for (int restart : {0, 1, 5}) {
            fixtures::EncodeResult progressive =
                fixtures::EncodeWithRastrum(picture, RequestFor(layout, 1, restart));
            ASSERT_EQ(progressive.Result, 0) << layout.Name << ", restart " << restart;
            const auto actual = fixtures::ReferenceCoefficients(progressive.Jpeg);
            ASSERT_EQ(actual.size(), expected.size()) << layout.Name;
            for (size_t c = 0; c < actual.size(); ++c) {
                EXPECT_EQ(actual[c].Blocks, expected[c].Blocks)
                    << layout.Name << ", restart " << restart << ", component " << c;
            }
            // djpeg fails on warnings too (extraneous bytes, bad restart markers).
            const Picture pixels =
                fixtures::DecodeBytesWithDjpeg(progressive.Jpeg, "progressive.jpg");
            EXPECT_EQ(pixels.Pixels, expectedPixels.Pixels)
                << layout.Name << ", restart " << restart;
            // With an interval set, the file must hold a DRI segment (0xDD) and at least one RST0
            // marker (0xD0).
            if (restart != 0) {
                const std::string markers =
                    fixtures::MarkerList(fixtures::SplitSegments(progressive.Jpeg));
                EXPECT_NE(markers.find("DD"), std::string::npos) << markers;
                EXPECT_NE(markers.find("D0"), std::string::npos) << markers;
            }
        }
    }
}

// Quantised coefficients handed over as raw planes come back exactly, as libjpeg-turbo reads the
// progressive file: values of every size up to the largest a decoder takes, long zero runs, bands
// with a single coefficient at their far end, magnitudes of 1 and 2 around each refinement bit,
// and blocks with many coefficients that were significant before (many correction bits).
TEST(ProgressiveEncoder, CoefficientPlanesComeBackExactly) {
    constexpr int kWidth = 72;
    constexpr int kHeight = 40;
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> large(-1023, 1023);
    std::uniform_int_distribution<int> dc(-2040, 2040);
    // The block kinds are: 0, sparse values of every size (a shift by 0..9); 1, magnitudes 1 to 3
    // half of the time; 2, values only at k 1 and k 63; 3, a few mid-sized values past k 40; 4,
    // dense large values; 5, all AC zero. DC always takes a value from -2040..2040.
    const auto coefficient = [&](int k, int blockKind) {
        switch (blockKind) {
        case 0:
            return percent(rng) < 30 ? large(rng) >> (percent(rng) % 10) : 0;
        case 1:
            return percent(rng) < 50 ? (percent(rng) % 2 ? 1 : -1) * (1 + percent(rng) % 3) : 0;
        case 2:
            return k == 63 || k == 1 ? large(rng) : 0;
        case 3:
            return k > 40 && percent(rng) < 10 ? large(rng) >> 4 : 0;
        case 4:
            return percent(rng) < 90 ? large(rng) : 0;
        default:
            return 0;
        }
    };
    for (int restart : {0, 1, 7}) {
        // Three planes at 4:2:0: 5 x 3 MCUs of 16 x 16.
        const int mcusWide = 5;
        const int mcusHigh = 3;
        std::vector<std::vector<int16_t>> planes(3);
        // The planes are sized in whole MCUs. A 72 x 40 picture needs ceil(72 / 16) = 5 by ceil(40
        // / 16) = 3 MCUs, which gives an 80 x 48 luma plane and 40 x 24 chroma planes.
        int widths[3] = {mcusWide * 16, mcusWide * 8, mcusWide * 8};
        int heights[3] = {mcusHigh * 16, mcusHigh * 8, mcusHigh * 8};
        RawPlanes raw{};
        for (int c = 0; c < 3; ++c) {
            planes[c].assign(size_t(widths[c]) * heights[c], 0);
            for (int by = 0; by < heights[c] / 8; ++by) {
                for (int bx = 0; bx < widths[c] / 8; ++bx) {
                    const int blockKind = kind(rng);
                    for (int k = 0; k < 64; ++k) {
                        const int natural = rastrum::kZigZagToNatural[k];
                        const int value = k == 0 ? dc(rng) : coefficient(k, blockKind);
                        // Each plane is laid out like an image. Block (bx, by) occupies an 8 x 8
                        // square, with coefficient `natural` at row natural / 8 and column natural
                        // % 8 of that square.
                        planes[c][size_t(by * 8 + natural / 8) * widths[c] + bx * 8 + natural % 8] =
                            static_cast<int16_t>(value);
                    }
                }
            }
            raw.Plane[c] = planes[c].data();
        }
        std::vector<uint8_t> target(1 << 20);
        CodecProperties record;
        std::memset(&record, 0, sizeof record);
        ASSERT_EQ(CodecInit(&record), 0);
        record.PixelWidth = kWidth;
        record.PixelHeight = kHeight;
        record.JpegWidth = kWidth;
        record.JpegHeight = kHeight;
        record.JpegBuffer = target.data();
        record.JpegBufferSize = static_cast<int32_t>(target.size());
        // The planes, the progressive flag and the restart interval are set on the codec state
        // directly, not through the request helpers.
        record.CodecState.RawPlanes = &raw;
        record.CodecState.Progressive = 1;
        record.CodecState.RestartInterval = restart;
        ASSERT_EQ(CodecWrite(&record, IO_WRITE_IMAGE_MEMORY), 0) << "restart " << restart;
        // After the write, JpegBufferSize holds the length of the file, so only those bytes of
        // `target` are kept.
        std::vector<uint8_t> jpeg(target.begin(), target.begin() + record.JpegBufferSize);
        EXPECT_EQ(CodecFree(&record), 0);

        const auto read = fixtures::ReferenceCoefficients(jpeg);
        ASSERT_EQ(read.size(), 3u);
        for (int c = 0; c < 3; ++c) {
            int differences = 0;
            for (int by = 0; by < read[c].BlocksHigh; ++by) {
                for (int bx = 0; bx < read[c].BlocksWide; ++bx) {
                    for (int i = 0; i < 64; ++i) {
                        // The reader's blocks hold 64 values each, compared in natural order
                        // against the same square of the plane. One mismatch anywhere fails the
                        // component.
                        differences +=
                            read[c].Blocks[(size_t(by) * read[c].BlocksWide + bx) * 64 + i] !=
                            planes[c][size_t(by * 8 + i / 8) * widths[c] + bx * 8 + i % 8];
                    }
                }
            }
            EXPECT_EQ(differences, 0) << "restart " << restart << ", component " << c;
        }
    }
}

// On a photograph the progressive file, with its optimal tables per scan, is smaller.
TEST(ProgressiveEncoder, SmallerThanSequentialOnPhotographs) {
    // Only quality changes between the pairs. The sizes are printed so the saving at each quality
    // can be seen in the test log.
    const Picture picture = fixtures::MakePhotoLikePicture(640, 480, 3);
    for (int quality : {50, 75, 90, 96}) {
        EncodeRequest request;
        request.Quality = quality;
        const fixtures::EncodeResult sequential = fixtures::EncodeWithRastrum(picture, request);
        request.Progressive = 1;
        const fixtures::EncodeResult progressive = fixtures::EncodeWithRastrum(picture, request);
        ASSERT_EQ(sequential.Result, 0);
        ASSERT_EQ(progressive.Result, 0);
        EXPECT_LT(progressive.Jpeg.size(), sequential.Jpeg.size()) << "quality " << quality;
        std::printf("[ figures  ] quality %3d: sequential %zu bytes, progressive %zu bytes\n",
                    quality, sequential.Jpeg.size(), progressive.Jpeg.size());
    }
}

} // namespace
