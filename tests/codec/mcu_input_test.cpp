// The encoder's input stage: every kernel against the colour formulas written out pixel by
// pixel on random pictures, the worked examples, the edge code of MCUs cut by the border, the
// routine choice, and the general routines through whole MCUs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dispatch_table.h"
#include "encoder.h"
#include "mcu_input.h"
#include "processor_class.h"
#include "record_copy.h"

namespace rastrum::encoder {
namespace {

// ---- The formulas written out

int32_t Y(int r, int g, int b) {
    // The constant 32640 is 128 x 256 minus 128: because the weights sum to 256, it removes the
    // level shift of 128 and adds half of 256 for rounding in one step. White gives (65280 -
    // 32640) >> 8 = 127. Black gives -32640 >> 8 = -128, since the shift floors. Mid grey gives
    // (32768 - 32640) >> 8 = 0.
    return (77 * r + 150 * g + 29 * b - 32640) >> 8;
}
int32_t Cb(int r, int g, int b, int n) {
    // The arguments are channel sums over n pixels (1, 2 or 4), so the shift divides by 256 n. Any
    // n other than 1 or 2 takes the shift of 10 that belongs to 4.
    const int shift = n == 1 ? 8 : n == 2 ? 9 : 10;
    // The weights sum to zero, so chroma needs no level shift and is centred on 0. 128 n is half
    // of 256 n and rounds the result. Pure red with n = 1 gives (-10965 + 128) >> 8 = -43.
    return (128 * b - 43 * r - 85 * g + 128 * n) >> shift;
}
int32_t Cr(int r, int g, int b, int n) {
    const int shift = n == 1 ? 8 : n == 2 ? 9 : 10;
    // Rounds the same way as Cb. Pure red with n = 1 gives (32640 + 128) >> 8 = 128, which an
    // int16 work area holds.
    return (128 * r - 107 * g - 21 * b + 128 * n) >> shift;
}

// A picture in memory: width x height pixels of `bytes` bytes, rows `stride` bytes apart.
struct Pixels {
    int Width;
    int Height;
    int Bytes;
    std::vector<uint8_t> Data;
    // Rows are packed with no padding, so a pixel starts at (y x Width + x) x Bytes. Pixel (1, 2)
    // of a 16-wide RGB picture starts at byte 99.
    const uint8_t *At(int x, int y) const {
        return Data.data() + (static_cast<size_t>(y) * Width + x) * Bytes;
    }
    // Always Width x Bytes, the same packing At assumes. The kernels receive this value as their
    // row step.
    ptrdiff_t Stride() const { return static_cast<ptrdiff_t>(Width) * Bytes; }
};

Pixels RandomPixels(int width, int height, int bytes, uint32_t seed) {
    Pixels pixels{width, height, bytes, std::vector<uint8_t>(size_t(width) * height * bytes)};
    // A fixed seed makes the picture repeat with the same standard library, so a failure that
    // names its picture can be reproduced.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (uint8_t &value : pixels.Data) {
        value = static_cast<uint8_t>(byte(rng));
    }
    // The extremes that drive the formulas to their limits.
    if (width >= 4 && bytes >= 3) {
        // Every byte of pixel (0, 0) becomes 255 and every byte of pixel (1, 0) becomes 0,
        // including a fourth byte when there is one. The cell loop below starts at x = 2, so both
        // pixels survive.
        std::memset(pixels.Data.data(), 255, size_t(bytes));       // white
        std::memset(pixels.Data.data() + bytes, 0, size_t(bytes)); // black
    }
    // Whole 2 x 2 cells at the extremes, whose channel sums are the largest the chroma
    // arithmetic sees: white, then only the first channel, then only the third.
    if (width >= 8 && height >= 2 && bytes >= 3) {
        // cell = x / 2 is 1, 2 or 3 for x from 2 to 7. Each cell fills one whole 4:2:0 chroma
        // sample and two rows of 4:2:2 samples. Only the first three bytes are written, so a
        // fourth byte stays random.
        for (int y = 0; y < 2; ++y) {
            for (int x = 2; x < 8; ++x) {
                uint8_t *pixel = pixels.Data.data() + (size_t(y) * width + x) * bytes;
                const int cell = x / 2;
                pixel[0] = cell != 3 ? 255 : 0;
                pixel[1] = cell == 1 ? 255 : 0;
                pixel[2] = cell != 2 ? 255 : 0;
            }
        }
    }
    return pixels;
}

// Expected work area of one whole MCU, written as the formulas state.
enum class Layout { Ycc444, Ycc422, Ycc420 };

// One kernel under test and how to read its pixels. Shape picks the MCU size and Bytes the pixel
// size. Complement makes every colour channel count as 255 minus its byte before the formulas run;
// the fourth byte is never complemented.
struct KernelCase {
    const char *Name;
    InputKernel Kernel;
    Layout Shape;
    int Bytes;
    int Red; // byte of R (and B at 2 - Red)
    bool Complement;
};

// Lays out luma blocks in raster order, then one Cb and one Cr block. For four-byte pixels it then
// adds as many blocks as there are luma blocks, each holding the fourth byte minus 128. At 4:2:0
// with four bytes that is 4 + 2 + 4 = 10 blocks: Cb at entry 256, Cr at 320, and the fourth
// channel from 384.
std::vector<int16_t> ExpectedColourMcu(const KernelCase &c, const Pixels &p) {
    const int wide = c.Shape == Layout::Ycc444 ? 8 : 16;
    const int high = c.Shape == Layout::Ycc420 ? 16 : 8;
    const int lumaBlocks = (wide / 8) * (high / 8);
    std::vector<int16_t> mcu(64 * (lumaBlocks * (c.Bytes == 4 ? 2 : 1) + 2), 0);
    const auto rgb = [&](int x, int y, int &r, int &g, int &b) {
        const uint8_t *px = p.At(x, y);
        r = px[c.Red];
        g = px[1];
        b = px[2 - c.Red];
        if (c.Complement) {
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
        }
    };
    for (int y = 0; y < high; ++y) {
        for (int x = 0; x < wide; ++x) {
            int r, g, b;
            rgb(x, y, r, g, b);
            // Luma blocks count left to right, then top to bottom. At 4:2:0, pixel (9, 10) lands
            // in block (10 / 8) x 2 + 9 / 8 = 3, at entry 8 x 2 + 1 = 17.
            const int block = (y / 8) * (wide / 8) + x / 8;
            mcu[64 * block + 8 * (y % 8) + x % 8] = static_cast<int16_t>(Y(r, g, b));
            if (c.Bytes == 4) {
                const int fourth = lumaBlocks + 2 + block;
                mcu[64 * fourth + 8 * (y % 8) + x % 8] = static_cast<int16_t>(p.At(x, y)[3] - 128);
            }
        }
    }
    const int across = wide / 8;
    const int down = high / 8;
    // Each chroma sample sums the across x down pixels it covers and passes the raw sums to Cb and
    // Cr with n = across x down. Averaging and rounding therefore happen once, inside the shift.
    // At 4:2:2, sample (i, j) covers pixels (2i, j) and (2i + 1, j) with n = 2.
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            int sr = 0, sg = 0, sb = 0;
            for (int dy = 0; dy < down; ++dy) {
                for (int dx = 0; dx < across; ++dx) {
                    int r, g, b;
                    rgb(i * across + dx, j * down + dy, r, g, b);
                    sr += r;
                    sg += g;
                    sb += b;
                }
            }
            const int n = across * down;
            mcu[64 * lumaBlocks + 8 * j + i] = static_cast<int16_t>(Cb(sr, sg, sb, n));
            mcu[64 * (lumaBlocks + 1) + 8 * j + i] = static_cast<int16_t>(Cr(sr, sg, sb, n));
        }
    }
    return mcu;
}

