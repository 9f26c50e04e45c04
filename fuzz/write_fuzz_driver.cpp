// The bytes of a fuzz input, in order: layout, width, height, sampling, quality, flags, restart
// interval, row padding, mode, memory size, then optional caller tables, comment and raw planes
// (as the flags ask), and finally the pixels, repeated to fill the buffer.  Every size is kept
// small so that each input runs quickly.
#include "write_fuzz_driver.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "rastrum.h"

namespace fuzzing {

namespace {

class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    void Take(uint8_t *out, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            out[i] = Byte();
        }
    }
    // The bytes not read yet, or the whole input when everything was read.
    const uint8_t *Rest() const { return pos_ < size_ ? data_ + pos_ : data_; }
    size_t RestSize() const { return pos_ < size_ ? size_ - pos_ : size_; }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

struct Layout {
    int32_t PixelColour;
    int32_t PixelChannels;
    int32_t PixelSubsampling;
    int32_t JpegColour;
    int32_t JpegChannels;
};

// The pairs the codec writes, a few it must refuse, and every other-colour width.
constexpr Layout kLayouts[] = {
    {COLOUR_BGR, 3, 0, COLOUR_YCBCR, 3},
    {COLOUR_RGB, 3, 0, COLOUR_YCBCR, 3},
    {COLOUR_RGB, 4, 0, COLOUR_YCBCR, 3},
    {COLOUR_BGR, 3, 0, COLOUR_GREY, 1},
    {COLOUR_RGB, 3, 0, COLOUR_GREY, 1},
    {COLOUR_GREY, 1, 0, COLOUR_GREY, 1},
    {COLOUR_GREY, 1, 0, COLOUR_YCBCR, 3},
    {COLOUR_RGB, 3, 0, COLOUR_RGB, 3},
    {COLOUR_BGR, 3, 0, COLOUR_RGB, 3},
    {COLOUR_YCBCR, 3, 0, COLOUR_YCBCR, 3},
    {COLOUR_YCBCR, 3, 2, COLOUR_YCBCR, 3},
    {COLOUR_RGB_PLUS, 4, 0, COLOUR_RGB_PLUS, 4},
    {COLOUR_RGB_PLUS, 4, 0, COLOUR_YCBCR_PLUS, 4},
    {COLOUR_OTHER, 1, 0, COLOUR_OTHER, 1},
    {COLOUR_OTHER, 2, 0, COLOUR_OTHER, 2},
    {COLOUR_OTHER, 3, 0, COLOUR_OTHER, 3},
    {COLOUR_OTHER, 7, 0, COLOUR_OTHER, 4},
    {COLOUR_OTHER, 6, 0, COLOUR_OTHER, 5},
    {COLOUR_GREY, 1, 0, COLOUR_RGB, 3},
    {COLOUR_YCBCR, 3, 2, COLOUR_GREY, 1},
    {COLOUR_RGB, 3, 0, COLOUR_YCBCR_PLUS, 4},
};
constexpr size_t kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];
constexpr int32_t kSubsamplings[] = {SUBSAMPLING_444,  SUBSAMPLING_420,  SUBSAMPLING_422,
                                     SUBSAMPLING_4200, SUBSAMPLING_4220, SUBSAMPLING_OTHER};
constexpr int32_t kModes[] = {IO_WRITE_IMAGE_MEMORY,   IO_WRITE_TABLES_MEMORY,
                              IO_WRITE_ENTROPY_MEMORY, IO_WRITE_IMAGE_FILE,
                              IO_WRITE_TABLES_FILE,    IO_WRITE_ENTROPY_FILE};
constexpr int32_t kLargestSide = 96;
constexpr int kMostCalls = 2000;

// Flag bits.
constexpr uint8_t kBottomUp = 0x01;
constexpr uint8_t kProgressive = 0x02;
constexpr uint8_t kMethodA = 0x04;
constexpr uint8_t kStopEveryMcu = 0x08;
constexpr uint8_t kCallerQuant = 0x10;
constexpr uint8_t kCallerHuffman = 0x20;
constexpr uint8_t kComment = 0x40;
constexpr uint8_t kRawPlanes = 0x80;

