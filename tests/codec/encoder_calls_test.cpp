// CodecWrite as a caller meets it: writes stopped after every MCU and continued, full memory
// targets and full disks, refused parameters, raw planes, what CodecFree and a following read
// do with an unfinished write, and no allocation that grows with the picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "record_copy.h"
#include "support/jpeg_fixtures.h"
#include "support/rastrum_encode.h"

#if defined(__SANITIZE_ADDRESS__)
// Set only in an AddressSanitizer build, which is the only build where the allocation test at the
// end of this file is compiled.
#define RASTRUM_TEST_COUNTS_ALLOCATIONS 1
// Declared by hand from the sanitizer's runtime interface. The hooks see each allocation's address
// and size and each release's address; the test below treats a nonzero return as installed.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void *));
#endif

namespace {

using fixtures::EncodeRequest;
using fixtures::Picture;

// A write record over the picture's BGR pixels.
class Writer {
  public:
    // The record is zeroed before CodecInit, then pointed at buffers this object owns. When no
    // room is given, the target holds twice the pixel bytes plus 4096; a 16 x 16 picture has 768
    // pixel bytes, giving a target of 5632.
    explicit Writer(const Picture &picture, size_t room = 0) : picture_(picture) {
        pixels_ = fixtures::PixelsFor(picture, EncodeRequest{});
        target_.assign(room != 0 ? room : pixels_.size() * 2 + 4096, 0);
        std::memset(&record_, 0, sizeof record_);
        EXPECT_EQ(CodecInit(&record_), 0);
        record_.PixelBuffer = pixels_.data();
        record_.PixelWidth = picture.Width;
        record_.PixelHeight = picture.Height;
        record_.JpegWidth = picture.Width;
        record_.JpegHeight = picture.Height;
        record_.JpegBuffer = target_.data();
        record_.JpegBufferSize = static_cast<int32_t>(target_.size());
    }
    // The result is ignored, so a test may free the record itself, as long as it initialises it
    // again before this runs.
    ~Writer() { CodecFree(&record_); }
    // The record points into this object's own vectors, so a copy would write through pointers
    // into the original.
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;
    CodecProperties &Record() { return record_; }
    CodecState &State() { return record_.CodecState; }
    // After a finished write, JpegBufferSize holds the length written rather than the capacity, so
    // this returns exactly the stream.
    std::vector<uint8_t> Written() const {
        return std::vector<uint8_t>(target_.begin(), target_.begin() + record_.JpegBufferSize);
    }