TEST(InputKernels, ColourKernelsFollowTheFormulas) {
    const KernelCase cases[] = {
        {"Rgb444", Rgb444InKernel, Layout::Ycc444, 3, 0, false},
        {"Rgb422", Rgb422InKernel, Layout::Ycc422, 3, 0, false},
        {"Rgb420", Rgb420InKernel, Layout::Ycc420, 3, 0, false},
        {"Bgr444", Bgr444InKernel, Layout::Ycc444, 3, 2, false},
        {"Bgr422", Bgr422InKernel, Layout::Ycc422, 3, 2, false},
        {"Bgr420", Bgr420InKernel, Layout::Ycc420, 3, 2, false},
        {"Rgba444", Rgba444InKernel, Layout::Ycc444, 4, 0, true},
        {"Rgba422", Rgba422InKernel, Layout::Ycc422, 4, 0, true},
        {"Rgba420", Rgba420InKernel, Layout::Ycc420, 4, 0, true},
        {"Rgb420 AVX2", Rgb420InKernelAvx2, Layout::Ycc420, 3, 0, false},
        {"Bgr420 AVX2", Bgr420InKernelAvx2, Layout::Ycc420, 3, 2, false},
    };
    for (const KernelCase &c : cases) {
        // AVX2 kernels are skipped, not failed, on processors that lack AVX2.
        if (std::strstr(c.Name, "AVX2") != nullptr && !rastrum::ProcessorRunsAvx2()) {
            continue;
        }
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            const Pixels p = RandomPixels(16, 16, c.Bytes, seed);
            const std::vector<int16_t> expected = ExpectedColourMcu(c, p);
            // An entry the kernel leaves unwritten keeps the value 23130, far outside anything the
            // formulas produce, so the comparison catches it.
            std::vector<int16_t> actual(expected.size(), 0x5A5A);
            // The whole 16 x 16 picture is passed for every shape; a 4:4:4 kernel is expected to
            // read only its top-left 8 x 8 pixels.
            c.Kernel(p.Data.data(), p.Stride(), actual.data());
            ASSERT_EQ(actual, expected) << c.Name << ", picture " << seed;
        }
    }
}

