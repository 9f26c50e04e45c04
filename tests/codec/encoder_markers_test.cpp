// The segments the encoder writes, byte for byte: the header of a default write, the comment
// rules, the Adobe segment, grey frame and scan headers, tables-only and entropy-only writes,
// restart markers, caller tables, and the tables against those of the reference encoder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/jpeg_fixtures.h"
#include "support/rastrum_decode.h"
#include "support/rastrum_encode.h"

namespace {

using fixtures::EncodeRequest;
using fixtures::Picture;
using fixtures::Segment;

// Narrows each int to one byte, so expected payloads can mix character and hex literals in one
// list; a value above 255 would wrap modulo 256.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

// Walks the segments in stream order and returns the nth one (counting from zero) that carries
// this marker, or nullptr if fewer exist; nth counts down only on a match, so nth 1 on "DB DB"
// yields the second DQT.
const Segment *Find(const std::vector<Segment> &segments, uint8_t marker, int nth = 0) {
    for (const Segment &segment : segments) {
        if (segment.Marker == marker && nth-- == 0) {
            return &segment;
        }
    }
    return nullptr;
}

// Used to gather every DHT segment of the reference stream, which may spread its tables over
// several segments.
int Count(const std::vector<Segment> &segments, uint8_t marker) {
    int count = 0;
    for (const Segment &segment : segments) {
        count += segment.Marker == marker;
    }
    return count;
}

// A record for writes into memory, released at the end of the test.
class WriteRecord {
  public:
    // Fills the record from the picture and request before any write; tests may still change the
    // state through State() afterwards, as long as they do it before calling Write.
    WriteRecord(const Picture &picture, const EncodeRequest &request) : request_(request) {
        pixels_ = fixtures::PixelsFor(picture, request);
        // The target is zero-filled and sized at twice the pixel bytes plus 70000, so a whole
        // image and a comment of up to 65531 bytes fit in it; a zero first byte is what shows a
        // refused write left it untouched.
        target_.assign(pixels_.size() * 2 + 70000, 0);
        // The record starts all zero, and then CodecInit fills in its defaults.
        std::memset(&record_, 0, sizeof record_);
        EXPECT_EQ(CodecInit(&record_), 0);
        record_.PixelBuffer = pixels_.data();
        record_.PixelWidth = picture.Width;
        record_.PixelHeight = picture.Height;
        // The count is the ratio of the pixel buffer to the picture's bytes times the picture's
        // channels; when PixelsFor leaves the byte count unchanged the ratio is 1 and, for
        // example, a three-channel picture gives 3.
        record_.PixelChannels =
            static_cast<int32_t>(pixels_.size() / picture.Pixels.size() * picture.Channels);
        record_.PixelColour = request.PixelColour;
        record_.JpegWidth = picture.Width;
        record_.JpegHeight = picture.Height;
        record_.JpegChannels = request.JpegChannels;
        record_.JpegColour = request.JpegColour;
        record_.JpegSubsampling = request.Subsampling;
        record_.Quality = request.Quality;
        // Progressive and restart settings live in the codec state inside the record, not in the
        // properties beside the buffers.
        State().Progressive = request.Progressive;
        State().RestartInterval = request.RestartInterval;
    }
    ~WriteRecord() { CodecFree(&record_); }
    WriteRecord(const WriteRecord &) = delete;
    WriteRecord &operator=(const WriteRecord &) = delete;

    CodecProperties &Record() { return record_; }
    CodecState &State() { return record_.CodecState; }

    // One write into the target from `offset` on; returns the result and the bytes written.
    CodecError Write(int32_t mode, std::vector<uint8_t> &written, size_t offset = 0) {
        // Each write starts at offset, so a tables write at 0 followed by an entropy write at
        // tables.size() keeps both streams side by side in one target.
        record_.JpegBuffer = target_.data() + offset;
        record_.JpegBufferSize = static_cast<int32_t>(target_.size() - offset);
        const CodecError result = CodecWrite(&record_, mode);
        // On success JpegBufferSize has been replaced by the count of bytes written, which is what
        // gets copied out; on a negative result `written` keeps its old contents.
        if (result >= 0) {
            written.assign(target_.begin() + long(offset),
                           target_.begin() + long(offset) + record_.JpegBufferSize);
        }
        return result;
    }
    const std::vector<uint8_t> &Target() const { return target_; }