struct CallerTables {
    uint8_t Quant[2][64];
    uint8_t Counts[2][16];
    uint8_t Values[2][320];
};

void TakeTables(Input &in, uint8_t flags, CodecState &state, CallerTables &tables) {
    if ((flags & kCallerQuant) != 0) {
        in.Take(tables.Quant[0], 64);
        in.Take(tables.Quant[1], 64);
        state.UseRawQuantTables = 1;
        state.RawQuantTables[0] =
            RawQuantTable{tables.Quant[0], static_cast<uint8_t>(in.Byte() % 5)};
        state.RawQuantTables[1] =
            RawQuantTable{tables.Quant[1], static_cast<uint8_t>(in.Byte() % 5)};
        state.RawQuantTableCount = in.Byte() % 6;
    }
    if ((flags & kCallerHuffman) != 0) {
        for (int t = 0; t < 2; ++t) {
            // Counts kept mostly plausible: short lengths rarely over-full.
            for (int length = 0; length < 16; ++length) {
                tables.Counts[t][length] = static_cast<uint8_t>(in.Byte() % (length < 8 ? 4 : 32));
            }
            in.Take(tables.Values[t], sizeof tables.Values[t]);
        }
        state.UseRawHuffmanTables = 1;
        state.RawHuffmanTables[0] = RawHuffmanTable{tables.Counts[0], tables.Values[0], 0, 0};
        state.RawHuffmanTables[1] = RawHuffmanTable{tables.Counts[1], tables.Values[1], 1,
                                                    static_cast<uint8_t>(in.Byte() % 5)};
        state.RawHuffmanTableCount = in.Byte() % 6;
    }
}

// The planes the raw-plane rule asks for: McusPerRow x H x 8 values wide, 8 x V rows per MCU row.
void MakePlanes(Input &in, int32_t width, int32_t height, int32_t channels, int32_t subsampling,
                std::vector<int16_t> (&planes)[4], RawPlanes &raw) {
    const bool wide = subsampling >= SUBSAMPLING_420 && subsampling <= SUBSAMPLING_4220;
    const bool tall = subsampling == SUBSAMPLING_420 || subsampling == SUBSAMPLING_4200;
    const int32_t maxH = wide ? 2 : 1;
    const int32_t maxV = tall ? 2 : 1;
    const int32_t mcusWide = (width + 8 * maxH - 1) / (8 * maxH);
    const int32_t mcusHigh = (height + 8 * maxV - 1) / (8 * maxV);
    raw.Control = in.Byte() % 2;
    const uint8_t *bytes = in.Rest();
    const size_t available = in.RestSize();
    for (int32_t c = 0; c < 4 && c < channels; ++c) {
        const bool full = c == 0 || c == 3;
        const size_t samples =
            size_t(mcusWide) * (full ? maxH : 1) * 8 * size_t(mcusHigh) * (full ? maxV : 1) * 8;
        planes[c].resize(samples);
        for (size_t i = 0; i < samples; ++i) {
            const uint8_t low = available > 0 ? bytes[(2 * i) % available] : 0;
            const uint8_t high = available > 0 ? bytes[(2 * i + 1) % available] : 0;
            // Mostly small values: coefficients near zero, samples 0..255.
            planes[c][i] = static_cast<int16_t>(high < 16 ? (high << 8) | low : low);
        }
        raw.Plane[c] = planes[c].data();
    }
}

} // namespace