TEST(InputKernels, CopyKernelsTakeBytesMinus128AndRoundedMeans) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const Pixels three = RandomPixels(16, 16, 3, seed);
        const Pixels four = RandomPixels(16, 16, 4, seed);
        const Pixels grey = RandomPixels(16, 16, 1, seed);
        const Pixels packed = RandomPixels(16, 16, 2, seed);
        // 640 entries hold the largest layout written here, Copy4 at offset 192 running to entry
        // 447. The buffer is not refilled between kernels, and each check reads only entries the
        // kernel before it just wrote.
        std::vector<int16_t> mcu(64 * 10);

        GreyInKernel(grey.Data.data(), grey.Stride(), mcu.data());
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(mcu[i], grey.At(i % 8, i / 8)[0] - 128) << "Grey, picture " << seed;
        }
        Copy444InKernel(three.Data.data(), three.Stride(), mcu.data());
        Copy4InKernel(four.Data.data(), four.Stride(), mcu.data() + 192);
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 64; ++i) {
                ASSERT_EQ(mcu[64 * c + i], three.At(i % 8, i / 8)[c] - 128) << "Copy444 " << c;
            }
        }
        for (int c = 0; c < 4; ++c) {
            for (int i = 0; i < 64; ++i) {
                ASSERT_EQ(mcu[192 + 64 * c + i], four.At(i % 8, i / 8)[c] - 128) << "Copy4 " << c;
            }
        }
        Copy422InKernel(three.Data.data(), three.Stride(), mcu.data());
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Copy422 puts byte 0 into two luma blocks, then byte 1 averaged over horizontal
                // pairs into block 2 and byte 2 into block 3.
                ASSERT_EQ(mcu[64 * (x / 8) + 8 * y + x % 8], three.At(x, y)[0] - 128);
            }
            for (int i = 0; i < 8; ++i) {
                for (int c = 1; c < 3; ++c) {
                    // Rounds half up: bytes 3 and 4 give (3 + 4 + 1) >> 1 = 4.
                    const int mean = (three.At(2 * i, y)[c] + three.At(2 * i + 1, y)[c] + 1) >> 1;
                    ASSERT_EQ(mcu[64 * (1 + c) + 8 * y + i], mean - 128) << "Copy422 " << c;
                }
            }
        }
        Copy420InKernel(three.Data.data(), three.Stride(), mcu.data());
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Copy420 fills four luma blocks from byte 0. Bytes 1 and 2 follow, averaged over
                // 2 x 2 cells, at entries 256 and 320.
                const int block = (y / 8) * 2 + x / 8;
                ASSERT_EQ(mcu[64 * block + 8 * (y % 8) + x % 8], three.At(x, y)[0] - 128);
            }
        }
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                for (int c = 1; c < 3; ++c) {
                    const int sum = three.At(2 * i, 2 * j)[c] + three.At(2 * i + 1, 2 * j)[c] +
                                    three.At(2 * i, 2 * j + 1)[c] +
                                    three.At(2 * i + 1, 2 * j + 1)[c];
                    // Rounds to nearest: a sum of 10 gives (10 + 2) >> 2 = 3.
                    ASSERT_EQ(mcu[64 * (3 + c) + 8 * j + i], ((sum + 2) >> 2) - 128)
                        << "Copy420 " << c;
                }
            }
        }
        // Pixels are two bytes. Byte 0 is luma for every pixel. Byte 1 carries Cb on even columns
        // and Cr on odd ones; each is taken as it stands, without averaging, into blocks 2 and 3.
        Packed422InKernel(packed.Data.data(), packed.Stride(), mcu.data());
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(mcu[64 * (x / 8) + 8 * y + x % 8], packed.At(x, y)[0] - 128);
            }
            for (int i = 0; i < 8; ++i) {
                ASSERT_EQ(mcu[128 + 8 * y + i], packed.At(2 * i, y)[1] - 128) << "Packed Cb";
                ASSERT_EQ(mcu[192 + 8 * y + i], packed.At(2 * i + 1, y)[1] - 128) << "Packed Cr";
            }
        }
    }
}