  private:
    EncodeRequest request_;
    // The record's PixelBuffer points into this vector, so it must outlive every write.
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> target_;
    CodecProperties record_;
};

TEST(EncoderMarkers, DefaultWriteHasTheHeaderOfTheWorkedExample) {
    // CodecInit's defaults: quality 75, three BGR channels coded as YCbCr 4:2:0.
    const Picture picture = fixtures::MakeRichPicture(40, 24, 3);
    const std::string path = fixtures::TempDirectory() + "/default.jpg";
    EncodeRequest request;
    request.Mode = IO_WRITE_IMAGE_FILE;
    request.Path = path;
    const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(picture, request);
    ASSERT_EQ(result.Result, 0);
    const std::vector<uint8_t> &jpeg = result.Jpeg;
    // SOI, then APP0 of length 16 holding the JFIF identifier, version 1.1, density units 0,
    // density 1 by 1 and no thumbnail, then the start of the COM segment.
    const std::vector<uint8_t> start =
        Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
               0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFE});
    ASSERT_GE(jpeg.size(), start.size());
    EXPECT_EQ(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(start.size())), start);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg.back(), 0xD9);

    const std::vector<Segment> segments = fixtures::SplitSegments(jpeg);
    // One marker per segment, so all four Huffman tables share a single DHT and the frame is
    // baseline (C0).
    EXPECT_EQ(fixtures::MarkerList(segments), "D8 E0 FE DB DB C4 C0 DA D9");
    for (int id = 0; id < 2; ++id) {
        const Segment *dqt = Find(segments, 0xDB, id);
        ASSERT_NE(dqt, nullptr);
        // A DQT of length 67 is 2 length bytes, 1 precision-and-id byte and 64 one-byte steps;
        // with precision 0 the first payload byte is the table id.
        EXPECT_EQ(dqt->Payload.size() + 2, 67u);
        EXPECT_EQ(dqt->Payload[0], id);
    }
    // 418 = 2 length bytes + 4 tables × 17 class-and-count bytes + 12 + 162 + 12 + 162 values, the
    // four standard tables in one segment.
    EXPECT_EQ(Find(segments, 0xC4)->Payload.size() + 2, 418u);
    // SOF0: precision 8, height 24, width 40, three components; component 1 samples 2×2 with table
    // 0, components 2 and 3 sample 1×1 with table 1, i.e. 4:2:0.
    EXPECT_EQ(Find(segments, 0xC0)->Payload,
              Bytes({8, 0, 24, 0, 40, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // The scan covers all three components, luma with DC/AC tables 0/0 and chroma with 1/1, over
    // spectral range 0..63 with no successive approximation: one full sequential scan.
    EXPECT_EQ(Find(segments, 0xDA)->Payload, Bytes({3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
}

TEST(EncoderMarkers, CommentRules) {
    const Picture picture = fixtures::MakeRichPicture(16, 16, 3);
    // No text: the library banner with the internal version text and a zero byte.
    {
        // No CommentText is set here, so the banner is what gets written.
        WriteRecord record(picture, EncodeRequest{});
        std::vector<uint8_t> jpeg;
        ASSERT_EQ(record.Write(IO_WRITE_TABLES_MEMORY, jpeg), 0);
        const std::vector<Segment> segments = fixtures::SplitSegments(jpeg);
        const Segment *com = Find(segments, 0xFE);
        ASSERT_NE(com, nullptr);
        const std::string banner = "Rastrum JPEG Codec, version [2.4.7.19]";
        // Pins the banner at 38 bytes, so with its zero byte and the 2 length bytes the length
        // field reads 41.
        ASSERT_EQ(banner.size(), 38u);
        std::vector<uint8_t> expected(banner.begin(), banner.end());
        expected.push_back(0);
        EXPECT_EQ(com->Payload, expected);
        EXPECT_EQ(com->Payload.size() + 4, 43u); // the whole segment: FF FE, length 41, text
    }
    // CommentSize 0: no segment; 65535: cut to 65531 bytes, in the record as well.
    std::vector<uint8_t> text(65535);
    for (size_t i = 0; i < text.size(); ++i) {
        // Letters cycle a..z, so a cut comment shows exactly which leading bytes were kept.
        text[i] = static_cast<uint8_t>('a' + i % 26);
    }
    const struct {
        uint16_t Size;
        size_t Written;
    } cases[] = {{0, 0}, {5, 5}, {65531, 65531}, {65535, 65531}};
    for (const auto &c : cases) {
        WriteRecord record(picture, EncodeRequest{});
        record.State().CommentText = text.data();
        record.State().CommentSize = c.Size;
        std::vector<uint8_t> jpeg;
        ASSERT_EQ(record.Write(IO_WRITE_TABLES_MEMORY, jpeg), 0) << "size " << c.Size;
        const std::vector<Segment> segments = fixtures::SplitSegments(jpeg);
        const Segment *com = Find(segments, 0xFE);
        if (c.Written == 0) {
            EXPECT_EQ(com, nullptr) << "size " << c.Size;
            continue;
        }
        ASSERT_NE(com, nullptr) << "size " << c.Size;
        EXPECT_EQ(com->Payload, std::vector<uint8_t>(text.begin(), text.begin() + long(c.Written)))
            << "size " << c.Size;
        // The cut is written back into the record's CommentSize as well, not only applied to the
        // segment.
        EXPECT_EQ(record.State().CommentSize, c.Written) << "size " << c.Size;
    }
}

TEST(EncoderMarkers, ApplicationSegmentFollowsTheCodedColour) {
    const Picture picture = fixtures::MakeRichPicture(16, 16, 3);
    const struct {
        const char *Name;
        int PixelColour, JpegColour, JpegChannels, Subsampling;
        uint8_t Marker;
        std::vector<uint8_t> Payload;
        std::vector<uint8_t> Selectors; // quantisation table of each component in the SOF
    } cases[] = {
        {"RGB coded as RGB", COLOUR_RGB, COLOUR_RGB, 3, SUBSAMPLING_444, 0xEE,
         Bytes({'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0}), Bytes({0, 1, 1})},
        {"YCCK", COLOUR_RGB_PLUS, COLOUR_YCBCR_PLUS, 4, SUBSAMPLING_444, 0xEE,
         Bytes({'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2}), Bytes({0, 1, 1, 1})},
        {"YCbCr", COLOUR_BGR, COLOUR_YCBCR, 3, SUBSAMPLING_444, 0xE0,
         Bytes({'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}), Bytes({0, 1, 1})},
    };
    for (const auto &c : cases) {
        EncodeRequest request;
        request.PixelColour = c.PixelColour;
        request.JpegColour = c.JpegColour;
        request.JpegChannels = c.JpegChannels;
        request.Subsampling = c.Subsampling;
        const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(picture, request);
        ASSERT_EQ(result.Result, 0) << c.Name;
        const std::vector<Segment> segments = fixtures::SplitSegments(result.Jpeg);
        ASSERT_GE(segments.size(), 2u);
        // Index 1 is the first segment after SOI.
        EXPECT_EQ(segments[1].Marker, c.Marker) << c.Name;
        EXPECT_EQ(segments[1].Payload, c.Payload) << c.Name;
        const Segment *sof = Find(segments, 0xC0);
        ASSERT_NE(sof, nullptr);
        for (size_t k = 0; k < c.Selectors.size(); ++k) {
            // The SOF payload has 6 fixed bytes (precision, height, width, count), then three
            // bytes per component (id, sampling, table); +2 picks the table, e.g. component 1 sits
            // at 6 + 3 + 2 = 11.
            EXPECT_EQ(sof->Payload[6 + 3 * k + 2], c.Selectors[k]) << c.Name << ", component " << k;
        }
    }
}

TEST(EncoderMarkers, GreyFrameAndScanHeaders) {
    const Picture grey = fixtures::MakeRichPicture(20, 12, 1);
    EncodeRequest request;
    request.PixelColour = COLOUR_GREY;
    request.JpegColour = COLOUR_GREY;
    request.JpegChannels = 1;
    request.Subsampling = SUBSAMPLING_444;
    const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(grey, request);
    ASSERT_EQ(result.Result, 0);
    const std::vector<Segment> segments = fixtures::SplitSegments(result.Jpeg);
    // A grey frame has one component with id 0, sampling 1×1 and table 0, unlike the
    // three-component frames, whose ids start at 1.
    EXPECT_EQ(Find(segments, 0xC0)->Payload, Bytes({8, 0, 12, 0, 20, 1, 0x00, 0x11, 0x00}));
    // The single grey scan uses DC/AC tables 0/0 over the full range 0..63.
    EXPECT_EQ(Find(segments, 0xDA)->Payload, Bytes({1, 0x00, 0x00, 0, 63, 0}));
}

// A tables-only write holds nothing but the header; an entropy-only write on the same record
// codes with those tables, and the two streams read back as one picture.
TEST(EncoderMarkers, TablesOnlyAndEntropyOnlyWrites) {
    const Picture picture = fixtures::MakeRichPicture(48, 32, 3);
    // Both modes are run, because the progressive tables write leaves out the DHT and the
    // sequential one carries it.
    for (int progressive = 0; progressive <= 1; ++progressive) {
        EncodeRequest request;
        request.Progressive = progressive;
        WriteRecord record(picture, request);
        std::vector<uint8_t> tables;
        ASSERT_EQ(record.Write(IO_WRITE_TABLES_MEMORY, tables), 0);
        // After the write, JpegBufferSize holds the bytes produced, which equals what Write copied
        // out.
        EXPECT_EQ(record.Record().JpegBufferSize, static_cast<int32_t>(tables.size()));
        EXPECT_EQ(fixtures::MarkerList(fixtures::SplitSegments(tables)),
                  progressive ? "D8 E0 FE DB DB D9" : "D8 E0 FE DB DB C4 D9");

        std::vector<uint8_t> image;
        // The image goes right after the tables in the same target, so the tables' bytes stay
        // intact in front of it.
        ASSERT_EQ(record.Write(IO_WRITE_ENTROPY_MEMORY, image, tables.size()), 0);
        const std::string markers = fixtures::MarkerList(fixtures::SplitSegments(image));
        // The first six characters are SOI and the frame marker: C0 for sequential, C2 for
        // progressive.
        EXPECT_EQ(markers.substr(0, 6), progressive ? "D8 C2 " : "D8 C0 ") << markers;
        EXPECT_EQ(markers.substr(markers.size() - 2), "D9");

        // Rastrum reads the tables with mode 5 and the image with mode 7 on one record, and
        // gets the pixels of a whole-image write of the same picture.
        CodecProperties reader;
        // A separate record reads both streams; the tables it loads at the first read are what the
        // entropy read decodes with.
        std::memset(&reader, 0, sizeof reader);
        ASSERT_EQ(CodecInit(&reader), 0);
        reader.JpegBuffer = tables.data();
        reader.JpegBufferSize = static_cast<int32_t>(tables.size());
        ASSERT_EQ(CodecRead(&reader, IO_READ_TABLES_MEMORY), 0);
        // Room for 48 × 32 pixels of three bytes, matching the RGB output asked for.
        Picture decoded{48, 32, 3, std::vector<uint8_t>(48 * 32 * 3)};
        reader.JpegBuffer = image.data();
        reader.JpegBufferSize = static_cast<int32_t>(image.size());
        reader.PixelBuffer = decoded.Pixels.data();
        reader.PixelWidth = 48;
        reader.PixelHeight = 32;
        reader.PixelColour = COLOUR_RGB;
        ASSERT_EQ(CodecRead(&reader, IO_READ_ENTROPY_MEMORY), 0) << "progressive " << progressive;
        EXPECT_EQ(CodecFree(&reader), 0);

        // The expected pixels come from a whole-image write of the same request, decoded through a
        // file.
        const fixtures::EncodeResult whole = fixtures::EncodeWithRastrum(picture, request);
        ASSERT_EQ(whole.Result, 0);
        const std::string path = fixtures::TempDirectory() + "/whole_write.jpg";
        fixtures::WriteFile(path, whole.Jpeg);
        fixtures::DecodeRequest rgb;
        rgb.PixelColour = COLOUR_RGB;
        const fixtures::DecodeResult reference = fixtures::DecodeWithRastrum(path, rgb);
        ASSERT_EQ(reference.ImageResult, 0);
        EXPECT_EQ(decoded.Pixels, reference.Output.Pixels) << "progressive " << progressive;
    }
}

// RestartInterval 1 on ten MCUs: RST0 .. RST7, RST0, RST1, the last one right before EOI.
TEST(EncoderMarkers, RestartMarkersRunThroughAllEightAndFollowTheLastMcu) {
    // An 80 by 8 grey picture with 1×1 sampling is exactly ten 8×8 MCUs in one row.
    const Picture grey = fixtures::MakeRichPicture(80, 8, 1);
    EncodeRequest request;
    request.PixelColour = COLOUR_GREY;
    request.JpegColour = COLOUR_GREY;
    request.JpegChannels = 1;
    request.Subsampling = SUBSAMPLING_444;
    request.RestartInterval = 1;
    const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(grey, request);
    ASSERT_EQ(result.Result, 0);
    const std::vector<Segment> segments = fixtures::SplitSegments(result.Jpeg);
    // DRI comes before SOS; with interval 1 a marker follows every MCU, so ten markers cycle
    // D0..D7, D0, D1, and the tenth sits just before EOI.
    EXPECT_EQ(fixtures::MarkerList(segments),
              "D8 E0 FE DB DB C4 C0 DD DA D0 D1 D2 D3 D4 D5 D6 D7 D0 D1 D9");
    // The DRI payload is the interval as a big-endian 16-bit value: 0, 1.
    EXPECT_EQ(Find(segments, 0xDD)->Payload, Bytes({0, 1}));
    // Decoders read the stream, the marker after the last MCU included, as the same picture
    // written without restart markers.
    request.RestartInterval = 0;
    const fixtures::EncodeResult plain = fixtures::EncodeWithRastrum(grey, request);
    ASSERT_EQ(plain.Result, 0);
    EXPECT_EQ(fixtures::DecodeBytesWithDjpeg(result.Jpeg, "restart_each.jpg").Pixels,
              fixtures::DecodeBytesWithDjpeg(plain.Jpeg, "restart_none.jpg").Pixels);
}

// Caller tables: a quantisation table at position 0 with id 1 is the table of the components
// that name id 1; pairs of Huffman tables reach their records by id.
TEST(EncoderMarkers, CallerTablesAreReachedByTheirIds) {
    const Picture picture = fixtures::MakeRichPicture(32, 32, 3);
    // Steps of 2 and 40 differ twentyfold, so a table under the wrong id wrecks the decoded
    // picture.
    uint8_t fine[64];
    uint8_t coarse[64];
    for (int i = 0; i < 64; ++i) {
        fine[i] = 2;
        coarse[i] = 40;
    }
    EncodeRequest request;
    WriteRecord record(picture, request);
    CodecState &state = record.State();
    state.UseRawQuantTables = 1;
    // Position 0 holds the coarse table under id 1 and position 1 the fine one under id 0, so
    // order in the array and id disagree on purpose.
    state.RawQuantTables[0] = RawQuantTable{coarse, 1};
    state.RawQuantTables[1] = RawQuantTable{fine, 0};
    state.RawQuantTableCount = 2;
    // Luma names id 0 (fine); both chroma components name id 1 (coarse).
    state.Components[0].QuantSelector = 0;
    state.Components[1].QuantSelector = 1;
    state.Components[2].QuantSelector = 1;
    record.Record().Quality = 50;
    std::vector<uint8_t> jpeg;
    ASSERT_EQ(record.Write(IO_WRITE_IMAGE_MEMORY, jpeg), 0);
    const std::vector<Segment> segments = fixtures::SplitSegments(jpeg);
    // DQTs follow array position: the first written carries id 1 with a first step of 40, the
    // second carries id 0.
    EXPECT_EQ(Find(segments, 0xDB, 0)->Payload[0], 1);
    EXPECT_EQ(Find(segments, 0xDB, 0)->Payload[1], 40);
    EXPECT_EQ(Find(segments, 0xDB, 1)->Payload[0], 0);
    // Tables used under the wrong id would dequantise with a step 20 times off.
    const Picture decoded = fixtures::DecodeBytesWithDjpeg(jpeg, "caller_tables.jpg");
    EXPECT_GT(fixtures::Psnr(decoded, picture), 20.0);
}

TEST(EncoderMarkers, TableFaultsAreRefusedWithTheirCodes) {
    const Picture picture = fixtures::MakeRichPicture(16, 16, 3);
    // Code counts that sum to 255 + 4 = 259, more than the 256 values one Huffman table can hold.
    uint8_t counts259[16] = {};
    counts259[15] = 255;
    counts259[14] = 4;
    // Zeroed values, long enough for any count the cases give.
    uint8_t values[300] = {};
    // Three codes of length one, where only two one-bit codes exist.
    uint8_t overfull[16] = {3};
    uint8_t table[64];
    // Every step is 16, a valid table, so the quantisation cases fail only on ids and selectors.
    std::memset(table, 16, sizeof table);
    const struct {
        const char *Name;
        void (*Set)(CodecState &, uint8_t *, uint8_t *, uint8_t *, uint8_t *);
        CodecError Expected;
        // Whether the target's first byte is 0xFF after the call, i.e. whether the refusal came
        // after the header had started.
        bool HeaderWritten;
    } cases[] = {
        {"259 codes",
         [](CodecState &s, uint8_t *counts, uint8_t *v, uint8_t *, uint8_t *) {
             s.UseRawHuffmanTables = 1;
             s.RawHuffmanTables[0] = RawHuffmanTable{counts, v, 0, 0};
             s.RawHuffmanTables[1] = RawHuffmanTable{counts, v, 1, 0};
             s.RawHuffmanTableCount = 1;
         },
         CODEC_BAD_HUFFMAN_TABLE, true},
        {"three codes of one bit",
         [](CodecState &s, uint8_t *, uint8_t *v, uint8_t *over, uint8_t *) {
             s.UseRawHuffmanTables = 1;
             s.RawHuffmanTables[0] = RawHuffmanTable{over, v, 0, 0};
             s.RawHuffmanTables[1] = RawHuffmanTable{over, v, 1, 0};
             s.RawHuffmanTableCount = 1;
         },
         CODEC_BAD_HUFFMAN_TABLE, true},
        {"five pairs",
         [](CodecState &s, uint8_t *, uint8_t *, uint8_t *over, uint8_t *) {
             s.UseRawHuffmanTables = 1;
             s.RawHuffmanTables[0] = RawHuffmanTable{over, over, 0, 0};
             s.RawHuffmanTableCount = 5;
         },
         CODEC_BAD_HUFFMAN_TABLE, false},
        {"a quantisation table id of 4",
         [](CodecState &s, uint8_t *, uint8_t *, uint8_t *, uint8_t *q) {
             s.UseRawQuantTables = 1;
             s.RawQuantTables[0] = RawQuantTable{q, 4};
             s.RawQuantTableCount = 1;
         },
         CODEC_BAD_QUANT_TABLE, false},
        {"a component naming table 2 of two",
         [](CodecState &s, uint8_t *, uint8_t *, uint8_t *, uint8_t *q) {
             s.UseRawQuantTables = 1;
             s.RawQuantTables[0] = RawQuantTable{q, 0};
             s.RawQuantTables[1] = RawQuantTable{q, 1};
             s.RawQuantTableCount = 2;
             s.Components[2].QuantSelector = 2;
         },
         CODEC_NO_QUANT_TABLE, true},
    };
    for (const auto &c : cases) {
        // A fresh record per case gives a zero-filled target, so the first byte shows only this
        // case's output.
        WriteRecord record(picture, EncodeRequest{});
        // Each case's function picks the arrays it needs from the four shared ones.
        c.Set(record.State(), counts259, values, overfull, table);
        std::vector<uint8_t> jpeg;
        EXPECT_EQ(record.Write(IO_WRITE_IMAGE_MEMORY, jpeg), c.Expected) << c.Name;
        // A refusal made before writing leaves the target untouched; one found while writing
        // leaves the header's bytes.
        EXPECT_EQ(record.Target()[0] == 0xFF, c.HeaderWritten) << c.Name;
    }
}

// At the same quality the quantisation tables equal the reference encoder's, and the Huffman
// tables are the standard ones it writes too.
TEST(EncoderMarkers, TablesEqualThoseOfTheReferenceEncoder) {
    if (!fixtures::ReferenceToolsAvailable()) {
        GTEST_SKIP() << "cjpeg and djpeg are needed";
    }
    const Picture picture = fixtures::MakeRichPicture(16, 16, 3);
    for (int quality : {25, 50, 75, 90, 96, 100}) {
        EncodeRequest request;
        request.Quality = quality;
        const fixtures::EncodeResult ours = fixtures::EncodeWithRastrum(picture, request);
        ASSERT_EQ(ours.Result, 0);
        const std::string path =
            fixtures::EncodeWithCjpeg(picture, "-quality " + std::to_string(quality), "tables.jpg");
        const std::vector<Segment> theirs = fixtures::SplitSegments(fixtures::ReadFile(path));
        const std::vector<Segment> mine = fixtures::SplitSegments(ours.Jpeg);
        for (int id = 0; id < 2; ++id) {
            // Asserted first, because the reference stream's tables are dereferenced below.
            ASSERT_NE(Find(theirs, 0xDB, id), nullptr);
            EXPECT_EQ(Find(mine, 0xDB, id)->Payload, Find(theirs, 0xDB, id)->Payload)
                << "quality " << quality << ", table " << id;
        }
        std::vector<uint8_t> huffman;
        // The reference may spread its four tables over several DHT segments; their payloads are
        // joined in stream order and compared with our single DHT.
        for (int k = 0; k < Count(theirs, 0xC4); ++k) {
            const std::vector<uint8_t> &payload = Find(theirs, 0xC4, k)->Payload;
            huffman.insert(huffman.end(), payload.begin(), payload.end());
        }
        EXPECT_EQ(Find(mine, 0xC4)->Payload, huffman) << "quality " << quality;
    }
}

} // namespace