int32_t WriteOnce(const uint8_t *data, size_t size) {
    Input in(data, size);
    const Layout layout = kLayouts[in.Byte() % kLayoutCount];
    const int32_t width = 1 + in.Byte() % kLargestSide;
    const int32_t height = 1 + in.Byte() % kLargestSide;
    const int32_t subsampling = kSubsamplings[in.Byte() % 6];
    const int32_t quality = static_cast<int8_t>(in.Byte());
    const uint8_t flags = in.Byte();
    const uint8_t restart = in.Byte();
    const int32_t padding = in.Byte() % 8;
    const uint8_t modeByte = in.Byte();
    const int32_t mode = kModes[modeByte % 6];
    const uint8_t room = in.Byte();

    CodecProperties record;
    if (CodecInit(&record) != CODEC_SUCCESS) {
        CodecFree(&record);
        return CODEC_MEMORY_ERROR;
    }
    CodecState &state = record.CodecState;
    CallerTables tables;
    TakeTables(in, flags, state, tables);
    std::vector<uint8_t> comment;
    if ((flags & kComment) != 0) {
        comment.resize(in.Byte() * 4u + 1u, 'c');
        state.CommentText = comment.data();
        state.CommentSize = static_cast<uint16_t>(comment.size() - (modeByte & 0x80 ? 1 : 0));
    }
    // Sometimes a frame wider than the pixel rows, which the codec must refuse (raw planes
    // follow the frame and are sized for it).
    const int32_t frameWidth = (modeByte & 0x40) != 0 ? width + 1 : width;
    std::vector<int16_t> planes[4];
    RawPlanes raw{};
    if ((flags & kRawPlanes) != 0) {
        // Packed 4:2:2 pixels are coded 4:2:2 whatever the record says.
        const bool packed = layout.PixelSubsampling == 2 && layout.JpegColour == COLOUR_YCBCR;
        MakePlanes(in, frameWidth, height, layout.JpegChannels,
                   packed ? SUBSAMPLING_422 : subsampling, planes, raw);
        state.RawPlanes = &raw;
    }

    // The pixels: the rest of the input over and over, in rows of the layout's pixel size.
    const size_t pixelBytes = layout.PixelSubsampling == 2 ? 2 : size_t(layout.PixelChannels);
    const size_t stride = size_t(width) * pixelBytes + size_t(padding);
    std::vector<uint8_t> pixels(stride * size_t(height));
    const uint8_t *rest = in.Rest();
    const size_t restSize = in.RestSize();
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = restSize > 0 ? rest[i % restSize] : 0;
    }
    // The memory target: anything from a few bytes to more than any stream of this picture.
    const size_t largest = pixels.size() * 3 + 70000;
    std::vector<uint8_t> target(room == 255 ? largest : 1 + largest * room / 255 / 4);

    record.PixelBuffer = pixels.data();
    record.PixelWidth = width;
    record.PixelHeight = (flags & kBottomUp) != 0 ? -height : height;
    record.PixelRowPadding = padding;
    record.PixelChannels = layout.PixelChannels;
    record.PixelColour = layout.PixelColour;
    record.PixelSubsampling = layout.PixelSubsampling;
    record.JpegWidth = frameWidth;
    record.JpegHeight = height;
    record.JpegChannels = layout.JpegChannels;
    record.JpegColour = layout.JpegColour;
    record.JpegSubsampling = subsampling;
    record.Quality = quality;
    record.JpegBuffer = target.data();
    record.JpegBufferSize = static_cast<int32_t>(target.size());
    record.JpegFileName = modeByte & 0x20 ? "/dev/full" : "/dev/null";
    state.Progressive = (flags & kProgressive) != 0 ? 1 : 0;
    state.DctMethod = (flags & kMethodA) != 0 ? 0 : 1;
    state.RestartInterval = restart % 16 == 15 ? 70000 : restart % 16;

    int32_t result = CODEC_INTERRUPT_SUCCESS;
    for (int call = 0; call < kMostCalls && result == CODEC_INTERRUPT_SUCCESS; ++call) {
        state.InterruptRequest = (flags & kStopEveryMcu) != 0 || call < (restart >> 4) ? 1 : 0;
        result = CodecWrite(&record, mode);
        // Now and then a read in the middle of a stopped write, which must end that write.
        if (result == CODEC_INTERRUPT_SUCCESS && call == 3 && (modeByte & 0x10) != 0) {
            CodecRead(&record, IO_READ_PARAMETERS_MEMORY);
            break;
        }
    }
    CodecFree(&record);
    return result;
}

} // namespace fuzzing