// ---- Whole MCUs through a record set up for a write

class InputRecord {
  public:
    // Runs the write set-up in order: CodecInit on a zeroed record, the fields, CopyOuterFields,
    // EncoderSetUp, a work area, then ChooseMcuInput. ChooseMcuInput's return value is kept for
    // the tests to check. A pixelHeight of 0 takes the picture's height; a negative one marks
    // bottom-up rows.
    InputRecord(const Pixels &pixels, int32_t pixelColour, int32_t jpegColour, int32_t jpegChannels,
                int32_t subsampling, int32_t pixelHeight = 0)
        : pixels_(pixels) {
        std::memset(&record_, 0, sizeof record_);
        EXPECT_EQ(CodecInit(&record_), 0);
        // Points into the member copy of the pixels, not the caller's, so the buffer lives exactly
        // as long as the record.
        record_.PixelBuffer = pixels_.Data.data();
        record_.PixelWidth = pixels_.Width;
        record_.PixelHeight = pixelHeight != 0 ? pixelHeight : pixels_.Height;
        record_.PixelChannels = pixels_.Bytes;
        record_.PixelColour = pixelColour;
        record_.JpegWidth = pixels_.Width;
        record_.JpegHeight = pixels_.Height;
        record_.JpegChannels = jpegChannels;
        record_.JpegColour = jpegColour;
        record_.JpegSubsampling = subsampling;
        EXPECT_EQ(CopyOuterFields(record_), 0);
        EncoderSetUp(record_);
        State().WorkArea = WorkAreaStart();
        choice_ = ChooseMcuInput(State());
    }
    // The copy operations are deleted so that only one object ever calls CodecFree on this record.
    ~InputRecord() { CodecFree(&record_); }
    InputRecord(const InputRecord &) = delete;
    InputRecord &operator=(const InputRecord &) = delete;

    CodecState &State() { return record_.CodecState; }
    int32_t Choice() const { return choice_; }
    McuInputRoutine Routine() { return State().Stream.Dispatch->McuInput; }