  private:
    Picture picture_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> target_;
    CodecProperties record_;
};

// The reference stream: one uninterrupted write through the fixture, which must succeed, with the
// restart interval, mode and path given.
std::vector<uint8_t> OneCall(const Picture &picture, int restart, int mode = IO_WRITE_IMAGE_MEMORY,
                             const std::string &path = "") {
    EncodeRequest request;
    request.RestartInterval = restart;
    request.Mode = mode;
    request.Path = path;
    const fixtures::EncodeResult result = fixtures::EncodeWithRastrum(picture, request);
    EXPECT_EQ(result.Result, 0);
    return result.Jpeg;
}

// Stopped after every MCU, each call writes one MCU and reports the pixel edge it reached; the
// pieces make the stream of one uninterrupted call, also with restart markers and in files.
TEST(InterruptedWrite, OneMcuPerCallGivesTheSameStream) {
    const Picture picture = fixtures::MakePhotoLikePicture(50, 40, 3); // 4 x 3 MCUs of 16 x 16
    // No restart markers, then one marker after every five MCUs.
    for (int restart : {0, 5}) {
        for (int mode : {IO_WRITE_IMAGE_MEMORY, IO_WRITE_IMAGE_FILE}) {
            const std::string path = fixtures::TempDirectory() + "/stopped.jpg";
            Writer writer(picture);
            writer.State().RestartInterval = restart;
            writer.Record().JpegFileName = path.c_str();
            std::vector<std::pair<int, int>> edges;
            CodecError result = CODEC_INTERRUPT_SUCCESS;
            int calls = 0;
            // The request is set again before every call. The cap of 100 calls stops a write that
            // never finishes from looping forever.
            while (result == CODEC_INTERRUPT_SUCCESS && calls < 100) {
                writer.State().InterruptRequest = 1;
                result = CodecWrite(&writer.Record(), mode);
                ++calls;
                if (result == CODEC_INTERRUPT_SUCCESS) {
                    // Roi[2] and Roi[3] hold the right and bottom pixel edges of what has been
                    // written so far.
                    edges.emplace_back(writer.State().Roi[2], writer.State().Roi[3]);
                    // The codec clears the request after it honours it, so it must be set anew
                    // before each call.
                    EXPECT_EQ(writer.State().InterruptRequest, 0);
                }
            }
            ASSERT_EQ(result, 0) << "restart " << restart << ", mode " << mode;
            EXPECT_EQ(calls, 13); // twelve MCUs, then the end of the image
            ASSERT_EQ(edges.size(), 12u);
            // Edges advance along the MCU row first: the fourth call closes row one, and the
            // twelfth reaches the picture's full 50 x 40.
            EXPECT_EQ(edges[0], std::make_pair(16, 16));
            EXPECT_EQ(edges[3], std::make_pair(50, 16)); // the last column ends at the width
            EXPECT_EQ(edges[11], std::make_pair(50, 40));
            const std::vector<uint8_t> expected =
                OneCall(picture, restart, mode, fixtures::TempDirectory() + "/whole.jpg");
            const std::vector<uint8_t> actual =
                mode == IO_WRITE_IMAGE_FILE ? fixtures::ReadFile(path) : writer.Written();
            EXPECT_EQ(actual, expected) << "restart " << restart << ", mode " << mode;
            EXPECT_EQ(writer.Record().JpegBufferSize, static_cast<int32_t>(expected.size()));
            // A finished write leaves no file open, in either mode.
            EXPECT_EQ(writer.State().Stream.FileHandle, -1);
        }
    }
}

// Continued without a stop, the rest of the image goes out in one call; every later MCU row
// starts at column 0.
TEST(InterruptedWrite, ContinuedWithoutStopFinishesTheImage) {
    const Picture picture = fixtures::MakePhotoLikePicture(50, 40, 3);
    Writer writer(picture);
    // Six stops write six of the twelve MCUs: the first row of four and two of the second row. The
    // call after them carries no request and must write the remaining six, finish the image and
    // match the reference.
    for (int stop = 0; stop < 6; ++stop) {
        writer.State().InterruptRequest = 1;
        ASSERT_EQ(CodecWrite(&writer.Record(), IO_WRITE_IMAGE_MEMORY), CODEC_INTERRUPT_SUCCESS);
    }
    ASSERT_EQ(CodecWrite(&writer.Record(), IO_WRITE_IMAGE_MEMORY), 0);
    EXPECT_EQ(writer.Written(), OneCall(picture, 0));
}

// CodecFree releases a write left unfinished (the sanitizer build reports any leak) and closes
// its file; a read on the record abandons the write and reads normally.
TEST(InterruptedWrite, FreeAndReadEndAnUnfinishedWrite) {
    const Picture picture = fixtures::MakePhotoLikePicture(50, 40, 3);
    const std::string path = fixtures::TempDirectory() + "/unfinished.jpg";
    {
        Writer writer(picture);
        writer.Record().JpegFileName = path.c_str();
        writer.State().InterruptRequest = 1;
        ASSERT_EQ(CodecWrite(&writer.Record(), IO_WRITE_IMAGE_FILE), CODEC_INTERRUPT_SUCCESS);
        // An interrupted file write keeps its scan record and its file open between calls.
        EXPECT_NE(writer.State().Scan, nullptr);
        EXPECT_GE(writer.State().Stream.FileHandle, 0);
        EXPECT_EQ(CodecFree(&writer.Record()), 0);
        EXPECT_EQ(writer.State().Scan, nullptr);
        EXPECT_EQ(writer.State().Stream.FileHandle, -1);
        // Initialised again so that the Writer's destructor frees a valid record.
        ASSERT_EQ(CodecInit(&writer.Record()), 0);
    }
    std::vector<uint8_t> jpeg = OneCall(picture, 0);
    Writer writer(picture);
    writer.State().InterruptRequest = 1;
    // An interrupted memory write, which the parameter read below must abandon.
    ASSERT_EQ(CodecWrite(&writer.Record(), IO_WRITE_IMAGE_MEMORY), CODEC_INTERRUPT_SUCCESS);
    writer.Record().JpegBuffer = jpeg.data();
    writer.Record().JpegBufferSize = static_cast<int32_t>(jpeg.size());
    // Reading parameters on the same record clears the unfinished write and fills the picture's
    // size from the stream.
    EXPECT_EQ(CodecRead(&writer.Record(), IO_READ_PARAMETERS_MEMORY), 0);
    EXPECT_EQ(writer.State().WriteInProgress, 0);
    EXPECT_EQ(writer.Record().JpegWidth, 50);
    // A fresh write afterwards starts a new stream.
    std::vector<uint8_t> target(jpeg.size() * 2);
    writer.Record().JpegBuffer = target.data();
    writer.Record().JpegBufferSize = static_cast<int32_t>(target.size());
    // Set explicitly so the new write's settings do not depend on what the parameter read left in
    // the record.
    writer.Record().JpegColour = COLOUR_YCBCR;
    writer.Record().JpegSubsampling = SUBSAMPLING_420;
    // The new write must produce the reference stream byte for byte, so nothing of the abandoned
    // write can carry into it.
    ASSERT_EQ(CodecWrite(&writer.Record(), IO_WRITE_IMAGE_MEMORY), 0);
    EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + writer.Record().JpegBufferSize),
              OneCall(picture, 0));
}