    // The block count is the sum of H x V sampling over all components, for example 4 + 1 + 1 = 6
    // blocks (384 entries) for YCbCr 4:2:0. The area is filled with 23130 first so unwritten
    // entries show. Column and row are MCU indices, not pixels.
    std::vector<int16_t> Mcu(int32_t column, int32_t row) {
        int32_t blocks = 0;
        for (int c = 0; c < State().ComponentCount; ++c) {
            blocks += State().Components[c].HSampling * State().Components[c].VSampling;
        }
        std::fill(State().WorkArea, State().WorkArea + 64 * blocks, int16_t{0x5A5A});
        Routine()(State(), column, row);
        return std::vector<int16_t>(State().WorkArea, State().WorkArea + 64 * blocks);
    }

  private:
    // Rounds WorkAreaSpace's address up to the next multiple of 32. Address 4100 becomes (4100 +
    // 31) & ~31 = 4128; an address that is already aligned stays the same.
    int16_t *WorkAreaStart() {
        const auto address = reinterpret_cast<uintptr_t>(State().WorkAreaSpace);
        return reinterpret_cast<int16_t *>((address + 31u) & ~uintptr_t{31u});
    }
    Pixels pixels_;
    CodecProperties record_;
    int32_t choice_ = 0;
};

TEST(McuInput, WorkedExamplesOfTheFormulas) {
    // White, black, mid grey and pure red, each as a whole 8 x 8 RGB MCU.
    const struct {
        const char *Name;
        uint8_t R, G, B;
        int Y, Cb, Cr;
    } colours[] = {
        {"white", 255, 255, 255, 127, 0, 0},
        {"black", 0, 0, 0, -128, 0, 0},
        {"mid grey", 128, 128, 128, 0, 0, 0},
        {"red", 255, 0, 0, -51, -43, 128},
    };
    // Entries 0, 64 and 128 are the first Y, Cb and Cr samples of a 4:4:4 MCU. Red's values follow
    // the traces beside the formulas.
    for (const auto &c : colours) {
        for (int32_t colour : {COLOUR_RGB, COLOUR_BGR}) {
            Pixels p{8, 8, 3, {}};
            for (int i = 0; i < 64; ++i) {
                const uint8_t rgb[3] = {c.R, c.G, c.B};
                for (int k = 0; k < 3; ++k) {
                    // BGR stores the same colour with its bytes reversed, so both byte orders must
                    // give the same values.
                    p.Data.push_back(rgb[colour == COLOUR_RGB ? k : 2 - k]);
                }
            }
            InputRecord record(p, colour, COLOUR_YCBCR, 3, SUBSAMPLING_444);
            const std::vector<int16_t> mcu = record.Mcu(0, 0);
            EXPECT_EQ(mcu[0], c.Y) << c.Name << (colour == COLOUR_RGB ? " RGB" : " BGR");
            EXPECT_EQ(mcu[64], c.Cb) << c.Name;
            EXPECT_EQ(mcu[128], c.Cr) << c.Name;
        }
    }
    // A 4:2:0 cell of one red and three black pixels: Cb (-43 x 255 + 512) >> 10 = -11,
    // Cr (128 x 255 + 512) >> 10 = 32.
    Pixels p{16, 16, 3, std::vector<uint8_t>(16 * 16 * 3, 0)};
    // Only the red byte of pixel (0, 0) is set, so the first cell sums to r = 255, g = b = 0 with
    // n = 4. Cb and Cr follow the four luma blocks, at entries 256 and 320.
    p.Data[0] = 255;
    InputRecord record(p, COLOUR_RGB, COLOUR_YCBCR, 3, SUBSAMPLING_420);
    const std::vector<int16_t> mcu = record.Mcu(0, 0);
    EXPECT_EQ(mcu[256], -11);
    EXPECT_EQ(mcu[320], 32);
}

// A 17 x 17 picture at 4:2:0: the second MCU of a row sees one column, repeated; the second
// row of MCUs sees one row.  The edge code rounds chroma twice, from the padded per-pixel values.
TEST(McuInput, EdgeMcusRepeatTheLastVisiblePixels) {
    const Pixels p = RandomPixels(17, 17, 3, 5);
    InputRecord record(p, COLOUR_BGR, COLOUR_YCBCR, 3, SUBSAMPLING_420);
    ASSERT_EQ(record.Choice(), 0);
    // Coordinates past 16 clamp to the last visible column or row, which is the repetition the
    // edge code must match. The pixels are BGR, so red is byte 2.
    const auto perPixel = [&](int x, int y, int which) {
        const uint8_t *px = p.At(std::min(x, 16), std::min(y, 16));
        const int r = px[2], g = px[1], b = px[0];
        return which == 0 ? Y(r, g, b) : which == 1 ? Cb(r, g, b, 1) : Cr(r, g, b, 1);
    };
    // MCU (0, 0) lies wholly inside the picture and is not checked; each of the other three
    // reaches past column or row 16.
    for (const auto &[column, row] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        const std::vector<int16_t> mcu = record.Mcu(column, row);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int block = (y / 8) * 2 + x / 8;
                ASSERT_EQ(mcu[64 * block + 8 * (y % 8) + x % 8],
                          perPixel(16 * column + x, 16 * row + y, 0))
                    << "MCU " << column << "," << row << " luma " << x << "," << y;
            }
        }
        // Each chroma value is the rounded mean of four per-pixel values, each already rounded
        // with n = 1. The whole-MCU kernels instead round once from the raw sum.
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                for (int which = 1; which <= 2; ++which) {
                    const int x = 16 * column + 2 * i;
                    const int y = 16 * row + 2 * j;
                    const int sum = perPixel(x, y, which) + perPixel(x + 1, y, which) +
                                    perPixel(x, y + 1, which) + perPixel(x + 1, y + 1, which);
                    ASSERT_EQ(mcu[64 * (3 + which) + 8 * j + i], (sum + 2) >> 2)
                        << "MCU " << column << "," << row << " chroma " << which;
                }
            }
        }
    }
}

// Bottom-up rows give the same MCUs as the same picture stored top-down.
TEST(McuInput, BottomUpRowsStartAtTheBuffersLastRow) {
    // 40 x 24 at 4:2:0 gives 3 MCUs across and 2 down, with the last column and row cut by the
    // border, so edge MCUs are compared as well.
    const Pixels p = RandomPixels(40, 24, 3, 6);
    Pixels flipped = p;
    // Row y of p becomes row Height - 1 - y of flipped.
    for (int y = 0; y < p.Height; ++y) {
        std::memcpy(flipped.Data.data() + size_t(p.Height - 1 - y) * p.Stride(), p.At(0, y),
                    size_t(p.Stride()));
    }
    InputRecord upright(p, COLOUR_BGR, COLOUR_YCBCR, 3, SUBSAMPLING_420);
    // The negative pixel height is the only difference between the two records; the JPEG height
    // still comes from the picture and stays positive.
    InputRecord bottomUp(flipped, COLOUR_BGR, COLOUR_YCBCR, 3, SUBSAMPLING_420, -p.Height);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(bottomUp.Mcu(column, row), upright.Mcu(column, row))
                << "MCU " << column << "," << row;
        }
    }
}