// Every memory size up to the stream's length fails with -28 without writing past the size;
// one byte more than the stream is enough.
TEST(FullTargets, MemoryOfEverySizeUpToTheStream) {
    const Picture picture = fixtures::MakePhotoLikePicture(24, 18, 3);
    for (int progressive = 0; progressive <= 1; ++progressive) {
        EncodeRequest request;
        request.Progressive = progressive;
        const fixtures::EncodeResult whole = fixtures::EncodeWithRastrum(picture, request);
        ASSERT_EQ(whole.Result, 0);
        const size_t length = whole.Jpeg.size();
        std::vector<uint8_t> pixels = fixtures::PixelsFor(picture, request);
        // Every size from 1 up to the stream's length must fail, and one byte more must succeed.
        // With a stream of 600 bytes, size 600 still fails and 601 succeeds.
        for (size_t size = 1; size <= length + 1; ++size) {
            constexpr size_t kGuard = 64;
            // The 64 bytes past the size are preset to 0xA5, so any write beyond the stated size
            // shows up as a changed byte.
            std::vector<uint8_t> target(size + kGuard, 0xA5);
            CodecProperties record;
            std::memset(&record, 0, sizeof record);
            ASSERT_EQ(CodecInit(&record), 0);
            record.PixelBuffer = pixels.data();
            record.PixelWidth = picture.Width;
            record.PixelHeight = picture.Height;
            record.JpegWidth = picture.Width;
            record.JpegHeight = picture.Height;
            record.JpegBuffer = target.data();
            record.JpegBufferSize = static_cast<int32_t>(size);
            record.CodecState.Progressive = progressive;
            const CodecError result = CodecWrite(&record, IO_WRITE_IMAGE_MEMORY);
            EXPECT_EQ(CodecFree(&record), 0);
            ASSERT_EQ(result, size > length ? 0 : CODEC_OUTPUT_BUFFER_TOO_SMALL)
                << "size " << size << " of " << length;
            // Checked for failing and succeeding sizes alike.
            for (size_t i = size; i < target.size(); ++i) {
                ASSERT_EQ(target[i], 0xA5) << "byte " << i << " written past size " << size;
            }
            if (result == 0) {
                // A target just large enough must hold the same bytes as the unconstrained write.
                EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + long(length)),
                          whole.Jpeg);
            }
        }
    }
}

TEST(FullTargets, FullDiskAndMissingFolder) {
    // On /dev/full every write fails for lack of space, so each file mode must report a file
    // error. A folder that does not exist must be reported as an invalid name instead.
    const Picture picture = fixtures::MakePhotoLikePicture(200, 150, 3);
    const struct {
        const char *Name;
        const char *Path;
        int Mode;
        int Progressive;
        CodecError Expected;
    } cases[] = {
        {"full disk", "/dev/full", IO_WRITE_IMAGE_FILE, 0, CODEC_FILE_ERROR},
        {"full disk, progressive", "/dev/full", IO_WRITE_IMAGE_FILE, 1, CODEC_FILE_ERROR},
        {"full disk, tables only", "/dev/full", IO_WRITE_TABLES_FILE, 0, CODEC_FILE_ERROR},
        {"missing folder", "/nonexistent-folder/picture.jpg", IO_WRITE_IMAGE_FILE, 0,
         CODEC_INVALID_FILE_NAME},
    };
    for (const auto &c : cases) {
        Writer writer(picture);
        writer.Record().JpegFileName = c.Path;
        writer.State().Progressive = c.Progressive;
        EXPECT_EQ(CodecWrite(&writer.Record(), c.Mode), c.Expected) << c.Name;
        // The file must be closed after a failed write as well.
        EXPECT_EQ(writer.State().Stream.FileHandle, -1) << c.Name;
    }
}

TEST(WriteParameters, RefusedWithTheirCodes) {
    const Picture picture = fixtures::MakePhotoLikePicture(16, 16, 3);
    std::vector<uint8_t> wide(16 * 16 * 5, 0x40);
    // Zeroed, so every plane pointer is null.
    RawPlanes missing{};
    const struct {
        const char *Name;
        // Each case changes one thing on a fresh Writer's record; the wide buffer serves the
        // five-component case, which needs five bytes per pixel.
        void (*Set)(CodecProperties &, uint8_t *, RawPlanes *);
        CodecError Expected;
    } cases[] = {
        {"no pixel buffer",
         [](CodecProperties &r, uint8_t *, RawPlanes *) { r.PixelBuffer = nullptr; },
         CODEC_INVALID_PROPERTIES},
        {"five other components",
         [](CodecProperties &r, uint8_t *w, RawPlanes *) {
             r.PixelBuffer = w;
             r.PixelChannels = 5;
             r.PixelColour = COLOUR_OTHER;
             r.JpegColour = COLOUR_OTHER;
             r.JpegChannels = 5;
             r.JpegSubsampling = SUBSAMPLING_444;
         },
         CODEC_ERROR_COMP},
        {"separate scans asked for",
         [](CodecProperties &r, uint8_t *, RawPlanes *) { r.CodecState.NonInterleaved = 1; },
         CODEC_INVALID_PROPERTIES},
        {"transform method 2",
         [](CodecProperties &r, uint8_t *, RawPlanes *) { r.CodecState.DctMethod = 2; },
         CODEC_INVALID_PROPERTIES},
        {"a raw plane missing",
         [](CodecProperties &r, uint8_t *, RawPlanes *planes) { r.CodecState.RawPlanes = planes; },
         CODEC_INVALID_PROPERTIES},
        {"a frame taller than the rows",
         [](CodecProperties &r, uint8_t *, RawPlanes *) { r.JpegHeight = 17; },
         CODEC_INVALID_PROPERTIES},
        {"an inner record whose rows overlap",
         [](CodecProperties &r, uint8_t *, RawPlanes *) {
             // The outer fields are first copied into the inner record. A stride of 10 is then
             // shorter than one row of 16 pixels, so successive rows overlap.
             EXPECT_EQ(rastrum::CopyOuterFields(r), 0);
             r.CodecState.PixelRowStride = 10;
             r.UseInnerRecord = 1;
         },
         CODEC_INVALID_PROPERTIES},
    };
    for (const auto &c : cases) {
        Writer writer(picture);
        c.Set(writer.Record(), wide.data(), &missing);
        EXPECT_EQ(CodecWrite(&writer.Record(), IO_WRITE_IMAGE_MEMORY), c.Expected) << c.Name;
        // A refused write leaves JpegBufferSize at the target's capacity, 5632 bytes for this 16 x
        // 16 picture.
        EXPECT_EQ(writer.Record().JpegBufferSize, static_cast<int32_t>(16 * 16 * 3 * 2 + 4096))
            << c.Name;
    }
}