// Each case names the routine that ChooseMcuInput must install and the OutputLayout value it must
// set. Both are checked exactly as listed.
TEST(McuInput, RoutineChoiceByColourChannelsAndSampling) {
    const struct {
        const char *Name;
        int32_t PixelColour, Bytes, JpegColour, JpegChannels, Subsampling;
        McuInputRoutine Expected;
        int32_t Layout;
    } cases[] = {
        {"BGR to YCbCr 4:2:0", COLOUR_BGR, 3, COLOUR_YCBCR, 3, SUBSAMPLING_420, Bgr420In, 4},
        {"BGR to YCbCr 4:2:2", COLOUR_BGR, 3, COLOUR_YCBCR, 3, SUBSAMPLING_422, Bgr422In, 6},
        {"BGR to YCbCr 4:4:4", COLOUR_BGR, 3, COLOUR_YCBCR, 3, SUBSAMPLING_444, Bgr444In, 2},
        {"RGB to YCbCr 4:2:0", COLOUR_RGB, 3, COLOUR_YCBCR, 3, SUBSAMPLING_420, Rgb420In, 3},
        {"RGB to YCbCr 4:2:2", COLOUR_RGB, 3, COLOUR_YCBCR, 3, SUBSAMPLING_422, Rgb422In, 5},
        {"RGB to YCbCr 4:4:4", COLOUR_RGB, 3, COLOUR_YCBCR, 3, SUBSAMPLING_444, Rgb444In, 1},
        {"RGB of 4 bytes to YCbCr", COLOUR_RGB, 4, COLOUR_YCBCR, 3, SUBSAMPLING_420, GeneralIn, 0},
        {"RGB to grey", COLOUR_RGB, 3, COLOUR_GREY, 1, SUBSAMPLING_444, GreyFromColourIn, 0},
        {"grey to grey", COLOUR_GREY, 1, COLOUR_GREY, 1, SUBSAMPLING_444, GreyIn, 20},
        {"grey to YCbCr 4:4:4", COLOUR_GREY, 1, COLOUR_YCBCR, 3, SUBSAMPLING_444, CopyIn, 0},
        {"grey to YCbCr 4:2:0", COLOUR_GREY, 1, COLOUR_YCBCR, 3, SUBSAMPLING_420, ResampleIn, 0},
        {"RGB coded as RGB", COLOUR_RGB, 3, COLOUR_RGB, 3, SUBSAMPLING_444, Copy444In, 15},
        {"RGB coded as RGB 4:2:0", COLOUR_RGB, 3, COLOUR_RGB, 3, SUBSAMPLING_420, Copy420In, 16},
        {"BGR coded as RGB", COLOUR_BGR, 3, COLOUR_RGB, 3, SUBSAMPLING_444, CopyIn, 0},
        {"BGR coded as RGB 4:2:0", COLOUR_BGR, 3, COLOUR_RGB, 3, SUBSAMPLING_420, ResampleIn, 0},
        {"YCbCr 4:2:2", COLOUR_YCBCR, 3, COLOUR_YCBCR, 3, SUBSAMPLING_422, Copy422In, 17},
        {"four channels coded as such", COLOUR_RGB_PLUS, 4, COLOUR_RGB_PLUS, 4, SUBSAMPLING_444,
         Copy4In, 14},
        {"four channels to YCCK", COLOUR_RGB_PLUS, 4, COLOUR_YCBCR_PLUS, 4, SUBSAMPLING_444,
         Rgba444In, 10},
        {"four channels to YCCK 4:2:0", COLOUR_RGB_PLUS, 4, COLOUR_YCBCR_PLUS, 4, SUBSAMPLING_4200,
         Rgba420In, 11},
        {"four channels to YCCK 4:2:2", COLOUR_RGB_PLUS, 4, COLOUR_YCBCR_PLUS, 4, SUBSAMPLING_4220,
         Rgba422In, 12},
        {"four of seven other channels", COLOUR_OTHER, 7, COLOUR_OTHER, 4, SUBSAMPLING_444, CopyIn,
         0},
        {"two other channels", COLOUR_OTHER, 2, COLOUR_OTHER, 2, SUBSAMPLING_444, CopyIn, 0},
    };
    for (const auto &c : cases) {
        const Pixels p = RandomPixels(16, 16, c.Bytes, 1);
        InputRecord record(p, c.PixelColour, c.JpegColour, c.JpegChannels, c.Subsampling);
        ASSERT_EQ(record.Choice(), 0) << c.Name;
        // Compares the two routine addresses as plain pointers so a failure can print them.
        EXPECT_EQ(reinterpret_cast<const void *>(record.Routine()),
                  reinterpret_cast<const void *>(c.Expected))
            << c.Name;
        EXPECT_EQ(record.State().OutputLayout, c.Layout) << c.Name;
    }
}