// Raw planes: quantised coefficients (flag word 0) go to the coder unchanged, so the planes
// that Rastrum reads out of a stream write that stream again; samples (any other flag) are
// level-shifted and transformed like pixels.
TEST(RawPlaneWrites, CoefficientsAndSamples) {
    const Picture picture = fixtures::MakePhotoLikePicture(40, 36, 3);
    for (int progressive = 0; progressive <= 1; ++progressive) {
        EncodeRequest request;
        request.Progressive = progressive;
        fixtures::EncodeResult original = fixtures::EncodeWithRastrum(picture, request);
        ASSERT_EQ(original.Result, 0);

        CodecProperties reader;
        std::memset(&reader, 0, sizeof reader);
        ASSERT_EQ(CodecInit(&reader), 0);
        reader.JpegBuffer = original.Jpeg.data();
        reader.JpegBufferSize = static_cast<int32_t>(original.Jpeg.size());
        // The parameter read supplies the sampling factors and MCU counts that size the planes.
        ASSERT_EQ(CodecRead(&reader, IO_READ_PARAMETERS_MEMORY), 0);
        std::vector<std::vector<int16_t>> planes(3);
        RawPlanes raw{};
        for (int c = 0; c < 3; ++c) {
            const FrameComponent &component = reader.CodecState.Components[c];
            // Each plane covers whole MCUs: McusPerRow x HSampling x 8 columns by McusPerColumn x
            // VSampling x 8 rows. With 2 x 2 luma sampling, 40 x 36 pixels gives 3 x 3 MCUs, a
            // luma plane of 48 x 48 and chroma planes of 24 x 24.
            planes[c].assign(size_t(reader.CodecState.McusPerRow) * component.HSampling * 8 *
                                 reader.CodecState.McusPerColumn * component.VSampling * 8,
                             0);
            raw.Plane[c] = planes[c].data();
        }
        reader.CodecState.RawPlanes = &raw;
        reader.PixelBuffer = reinterpret_cast<uint8_t *>(planes[0].data());
        reader.PixelWidth = picture.Width;
        reader.PixelHeight = picture.Height;
        // With the flag word left at 0 by the zeroing, this read fills the planes with quantised
        // coefficients instead of pixels.
        ASSERT_EQ(CodecRead(&reader, IO_READ_IMAGE_MEMORY), 0);
        // Detached before the free, so the record no longer refers to the test's planes.
        reader.CodecState.RawPlanes = nullptr;
        EXPECT_EQ(CodecFree(&reader), 0);

        Writer writer(picture);
        writer.Record().PixelBuffer = nullptr; // the planes replace the pixels
        writer.State().RawPlanes = &raw;
        writer.State().Progressive = progressive;
        ASSERT_EQ(CodecWrite(&writer.Record(), IO_WRITE_IMAGE_MEMORY), 0);
        // Written back from those coefficients, the stream must equal the original exactly, for
        // both sequential and progressive coding.
        EXPECT_EQ(writer.Written(), original.Jpeg) << (progressive ? "progressive" : "sequential");
    }

    // Samples: YCbCr planes at 4:4:4 write what YCbCr pixels do.
    EncodeRequest ycc;
    ycc.PixelColour = COLOUR_YCBCR;
    ycc.Subsampling = SUBSAMPLING_444;
    const fixtures::EncodeResult pixels = fixtures::EncodeWithRastrum(picture, ycc);
    ASSERT_EQ(pixels.Result, 0);
    const std::vector<uint8_t> bytes = fixtures::PixelsFor(picture, ycc);
    const int stride = 40; // McusPerRow 5 x 8
    // Three planes of 40 x 40 samples: the 36 picture rows padded out to five MCU rows of 8.
    std::vector<std::vector<int16_t>> samples(3, std::vector<int16_t>(size_t(stride) * 40, 0));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < stride; ++x) {
            // Rows 36 to 39 repeat row 35, the last picture row. The width already fills five MCU
            // columns, so no column needs padding.
            const size_t source = (size_t(std::min(y, 35)) * 40 + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c) {
                samples[c][size_t(y) * stride + x] = bytes[source + c];
            }
        }
    }
    // A flag word of 1 marks the planes as samples, which are level-shifted and transformed like
    // pixels.
    RawPlanes planes{1, {samples[0].data(), samples[1].data(), samples[2].data(), nullptr}};
    Writer writer(picture);
    writer.Record().PixelColour = COLOUR_YCBCR;
    writer.Record().JpegSubsampling = SUBSAMPLING_444;
    writer.State().RawPlanes = &planes;
    ASSERT_EQ(CodecWrite(&writer.Record(), IO_WRITE_IMAGE_MEMORY), 0);
    EXPECT_EQ(writer.Written(), pixels.Jpeg);
}