// The general routines step by the caller's pixel size and keep each component's channel.
TEST(McuInput, GeneralRoutinesFollowTheirRules) {
    // Grey pixels into YCbCr: neutral chroma in every block, at every sampling.
    for (int32_t subsampling : {SUBSAMPLING_444, SUBSAMPLING_420, SUBSAMPLING_422}) {
        // 24 x 20 grey pixels hold a whole MCU at every sampling tested, up to 16 x 16.
        const Pixels grey = RandomPixels(24, 20, 1, 3);
        InputRecord record(grey, COLOUR_GREY, COLOUR_YCBCR, 3, subsampling);
        const std::vector<int16_t> mcu = record.Mcu(0, 0);
        const int lumaBlocks = subsampling == SUBSAMPLING_420   ? 4
                               : subsampling == SUBSAMPLING_422 ? 2
                                                                : 1;
        EXPECT_EQ(mcu[0], grey.At(0, 0)[0] - 128) << "subsampling " << subsampling;
        // Every entry after the luma blocks, Cb and Cr alike, must be exactly 0.
        for (int i = 64 * lumaBlocks; i < static_cast<int>(mcu.size()); ++i) {
            ASSERT_EQ(mcu[i], 0) << "subsampling " << subsampling << ", value " << i;
        }
    }
    // BGR coded as RGB at 4:2:0: component 0 is red, averaged (sum + 2) / 4 - 128 for chroma.
    const Pixels bgr = RandomPixels(16, 16, 3, 4);
    // Component 0 is red, which is byte 2 of BGR. Component 2 is blue, byte 0, and starts at entry
    // 320, after four red blocks and one green block.
    InputRecord reversed(bgr, COLOUR_BGR, COLOUR_RGB, 3, SUBSAMPLING_420);
    const std::vector<int16_t> mcu = reversed.Mcu(0, 0);
    EXPECT_EQ(mcu[0], bgr.At(0, 0)[2] - 128);
    const int blueSum = bgr.At(0, 0)[0] + bgr.At(1, 0)[0] + bgr.At(0, 1)[0] + bgr.At(1, 1)[0];
    // The sum is never negative, so / 4 here matches >> 2.
    EXPECT_EQ(mcu[320], (blueSum + 2) / 4 - 128);
    // Four-byte RGB to YCbCr: chroma from the averaged channels.
    const Pixels rgbx = RandomPixels(16, 16, 4, 5);
    // Unlike the kernels, which shift the raw four-pixel sum with n = 4, the general routine first
    // rounds each channel to a whole-number mean and then applies the formulas with n = 1.
    // RandomPixels makes (0, 0) white and (1, 0) black, so this cell mixes both extremes with two
    // random pixels.
    InputRecord general(rgbx, COLOUR_RGB, COLOUR_YCBCR, 3, SUBSAMPLING_420);
    const std::vector<int16_t> g = general.Mcu(0, 0);
    int mean[3];
    for (int k = 0; k < 3; ++k) {
        mean[k] =
            (rgbx.At(0, 0)[k] + rgbx.At(1, 0)[k] + rgbx.At(0, 1)[k] + rgbx.At(1, 1)[k] + 2) / 4;
    }
    EXPECT_EQ(g[0], Y(rgbx.At(0, 0)[0], rgbx.At(0, 0)[1], rgbx.At(0, 0)[2]));
    EXPECT_EQ(g[256], Cb(mean[0], mean[1], mean[2], 1));
    EXPECT_EQ(g[320], Cr(mean[0], mean[1], mean[2], 1));
    // Seven-byte pixels coded as four components: the first four bytes of each pixel.
    const Pixels wide = RandomPixels(8, 8, 7, 6);
    InputRecord copied(wide, COLOUR_OTHER, COLOUR_OTHER, 4, SUBSAMPLING_444);
    // Entry 9 is row 1, column 1 of each component's block. The last three bytes of each
    // seven-byte pixel are skipped.
    const std::vector<int16_t> c = copied.Mcu(0, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c[64 * k + 9], wide.At(1, 1)[k] - 128) << "component " << k;
    }
}

} // namespace
} // namespace rastrum::encoder