#if defined(RASTRUM_TEST_COUNTS_ALLOCATIONS)

// Allocations counted through the sanitizer's hooks while `counting` is set.
bool counting = false;
int allocations = 0;
// Counts only while `counting` is set, so allocations made in setup or by the test harness are
// left out.
void CountAllocation(const volatile void *, size_t) {
    if (counting) {
        ++allocations;
    }
}
// Releases are not counted; only how many allocations a write makes matters here.
void IgnoreRelease(const volatile void *) {}

// The Writer and CodecInit allocate before counting starts, so the figure covers CodecWrite alone.
int AllocationsOfOneWrite(const Picture &picture, int progressive, int mode) {
    EncodeRequest request;
    request.Progressive = progressive;
    Writer writer(picture);
    const std::string path = fixtures::TempDirectory() + "/counted.jpg";
    writer.Record().JpegFileName = path.c_str();
    writer.State().Progressive = progressive;
    allocations = 0;
    counting = true;
    const CodecError result = CodecWrite(&writer.Record(), mode);
    counting = false;
    EXPECT_EQ(result, 0);
    return allocations;
}

// The number of allocations of a write does not grow with the picture: nothing is allocated
// per MCU or per block.
TEST(EncoderAllocations, DoNotGrowWithThePicture) {
    // Static, so the hooks are installed only once however often the test runs.
    static const int installed =
        __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreRelease);
    ASSERT_NE(installed, 0);
    const Picture small = fixtures::MakePhotoLikePicture(16, 16, 3);
    const Picture large = fixtures::MakePhotoLikePicture(400, 300, 3);
    for (int progressive = 0; progressive <= 1; ++progressive) {
        for (int mode : {IO_WRITE_IMAGE_MEMORY, IO_WRITE_IMAGE_FILE}) {
            const int few = AllocationsOfOneWrite(small, progressive, mode);
            const int many = AllocationsOfOneWrite(large, progressive, mode);
            const char *kind = progressive ? "progressive" : "sequential";
            // The scan record of a sequential write, the coefficient store of a progressive one.
            EXPECT_GT(few, 0) << kind << ", mode " << mode;
            // A write of 400 x 300 makes at most two allocations and exactly as many as a 16 x 16
            // write, in both modes and both kinds of coding.
            EXPECT_LE(many, 2) << kind << ", mode " << mode;
            EXPECT_EQ(many, few) << kind << ", mode " << mode;
        }
    }
}

#endif

} // namespace
