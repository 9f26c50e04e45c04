// The output stage: colour arithmetic of the three routine groups, the output routine choice,
// MCU placement and clipping, the fused routines' kernels against their edge code, and the
// general path, all on hand-made work areas and pixel buffers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "colour_output.h"
#include "output_routines.h"
#include "output_stage_fixture.h"
#include "processor_class.h"

namespace {

using namespace output_test;
using rastrum::FusedKind;
using rastrum::McuOutputRoutine;
using rastrum::McuRect;

struct ColourCase {
    int Y, Cb, Cr;
    // One Y, Cb, Cr sample set with its two expected triples: Plain for the fused routines,
    // General for GeneralOut and the in-place pass. In every row the two triples differ only in
    // green, and the plain green is one above the general one (101 against 100, 59 against 58, 122
    // against 121, 136 against 135).
    Triple Plain;
    Triple General;
};

// The documented triples of the plain (fused) and the general rounding.
const ColourCase kColourCases[] = {
    {100, 128, 128, {100, 101, 100}, {100, 100, 100}},
    {100, 100, 200, {201, 59, 51}, {201, 58, 51}},
    {255, 255, 255, {255, 122, 255}, {255, 121, 255}},
    {0, 0, 0, {0, 136, 0}, {0, 135, 0}},
};

// ---- Colour arithmetic -----------------------------------------------------------------------

struct FusedColourRoutine {
    const char *Name;
    McuOutputRoutine Routine;
    // Sampling factors per component as (horizontal, vertical), luma first. The first pair sets
    // the MCU size, 8 * h by 8 * v pixels.
    std::vector<std::pair<int, int>> Factors;
    // Bytes the routine writes per pixel; for 4 the check also expects the fourth byte to be 255.
    int Channels;
    // Pixel colour code; only COLOUR_BGR changes the check, which then reads red from byte 2 and
    // blue from byte 0.
    int Colour;
};

// Only luma is subsampled in these three tables, so 4:4:4 gives an 8 x 8 MCU of one luma block,
// 4:2:2 a 16 x 8 MCU of two luma blocks and 4:2:0 a 16 x 16 MCU of four luma blocks, each followed
// by one Cb and one Cr block.
const std::vector<std::pair<int, int>> k444 = {{1, 1}, {1, 1}, {1, 1}};
const std::vector<std::pair<int, int>> k422 = {{2, 1}, {1, 1}, {1, 1}};
const std::vector<std::pair<int, int>> k420 = {{2, 2}, {1, 1}, {1, 1}};

// Each fused YCbCr routine with its sampling, pixel size and pixel colour, so the first check can
// run every routine over every colour case.
const FusedColourRoutine kFusedColourRoutines[] = {
    {"Ycc444RgbOut", rastrum::Ycc444RgbOut, k444, 3, COLOUR_RGB},
    {"Ycc422RgbOut", rastrum::Ycc422RgbOut, k422, 3, COLOUR_RGB},
    {"Ycc420RgbOut", rastrum::Ycc420RgbOut, k420, 3, COLOUR_RGB},
    {"Ycc444BgrOut", rastrum::Ycc444BgrOut, k444, 3, COLOUR_BGR},
    {"Ycc422BgrOut", rastrum::Ycc422BgrOut, k422, 3, COLOUR_BGR},
    {"Ycc420BgrOut", rastrum::Ycc420BgrOut, k420, 3, COLOUR_BGR},
    {"Ycc444RgbaOut", rastrum::Ycc444RgbaOut, k444, 4, COLOUR_RGB_PLUS},
    {"Ycc422RgbaOut", rastrum::Ycc422RgbaOut, k422, 4, COLOUR_RGB_PLUS},
    {"Ycc420RgbaOut", rastrum::Ycc420RgbaOut, k420, 4, COLOUR_RGB_PLUS},
};

// One flat-coloured MCU through a fused routine, once whole (kernel) and once cut by the picture
// border (edge code): every pixel must carry the plain triple in the routine's byte order.
TEST(ColourArithmetic, FusedRoutinesGiveThePlainTriples) {
    for (const FusedColourRoutine &routine : kFusedColourRoutines) {
        for (const ColourCase &colour : kColourCases) {
            // With cut 0 the picture is exactly one MCU, so the routine can take its whole-MCU
            // kernel. With cut 1 one column and one row are missing, so the routine must clip. For
            // example, Ycc420RgbOut gets a 15 x 15 picture.
            for (int cut = 0; cut < 2; ++cut) {
                OutputRecord record;
                // Width and height are derived from the luma factors. Ycc422 with cut 1 gives 8 *
                // 2 - 1 = 15 wide and 8 * 1 - 1 = 7 high.
                const int width = 8 * routine.Factors[0].first - cut;
                const int height = 8 * routine.Factors[0].second - cut;
                record.SetFrame(routine.Factors, width, height);
                record.SetPixels(width, height, routine.Channels, routine.Colour);
                // The work area holds the luma blocks first, then Cb, then Cr. For 4:2:0 that is
                // blocks = 4: Y fills blocks 0..3, Cb is block 4 and Cr is block 5.
                const int blocks = routine.Factors[0].first * routine.Factors[0].second;
                for (int b = 0; b < blocks; ++b) {
                    record.FillBlock(b, static_cast<int16_t>(colour.Y));
                }
                record.FillBlock(blocks, static_cast<int16_t>(colour.Cb));
                record.FillBlock(blocks + 1, static_cast<int16_t>(colour.Cr));
                // MCU column 0, row 0 sits at the picture's top-left corner. A zero return is
                // taken as success.
                ASSERT_EQ(routine.Routine(record.State, 0, 0), 0);
                const bool bgr = routine.Colour == COLOUR_BGR;
                const Triple expected = colour.Plain;
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        // Green is always byte 1. Red and blue swap places for BGR, so got is
                        // built in the table's triple order whatever the routine's byte order is.
                        const Triple got{record.At(x, y, bgr ? 2 : 0), record.At(x, y, 1),
                                         record.At(x, y, bgr ? 0 : 2)};
                        ASSERT_EQ(got, expected) << routine.Name << " Y " << colour.Y << " cut "
                                                 << cut << " at " << x << "," << y;
                        // The RGBA routines carry no alpha source, and every one of their pixels
                        // must have an opaque fourth byte.
                        if (routine.Channels == 4) {
                            ASSERT_EQ(record.At(x, y, 3), 255) << routine.Name;
                        }
                    }
                }
            }
        }
    }
}

// This pins the raw byte order of one BGR pixel, without going through the bgr index swap. The
// case is Y 100, Cb 100, Cr 200, whose plain triple is 201, 59, 51, so the buffer must start with
// blue 51, green 59, red 201.
TEST(ColourArithmetic, BgrBytesOfTheSecondTriple) {
    OutputRecord record;
    record.SetFrame(k444, 8, 8);
    record.SetPixels(8, 8, 3, COLOUR_BGR);
    record.FillBlock(0, 100);
    record.FillBlock(1, 100);
    record.FillBlock(2, 200);
    ASSERT_EQ(rastrum::Ycc444BgrOut(record.State, 0, 0), 0);
    EXPECT_EQ(std::vector<uint8_t>(record.Pixels.begin(), record.Pixels.begin() + 3),
              (std::vector<uint8_t>{51, 59, 201}));
}

// The general path (GeneralOut, reduced-size reads, the in-place pass) rounds green its own way.
TEST(ColourArithmetic, GeneralPathAndInPlacePassGiveTheGeneralTriples) {
    // Each colour case runs through GeneralOut on one 16 x 16 4:2:0 MCU, and then again through
    // the in-place pass, in both byte orders.
    for (const ColourCase &colour : kColourCases) {
        for (const int pixelColour : {COLOUR_RGB, COLOUR_BGR}) {
            OutputRecord record;
            record.SetFrame(k420, 16, 16);
            record.SetPixels(16, 16, 3, pixelColour);
            for (int b = 0; b < 4; ++b) {
                record.FillBlock(b, static_cast<int16_t>(colour.Y));
            }
            record.FillBlock(4, static_cast<int16_t>(colour.Cb));
            record.FillBlock(5, static_cast<int16_t>(colour.Cr));
            // GeneralOut is called directly here, without ChooseMcuOutput, for MCU column 0, row
            // 0.
            ASSERT_EQ(rastrum::GeneralOut(record.State, 0, 0), 0);
            const bool bgr = pixelColour == COLOUR_BGR;
            // The MCU is flat, so any pixel would do. Pixel (5, 9) lies in the lower-left luma
            // block.
            const Triple fromMcu{record.At(5, 9, bgr ? 2 : 0), record.At(5, 9, 1),
                                 record.At(5, 9, bgr ? 0 : 2)};
            EXPECT_EQ(fromMcu, colour.General) << "Y " << colour.Y;

            // The picture pass over pixels placed as Y, Cb, Cr.
            for (int y = 0; y < 16; ++y) {
                // The MCU's output is overwritten with raw Y, Cb, Cr bytes. The conversion checked
                // next therefore comes from the pass alone.
                for (int x = 0; x < 16; ++x) {
                    record.At(x, y, 0) = static_cast<uint8_t>(colour.Y);
                    record.At(x, y, 1) = static_cast<uint8_t>(colour.Cb);
                    record.At(x, y, 2) = static_cast<uint8_t>(colour.Cr);
                }
            }
            // The pass converts the pixel buffer that SetPixels set up in the state. It is checked
            // at the last pixel, (15, 15).
            rastrum::ConvertPictureInPlace(record.State);
            const Triple fromPass{record.At(15, 15, bgr ? 2 : 0), record.At(15, 15, 1),
                                  record.At(15, 15, bgr ? 0 : 2)};
            EXPECT_EQ(fromPass, colour.General) << "Y " << colour.Y;
        }
    }
}

// Four-channel pixels in the picture pass: YCCK complements and keeps K, YCbCr sets 255; the pass
// covers only the region's rows and pixels, counted from the buffer's start.
TEST(ColourArithmetic, InPlacePassOfFourChannelsAndRegions) {
    // The four bytes a converted pixel must hold. Y 100, Cb = Cr = 128 gives the general triple
    // 100, 100, 100. YCCK complements it to 155, 155, 155 and keeps K at 40. YCbCr keeps 100, 100,
    // 100 and sets the fourth byte to 255.
    struct Case {
        int JpegColour;
        std::array<int, 4> Expected;
    } cases[] = {{COLOUR_YCBCR_PLUS, {155, 155, 155, 40}}, {COLOUR_YCBCR, {100, 100, 100, 255}}};
    for (const Case &c : cases) {
        OutputRecord record;
        record.State.JpegColour = c.JpegColour;
        // Four components, none subsampled, in a 6 x 5 picture with four bytes per pixel.
        record.SetFrame({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 6, 5);
        record.SetPixels(6, 5, 4, COLOUR_RGB_PLUS);
        // The conversion flag is set so that the pass converts instead of leaving the pixels as
        // stored.
        record.State.ColourConversionWanted = 1;
        // Every pixel starts as Y 100, Cb 128, Cr 128, fourth byte 40. This is also what the
        // pixels outside the region must still hold afterwards.
        for (size_t i = 0; i < record.Pixels.size(); i += 4) {
            record.Pixels[i] = 100;
            record.Pixels[i + 1] = 128;
            record.Pixels[i + 2] = 128;
            record.Pixels[i + 3] = 40;
        }
        // A region of 4 x 3 pixels: the buffer's first 3 rows, first 4 pixels.
        record.State.Roi[0] = 2;
        // Roi is read as left, top, right, bottom, so the region spans 6 - 2 = 4 columns and 4 - 1
        // = 3 rows.
        record.State.Roi[1] = 1;
        record.State.Roi[2] = 6;
        record.State.Roi[3] = 4;
        rastrum::ConvertPictureInPlace(record.State);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Inside is measured from the buffer's origin, not from the region's picture
                // corner (2, 1).
                const bool inside = x < 4 && y < 3;
                const std::array<int, 4> got{record.At(x, y, 0), record.At(x, y, 1),
                                             record.At(x, y, 2), record.At(x, y, 3)};
                const std::array<int, 4> expected =
                    inside ? c.Expected : std::array<int, 4>{100, 128, 128, 40};
                ASSERT_EQ(got, expected) << "colour " << c.JpegColour << " at " << x << "," << y;
            }
        }
    }
}

// ---- Stored samples: grey, RGB-coded, YCCK --------------------------------------------------

TEST(StoredSamples, GreyPicturesGiveEqualBytesAndOpaqueFourth) {
    // A grey-coded picture must reach every byte of a 3- or 4-channel pixel as the same Y sample,
    // through CopyOut, and a one-channel pixel through GreyOut.
    struct Case {
        int Channels;
        int Colour;
        McuOutputRoutine Expected;
        std::vector<int> Pattern; // -1: Y, otherwise a constant
    } cases[] = {
        {3, COLOUR_BGR, rastrum::CopyOut, {-1, -1, -1}},
        {3, COLOUR_RGB, rastrum::CopyOut, {-1, -1, -1}},
        {4, COLOUR_RGB_PLUS, rastrum::CopyOut, {-1, -1, -1, 255}},
        {1, COLOUR_GREY, rastrum::GreyOut, {-1}},
    };
    // 13 x 11 with 8 x 8 MCUs leaves partial MCUs on the right (5 columns) and at the bottom (3
    // rows).
    for (const Case &c : cases) {
        OutputRecord record;
        record.State.JpegColour = COLOUR_GREY;
        record.SetFrame({{1, 1}}, 13, 11);
        record.SetPixels(13, 11, c.Channels, c.Colour);
        // ChooseMcuOutput stores its choice in record.Table.McuOutput. The Decode call below then
        // runs that routine over the picture.
        rastrum::ChooseMcuOutput(record.State);
        ASSERT_EQ(record.Table.McuOutput, c.Expected) << c.Channels;
        SampledPicture picture;
        picture.Make(record, 7);
        picture.Decode(record);
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 13; ++x) {
                for (int k = 0; k < c.Channels; ++k) {
                    // Where Pattern holds -1, the byte must be the Y sample at that pixel.
                    // Otherwise it must be the constant, 255 for the fourth byte of a 4-channel
                    // pixel.
                    const int expected =
                        c.Pattern[k] < 0 ? picture.Sample(record, 0, x, y) : c.Pattern[k];
                    ASSERT_EQ(record.At(x, y, k), expected)
                        << c.Channels << " at " << x << "," << y;
                }
            }
        }
    }
}

// An RGB-coded picture stores its components unchanged; BGR pixels take them in reverse order,
// through CopyOut without subsampling and through the general path with it.
TEST(StoredSamples, RgbCodedComponentsReverseForBgr) {
    // ComponentOfByte[k] names the component whose sample byte k must hold. For BGR, byte 0 takes
    // component 2.
    struct Case {
        std::vector<std::pair<int, int>> Factors;
        int Colour;
        McuOutputRoutine Expected;
        std::array<int, 3> ComponentOfByte;
    } cases[] = {
        {k444, COLOUR_BGR, rastrum::CopyOut, {2, 1, 0}},
        {k444, COLOUR_RGB, rastrum::Copy444Out, {0, 1, 2}},
        {k420, COLOUR_BGR, rastrum::PlaceOut, {2, 1, 0}},
        {k422, COLOUR_RGB, rastrum::Copy422Out, {0, 1, 2}},
    };
    // Each row also fixes the routine the choice must make. 4:4:4 goes to CopyOut for BGR and
    // Copy444Out for RGB, 4:2:0 BGR goes to PlaceOut, and 4:2:2 RGB goes to Copy422Out.
    for (const Case &c : cases) {
        OutputRecord record;
        record.State.JpegColour = COLOUR_RGB;
        record.SetFrame(c.Factors, 21, 19);
        record.SetPixels(21, 19, 3, c.Colour);
        rastrum::ChooseMcuOutput(record.State);
        ASSERT_EQ(record.Table.McuOutput, c.Expected);
        SampledPicture picture;
        picture.Make(record, 11);
        picture.Decode(record);
        for (int y = 0; y < 19; ++y) {
            for (int x = 0; x < 21; ++x) {
                // The byte is compared with the sample of the named component at the same pixel,
                // so subsampled components are checked after their upsampling.
                for (int k = 0; k < 3; ++k) {
                    ASSERT_EQ(record.At(x, y, k),
                              picture.Sample(record, c.ComponentOfByte[k], x, y))
                        << "colour " << c.Colour << " at " << x << "," << y;
                }
            }
        }
    }
}

// Y = 100, Cb = Cr = 128, K = 40 gives 155, 154, 155, 40 in the fused YCCK routines, whole and cut.
TEST(StoredSamples, YcckGivesComplementedColourAndK) {
    // The K component is sampled like luma in every case, so it has as many blocks as luma.
    const struct {
        McuOutputRoutine Routine;
        std::vector<std::pair<int, int>> Factors;
    } cases[] = {
        {rastrum::Ycck444Out, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {rastrum::Ycck422Out, {{2, 1}, {1, 1}, {1, 1}, {2, 1}}},
        {rastrum::Ycck420Out, {{2, 2}, {1, 1}, {1, 1}, {2, 2}}},
    };
    for (const auto &c : cases) {
        for (int cut = 0; cut < 2; ++cut) {
            OutputRecord record;
            record.State.JpegColour = COLOUR_YCBCR_PLUS;
            // As in the fused colour check, cut 1 removes one column and one row and forces the
            // clipping code.
            const int width = 8 * c.Factors[0].first - cut;
            const int height = 8 * c.Factors[0].second - cut;
            record.SetFrame(c.Factors, width, height);
            record.SetPixels(width, height, 4, COLOUR_RGB_PLUS);
            // Work area order: the luma blocks, then Cb at lumaBlocks, then Cr at lumaBlocks + 1,
            // then the K blocks. For 4:2:0 that is Y 0..3, Cb 4, Cr 5, K 6..9.
            const int lumaBlocks = c.Factors[0].first * c.Factors[0].second;
            for (int b = 0; b < lumaBlocks; ++b) {
                record.FillBlock(b, 100);
                record.FillBlock(lumaBlocks + 2 + b, 40);
            }
            record.FillBlock(lumaBlocks, 128);
            record.FillBlock(lumaBlocks + 1, 128);
            ASSERT_EQ(c.Routine(record.State, 0, 0), 0);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::array<int, 4> got{record.At(x, y, 0), record.At(x, y, 1),
                                                 record.At(x, y, 2), record.At(x, y, 3)};
                    // Derivation of the expected bytes: the plain triple of Y 100, Cb = Cr = 128
                    // is 100, 101, 100, complemented to 155, 154, 155, with K 40 kept. Compare the
                    // in-place pass's 155, 155, 155, which complements the general triple.
                    ASSERT_EQ(got, (std::array<int, 4>{155, 154, 155, 40})) << x << "," << y;
                }
            }
        }
    }
}

// ---- The output routine choice ----------------------------------------------------------------

struct ChoiceCase {
    // Shown by the loop below: C is the component count given to FactorsOf, N goes to
    // PixelChannels, D to PixelColour, X to ColourConversionWanted, U to UpsamplingWanted and M to
    // UpsamplingMode.
    int C, N, D, X, U, M;
    const char *Sampling; // "444", "420", "422", "411"
    // The OutputLayout the choice must leave. Several rows expect 0 together with a routine.
    int Layout;
    // nullptr marks a combination for which the choice must set no routine.
    McuOutputRoutine Routine;
};

// Builds the factor list for a sampling name: luma gets the sampling's pair, the others 1 x 1, and
// a fourth component copies luma's pair. For example, ("411", 3) gives {4,1}, {1,1}, {1,1} and
// ("420", 4) gives {2,2}, {1,1}, {1,1}, {2,2}.
std::vector<std::pair<int, int>> FactorsOf(const std::string &sampling, int components) {
    std::pair<int, int> first{1, 1};
    if (sampling == "420") {
        first = {2, 2};
    } else if (sampling == "422") {
        first = {2, 1};
    } else if (sampling == "411") {
        first = {4, 1};
    }
    // factors[0] is written unconditionally, so callers must pass at least one component.
    std::vector<std::pair<int, int>> factors(components, {1, 1});
    factors[0] = first;
    if (components == 4) {
        factors[3] = first;
    }
    return factors;
}

TEST(OutputChoice, TableOfCombinations) {
    using namespace rastrum;
    // Named so the rows that expect no routine read as such in the table.
    const McuOutputRoutine none = nullptr;
    // Rows that differ in a single field show what decides the choice. 3,3,2 with 4:2:0 goes to
    // Ycc420BgrOut with layout 4 when M is 0, and to GeneralOut with layout 0 when M is 1. 4:1:1
    // has no fused routine and falls to GeneralOut. With upsampling only, M 1 gives PlaceOut yet
    // keeps layout 16 or 17.
    const ChoiceCase cases[] = {
        // Conversion and upsampling.
        {3, 3, 1, 1, 1, 0, "420", 3, Ycc420RgbOut},
        {3, 3, 1, 1, 1, 0, "422", 5, Ycc422RgbOut},
        {3, 3, 2, 1, 1, 0, "420", 4, Ycc420BgrOut},
        {3, 3, 2, 1, 1, 0, "422", 6, Ycc422BgrOut},
        {3, 4, 5, 1, 1, 0, "420", 8, Ycc420RgbaOut},
        {3, 4, 5, 1, 1, 0, "422", 9, Ycc422RgbaOut},
        {4, 4, 5, 1, 1, 0, "420", 11, Ycck420Out},
        {4, 4, 5, 1, 1, 0, "422", 12, Ycck422Out},
        {3, 3, 2, 1, 1, 1, "420", 0, GeneralOut},
        {3, 3, 2, 1, 1, 0, "411", 0, GeneralOut},
        {4, 4, 5, 1, 1, 1, "422", 0, GeneralOut},
        {3, 1, 1, 1, 1, 0, "420", 0, none},
        // Upsampling only.
        {3, 3, 1, 0, 1, 0, "420", 16, Copy420Out},
        {3, 3, 1, 0, 1, 0, "422", 17, Copy422Out},
        {3, 3, 1, 0, 1, 1, "420", 16, PlaceOut},
        {3, 3, 255, 0, 1, 1, "422", 17, PlaceOut},
        {3, 3, 1, 0, 1, 0, "411", 0, PlaceOut},
        {3, 3, 2, 0, 1, 0, "420", 0, PlaceOut},
        {3, 1, 4, 0, 1, 0, "420", 0, PlaceOut},
        {3, 4, 5, 0, 1, 0, "422", 0, PlaceOut},
        {4, 3, 255, 0, 1, 0, "420", 0, PlaceOut},
        {4, 4, 5, 0, 1, 0, "420", 0, PlaceOut},
        // Neither.
        {1, 1, 4, 0, 0, 0, "444", 0, GreyOut},
        {1, 3, 2, 0, 0, 0, "444", 0, CopyOut},
        {1, 4, 5, 0, 0, 0, "444", 0, CopyOut},
        {2, 2, 255, 0, 0, 0, "444", 0, CopyOut},
        {3, 1, 4, 0, 0, 0, "444", 0, CopyOut},
        {3, 2, 3, 0, 0, 0, "422", 19, Pack422Out},
        {3, 2, 3, 0, 0, 0, "444", 0, none},
        {3, 3, 2, 0, 0, 0, "444", 0, CopyOut},
        {3, 3, 1, 0, 0, 0, "444", 15, Copy444Out},
        {3, 4, 5, 0, 0, 0, "444", 13, Copy444AlphaOut},
        {3, 4, 255, 0, 0, 0, "444", 0, CopyOut},
        {4, 3, 255, 0, 0, 0, "444", 0, CopyOut},
        {4, 4, 5, 0, 0, 0, "444", 14, Copy4Out},
        {3, 5, 255, 0, 0, 0, "444", 0, none},
        // Conversion only.
        {3, 3, 1, 1, 0, 0, "444", 1, Ycc444RgbOut},
        {3, 3, 2, 1, 0, 0, "444", 2, Ycc444BgrOut},
        {3, 4, 5, 1, 0, 0, "444", 7, Ycc444RgbaOut},
        {4, 4, 5, 1, 0, 0, "444", 10, Ycck444Out},
        {3, 3, 5, 1, 0, 0, "444", 0, none},
        {1, 3, 2, 1, 0, 0, "444", 0, none},
    };
    for (const ChoiceCase &c : cases) {
        OutputRecord record;
        // A 64 x 64 frame with the row's sampling; only the state fields set below change between
        // rows.
        record.SetFrame(FactorsOf(c.Sampling, c.C), 64, 64);
        record.State.PixelChannels = c.N;
        record.State.PixelColour = c.D;
        record.State.ColourConversionWanted = c.X;
        record.State.UpsamplingWanted = c.U;
        record.State.UpsamplingMode = c.M;
        // Preset to -1, so rows that expect 0 prove that the choice writes the layout.
        record.State.OutputLayout = -1;
        // Rows that expect nullptr then show that the choice clears a stale routine instead of
        // keeping it.
        record.Table.McuOutput = rastrum::CopyOut; // whatever an earlier choice left
        rastrum::ChooseMcuOutput(record.State);
        // The label names the row's fields so that a failing row can be found in the table.
        const std::string label = std::to_string(c.C) + "," + std::to_string(c.N) + "," +
                                  std::to_string(c.D) + " X" + std::to_string(c.X) + " U" +
                                  std::to_string(c.U) + " M" + std::to_string(c.M) + " " +
                                  c.Sampling;
        EXPECT_EQ(record.State.OutputLayout, c.Layout) << label;
        EXPECT_EQ(record.Table.McuOutput, c.Routine) << label;
    }
}

// Separate scans of a sequential image, and YCbCr pixels of subsampled components (which skip the
// upsampling flag) go through the general path; packed 2-byte pixels through PackScanOut.
TEST(OutputChoice, SeparateScansAndUnflaggedSubsampling) {
    // Progressive 2 with separate scans still gets the fused Ycc420BgrOut and layout 4. The same
    // pixels with Progressive 0 go to PlaceOut, so only a sequential image routes separate scans
    // to the general path.
    struct Case {
        int NonInterleaved, Progressive, N, D;
        const char *Sampling;
        McuOutputRoutine Routine;
        int Layout;
    } cases[] = {
        {1, 0, 2, COLOUR_YCBCR, "422", rastrum::PackScanOut, 0},
        {1, 0, 3, COLOUR_BGR, "420", rastrum::PlaceOut, 0},
        {1, 2, 3, COLOUR_BGR, "420", rastrum::Ycc420BgrOut, 4},
        {0, 0, 3, COLOUR_YCBCR, "422", rastrum::PlaceOut, 0},
        {0, 0, 1, COLOUR_YCBCR, "422", rastrum::PlaceOut, 0},
    };
    for (const Case &c : cases) {
        OutputRecord record;
        record.SetFrame(FactorsOf(c.Sampling, 3), 32, 32);
        record.State.NonInterleaved = c.NonInterleaved;
        record.State.Progressive = c.Progressive;
        record.State.PixelChannels = c.N;
        record.State.PixelColour = c.D;
        // For YCbCr pixels both wanted flags are cleared, otherwise both are set. This is how the
        // last two rows reach PlaceOut with subsampled components and no upsampling flag.
        const bool ycbcr = c.D == COLOUR_YCBCR;
        record.State.ColourConversionWanted = ycbcr ? 0 : 1;
        record.State.UpsamplingWanted = ycbcr ? 0 : 1;
        rastrum::ChooseMcuOutput(record.State);
        EXPECT_EQ(record.Table.McuOutput, c.Routine)
            << c.NonInterleaved << " " << c.N << " " << c.D;
        EXPECT_EQ(record.State.OutputLayout, c.Layout);
    }
}

// ---- MCU placement and clipping ---------------------------------------------------------------

TEST(ClipMcu, VisibleRectangleAndAddress) {
    // One ClipMcu call on a 16 x 16 MCU with 3-byte pixels. Result is the return value, with -8
    // for MCUs outside the region, and Visible is the written part in MCU-local coordinates with
    // exclusive right and bottom edges.
    struct Case {
        std::array<int, 4> Roi;
        int PixelWidth, PixelHeight, Column, Row;
        int Result;
        // Worked example for row two: 40 x 20 picture, column 2, row 1. The MCU spans x 32..48 and
        // y 16..32, clipped to x 32..40 and y 16..20, which is local {0, 0, 8, 4}. The cursor goes
        // to row 16 of a 120-byte stride at column 32, offset 16 * 120 + 32 * 3.
        McuRect Visible;
        // Offset -1 appears only in rows whose Result is -8, and for those the cursor is not
        // compared.
        long Offset; // PixelCursor - PixelBuffer
    } cases[] = {
        {{0, 0, 0, 0}, 40, 20, 0, 0, 0, {0, 0, 16, 16}, 0},
        {{0, 0, 0, 0}, 40, 20, 2, 1, 0, {0, 0, 8, 4}, 16 * 120 + 32 * 3},
        {{0, 0, 0, 0}, 40, 20, 3, 0, 0, {0, 0, 0, 0}, 48 * 3},
        // Rows stored bottom-up: picture row 0 is the buffer's last row, rows run upwards.
        {{0, 0, 0, 0}, 40, -20, 1, 1, 0, {0, 0, 16, 4}, 19 * 120 - 16 * 120 + 16 * 3},
        {{16, 16, 32, 32}, 16, 16, 1, 1, 0, {0, 0, 16, 16}, 0},
        // Touching the region's corner is not outside it, but nothing of it is visible.
        {{16, 16, 32, 32}, 16, 16, 0, 0, 0, {0, 0, 0, 0}, -(16 * 48 + 16 * 3)},
        {{16, 16, 32, 32}, 16, 16, 2, 1, -8, {0, 0, 0, 0}, -1},
        {{16, 16, 32, 32}, 16, 16, 1, 2, -8, {0, 0, 0, 0}, -1},
        // A region cutting MCUs: the buffer starts at the region's corner.
        {{5, 3, 30, 20}, 25, 17, 0, 0, 0, {5, 3, 16, 16}, -(3 * 75 + 5 * 3)},
        {{5, 3, 30, 20}, 25, 17, 1, 1, 0, {0, 0, 14, 4}, 13 * 75 + 11 * 3},
        // A buffer narrower than the region limits the visible part.
        {{5, 3, 30, 20}, 10, 17, 0, 0, 0, {5, 3, 15, 16}, -(3 * 30 + 5 * 3)},
    };
    for (const Case &c : cases) {
        OutputRecord record;
        record.SetPixels(c.PixelWidth, c.PixelHeight, 3, COLOUR_BGR);
        for (int i = 0; i < 4; ++i) {
            record.State.Roi[i] = c.Roi[i];
        }
        // Preset to ones, so a rectangle the call leaves unwritten fails the comparison. The
        // cursor is cleared for the same reason.
        McuRect visible{1, 1, 1, 1};
        record.State.Stream.PixelCursor = nullptr;
        // 16, 16 is the MCU size and 3 the bytes per pixel that every Offset in the table is built
        // on.
        const int32_t result = rastrum::ClipMcu(record.State, 16, 16, c.Column, c.Row, 3, visible);
        const std::string label = std::to_string(c.Column) + "," + std::to_string(c.Row) + " roi " +
                                  std::to_string(c.Roi[0]);
        EXPECT_EQ(result, c.Result) << label;
        EXPECT_EQ(
            (std::array<int, 4>{visible.Left, visible.Top, visible.Right, visible.Bottom}),
            (std::array<int, 4>{c.Visible.Left, c.Visible.Top, c.Visible.Right, c.Visible.Bottom}))
            << label;
        // The cursor is compared only when the call returned 0.
        if (c.Offset >= -10000 && c.Result == 0) {
            EXPECT_EQ(reinterpret_cast<intptr_t>(record.State.Stream.PixelCursor) -
                          reinterpret_cast<intptr_t>(record.Pixels.data()),
                      c.Offset)
                << label;
        }
    }
}

// Right and bottom edges are exclusive. {0, 0, 8, 8} and {8, 0, 16, 8} share only the line x = 8,
// so they intersect to the empty {0, 0, 0, 0}.
TEST(ClipMcu, RectangleOperations) {
    using rastrum::IntersectRects;
    using rastrum::TranslateRect;
    const auto same = [](const McuRect &a, const McuRect &b) {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    };
    EXPECT_TRUE(same(IntersectRects({0, 0, 16, 9}, {8, 8, 16, 16}), {8, 8, 16, 9}));
    EXPECT_TRUE(same(IntersectRects({0, 0, 8, 8}, {8, 0, 16, 8}), {0, 0, 0, 0}));
    // Translation subtracts the offsets: {8, 8, 16, 9} moved by 8, 8 becomes {0, 0, 8, 1}. An
    // empty rectangle stays {0, 0, 0, 0} instead of turning negative.
    EXPECT_TRUE(same(TranslateRect({8, 8, 16, 9}, 8, 8), {0, 0, 8, 1}));
    EXPECT_TRUE(same(TranslateRect({0, 0, 0, 0}, 8, 8), {0, 0, 0, 0}));
}

// A 4:2:0 picture 17 x 9: the second MCU writes only column 16, rows 0..7 from the top-left
// chroma quarter and row 8 from the bottom-left one; nothing lies beyond the exact-size buffer.
TEST(ClipMcu, SeventeenByNinePictureWritesOnlyColumnSixteen) {
    // MCU column 1 covers x 16..31, but a 17-pixel picture has only x 16 there, so a single column
    // of 9 pixels is written.
    OutputRecord record;
    record.SetFrame(k420, 17, 9);
    record.SetPixels(17, 9, 3, COLOUR_BGR);
    for (int b = 0; b < 4; ++b) {
        record.FillBlock(b, 120);
    }
    // Cb differs per quarter: rows 0..3 of chroma cover pixel rows 0..7.
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Pixel column 16 is local x 0, which reads chroma column 0. That chroma column holds
            // Cb 60 in rows 0..3 and 200 in rows 4..7, so picture rows 0..7 get 60 and row 8 gets
            // 200.
            record.Block(4)[8 * r + c] =
                static_cast<int16_t>(r < 4 ? (c < 4 ? 60 : 70) : (c < 4 ? 200 : 210));
            record.Block(5)[8 * r + c] = 128;
        }
    }
    // Only MCU (1, 0) runs, so every pixel left of column 16 must still hold the fill value.
    ASSERT_EQ(rastrum::Ycc420BgrOut(record.State, 1, 0), 0);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 17; ++x) {
            if (x < 16) {
                ASSERT_EQ(record.At(x, y, 0), kUntouched) << x << "," << y;
                continue;
            }
            // Y is 120 everywhere and Cr is 128, so only Cb changes between row 8 and the rows
            // above it.
            const Triple expected = PlainTriple(120, y < 8 ? 60 : 200, 128);
            EXPECT_EQ(record.At(x, y, 0), expected.Blue) << y;
            EXPECT_EQ(record.At(x, y, 1), expected.Green) << y;
            EXPECT_EQ(record.At(x, y, 2), expected.Red) << y;
        }
    }
}

// With the region 16, 16, 32, 32 only MCU (1, 1) is written, at the start of the buffer.
TEST(ClipMcu, RegionPutsItsMcuAtTheBufferStart) {
    // A 64 x 64 4:2:0 picture has 4 x 4 MCUs of 16 pixels. The buffer is just the region's 16 x
    // 16.
    OutputRecord record;
    record.SetFrame(k420, 64, 64);
    record.SetPixels(16, 16, 3, COLOUR_BGR);
    record.State.Roi[0] = 16;
    record.State.Roi[1] = 16;
    record.State.Roi[2] = 32;
    record.State.Roi[3] = 32;
    rastrum::ChooseMcuOutput(record.State);
    SampledPicture picture;
    picture.Make(record, 3);
    const std::vector<int32_t> results = picture.Decode(record);
    // MCUs past the region's right or bottom edge are outside it; the others before it touch it.
    for (size_t i = 0; i < results.size(); ++i) {
        // Decode's results run row by row, so i % 4 is the MCU column and i / 4 the MCU row.
        // Columns or rows 2 and 3 start at or past 32 and return -8. MCUs (0,0), (1,0), (0,1) and
        // (1,1) return 0.
        EXPECT_EQ(results[i], i % 4 >= 2 || i / 4 >= 2 ? -8 : 0) << i;
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Buffer pixel (x, y) must hold picture pixel (x + 16, y + 16). Red and blue are both
            // checked.
            const Triple expected = PlainTriple(picture.Sample(record, 0, x + 16, y + 16),
                                                picture.Sample(record, 1, x + 16, y + 16),
                                                picture.Sample(record, 2, x + 16, y + 16));
            ASSERT_EQ(record.At(x, y, 2), expected.Red) << x << "," << y;
            ASSERT_EQ(record.At(x, y, 0), expected.Blue) << x << "," << y;
        }
    }
}

// ---- Fused kernels against their edge code ----------------------------------------------------

struct KernelCase {
    FusedKind Kind;
    rastrum::OutputKernel Kernel;
    McuOutputRoutine Routine;
    // The number of components with blocks in the MCU, given to FactorsOf. The RGBA kinds list 3
    // although their pixels have 4 bytes.
    int Components;
    const char *Sampling;
};

// Every fused kind with its plain kernel, its output routine and its sampling. Both the edge-code
// check and the whole-picture check below walk this table.
const KernelCase kKernelCases[] = {
    {FusedKind::Grey, rastrum::GreyKernelPlain, rastrum::GreyOut, 1, "444"},
    {FusedKind::Ycc444Rgb, rastrum::Ycc444RgbKernelPlain, rastrum::Ycc444RgbOut, 3, "444"},
    {FusedKind::Ycc422Rgb, rastrum::Ycc422RgbKernelPlain, rastrum::Ycc422RgbOut, 3, "422"},
    {FusedKind::Ycc420Rgb, rastrum::Ycc420RgbKernelPlain, rastrum::Ycc420RgbOut, 3, "420"},
    {FusedKind::Ycc444Bgr, rastrum::Ycc444BgrKernelPlain, rastrum::Ycc444BgrOut, 3, "444"},
    {FusedKind::Ycc422Bgr, rastrum::Ycc422BgrKernelPlain, rastrum::Ycc422BgrOut, 3, "422"},
    {FusedKind::Ycc420Bgr, rastrum::Ycc420BgrKernelPlain, rastrum::Ycc420BgrOut, 3, "420"},
    {FusedKind::Ycc444Rgba, rastrum::Ycc444RgbaKernelPlain, rastrum::Ycc444RgbaOut, 3, "444"},
    {FusedKind::Ycc422Rgba, rastrum::Ycc422RgbaKernelPlain, rastrum::Ycc422RgbaOut, 3, "422"},
    {FusedKind::Ycc420Rgba, rastrum::Ycc420RgbaKernelPlain, rastrum::Ycc420RgbaOut, 3, "420"},
    {FusedKind::Copy444, rastrum::Copy444KernelPlain, rastrum::Copy444Out, 3, "444"},
    {FusedKind::Copy422, rastrum::Copy422KernelPlain, rastrum::Copy422Out, 3, "422"},
    {FusedKind::Copy420, rastrum::Copy420KernelPlain, rastrum::Copy420Out, 3, "420"},
    {FusedKind::Copy444Alpha, rastrum::Copy444AlphaKernelPlain, rastrum::Copy444AlphaOut, 3, "444"},
    {FusedKind::Pack422, rastrum::Pack422KernelPlain, rastrum::Pack422Out, 3, "422"},
    {FusedKind::Ycck444, rastrum::Ycck444KernelPlain, rastrum::Ycck444Out, 4, "444"},
    {FusedKind::Ycck422, rastrum::Ycck422KernelPlain, rastrum::Ycck422Out, 4, "422"},
    {FusedKind::Ycck420, rastrum::Ycck420KernelPlain, rastrum::Ycck420Out, 4, "420"},
    {FusedKind::Copy4, rastrum::Copy4KernelPlain, rastrum::Copy4Out, 4, "444"},
};

// The edge code run block by block over the whole MCU writes the kernel's bytes; over a part of
// it, the kernel's bytes inside and nothing outside.
TEST(FusedKernels, EdgeCodeWritesWhatTheKernelWrites) {
    // A fixed seed makes the random samples and rectangles the same on every run.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> sample(0, 255);
    for (const KernelCase &c : kKernelCases) {
        const rastrum::FusedShape shape = rastrum::ShapeOfFused(c.Kind);
        // The stride is 5 bytes longer than an MCU row. Any write past the row's end lands in
        // bytes that must stay kUntouched.
        const ptrdiff_t stride = shape.Width * shape.BytesPerPixel + 5;
        const size_t size = static_cast<size_t>(stride) * shape.Height;
        // A whole work area's worth of blocks, refilled with random samples in each of 20 trials.
        alignas(32) int16_t mcu[CODEC_WORK_AREA_BLOCKS * 64];
        for (int trial = 0; trial < 20; ++trial) {
            for (int16_t &value : mcu) {
                value = static_cast<int16_t>(sample(random));
            }
            std::vector<uint8_t> kernel(size, kUntouched);
            std::vector<uint8_t> edge(size, kUntouched);
            c.Kernel(mcu, kernel.data(), stride);
            // With the full MCU rectangle, the edge code must give the kernel's bytes exactly,
            // padding included.
            rastrum::RunEdgeCode(c.Kind, mcu, edge.data(), stride,
                                 {0, 0, shape.Width, shape.Height});
            ASSERT_EQ(kernel, edge) << static_cast<int>(c.Kind);

            // Bounds run from 0 to Width or Height inclusive, and the swaps below order them.
            // Empty, partial and full rectangles all occur.
            std::uniform_int_distribution<int> across(0, shape.Width);
            std::uniform_int_distribution<int> down(0, shape.Height);
            int left = across(random), right = across(random), top = down(random),
                bottom = down(random);
            if (left > right) {
                std::swap(left, right);
            }
            if (top > bottom) {
                std::swap(top, bottom);
            }
            std::vector<uint8_t> part(size, kUntouched);
            rastrum::RunEdgeCode(c.Kind, mcu, part.data(), stride, {left, top, right, bottom});
            for (int y = 0; y < shape.Height; ++y) {
                for (int x = 0; x < shape.Width * shape.BytesPerPixel; ++x) {
                    // Bytes map to pixels by integer division. With 3 bytes per pixel, byte 7
                    // belongs to pixel 2.
                    const int pixel = x / shape.BytesPerPixel;
                    const bool inside = pixel >= left && pixel < right && y >= top && y < bottom;
                    const size_t at = static_cast<size_t>(y) * stride + x;
                    ASSERT_EQ(part[at], inside ? kernel[at] : kUntouched)
                        << static_cast<int>(c.Kind) << " byte " << x << " row " << y;
                }
                // The padding check runs on the kernel's buffer, so it covers the kernel itself,
                // not only the edge code.
                for (int x = shape.Width * shape.BytesPerPixel; x < stride; ++x) {
                    ASSERT_EQ(kernel[static_cast<size_t>(y) * stride + x], kUntouched)
                        << "kernel wrote past its MCU row";
                }
            }
        }
    }
}

// The AVX2 kernels write exactly the plain kernels' bytes, and nothing past the MCU's rows, on
// random samples and on samples only at the ends of the range (where the saturation decides).
TEST(FusedKernels, Avx2KernelsWriteThePlainBytes) {
    // The AVX2 kernels are compared only when the processor reports AVX2.
    if (!rastrum::ProcessorRunsAvx2()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    const struct {
        FusedKind Kind;
        rastrum::OutputKernel Plain;
        rastrum::OutputKernel Fast;
    } cases[] = {
        {FusedKind::Ycc420Rgb, rastrum::Ycc420RgbKernelPlain, rastrum::Ycc420RgbKernelAvx2},
        {FusedKind::Ycc420Bgr, rastrum::Ycc420BgrKernelPlain, rastrum::Ycc420BgrKernelAvx2},
        {FusedKind::Ycc422Rgb, rastrum::Ycc422RgbKernelPlain, rastrum::Ycc422RgbKernelAvx2},
        {FusedKind::Ycc422Bgr, rastrum::Ycc422BgrKernelPlain, rastrum::Ycc422BgrKernelAvx2},
    };
    std::mt19937 random(77);
    std::uniform_int_distribution<int> sample(0, 255);
    for (const auto &c : cases) {
        const rastrum::FusedShape shape = rastrum::ShapeOfFused(c.Kind);
        // Here the row padding is 7 bytes. Comparing the whole buffers also catches writes into
        // it.
        const ptrdiff_t stride = shape.Width * shape.BytesPerPixel + 7;
        const size_t size = static_cast<size_t>(stride) * shape.Height;
        alignas(32) int16_t mcu[CODEC_WORK_AREA_BLOCKS * 64];
        for (int trial = 0; trial < 400; ++trial) {
            // Odd trials use only 0 and 255, even trials uniform random samples, 200 of each
            // across the 400 trials.
            const bool ends = trial % 2 == 1;
            for (int16_t &value : mcu) {
                value =
                    static_cast<int16_t>(ends ? (sample(random) < 128 ? 0 : 255) : sample(random));
            }
            std::vector<uint8_t> plain(size, kUntouched);
            std::vector<uint8_t> fast(size, kUntouched);
            c.Plain(mcu, plain.data(), stride);
            c.Fast(mcu, fast.data(), stride);
            ASSERT_EQ(fast, plain) << "kind " << static_cast<int>(c.Kind) << ", trial " << trial
                                   << (ends ? ", samples 0 and 255" : ", random samples");
        }
    }
}

// The bytes a fused kind gives for one pixel from its components' samples.
std::vector<int> FusedPixel(FusedKind kind, const std::array<int, 4> &s, int x) {
    const Triple plain = PlainTriple(s[0], s[1], s[2]);
    switch (kind) {
    case FusedKind::Grey:
        return {ClampByte(s[0])};
    case FusedKind::Ycc444Rgb:
    case FusedKind::Ycc422Rgb:
    case FusedKind::Ycc420Rgb:
        return {plain.Red, plain.Green, plain.Blue};
    case FusedKind::Ycc444Bgr:
    case FusedKind::Ycc422Bgr:
    case FusedKind::Ycc420Bgr:
        return {plain.Blue, plain.Green, plain.Red};
    case FusedKind::Ycc444Rgba:
    case FusedKind::Ycc422Rgba:
    case FusedKind::Ycc420Rgba:
        return {plain.Red, plain.Green, plain.Blue, 255};
    case FusedKind::Copy444:
    case FusedKind::Copy422:
    case FusedKind::Copy420:
        return {s[0], s[1], s[2]};
    case FusedKind::Copy444Alpha:
        return {s[0], s[1], s[2], 255};
    case FusedKind::Pack422:
        return {s[0], x % 2 == 0 ? s[1] : s[2]};
    case FusedKind::Ycck444:
    case FusedKind::Ycck422:
    case FusedKind::Ycck420:
        return {255 - plain.Red, 255 - plain.Green, 255 - plain.Blue, s[3]};
    case FusedKind::Copy4:
        return {s[0], s[1], s[2], s[3]};
    }
    // Reached only for a kind outside those listed in the switch.
    return {};
}

// Whole pictures whose size cuts MCUs on the right and at the bottom, rows top-down and
// bottom-up: every pixel as computed independently from the component planes, row padding and
// everything past the buffer untouched.
TEST(FusedKernels, WholePicturesMatchTheComponentPlanes) {
    // 37 x 21 leaves partial MCUs on the right and at the bottom for every sampling: 37 = 2 * 16 +
    // 5, and 21 = 16 + 5.
    for (const KernelCase &c : kKernelCases) {
        // A direction of -1 passes a negative height, which stores rows bottom-up, as in the
        // ClipMcu cases.
        for (const int direction : {1, -1}) {
            OutputRecord record;
            record.SetFrame(FactorsOf(c.Sampling, c.Components), 37, 21);
            const rastrum::FusedShape shape = rastrum::ShapeOfFused(c.Kind);
            // COLOUR_OTHER is passed and the routine is set directly below, so the choice logic
            // plays no part here. The three bytes after each row are checked at the end.
            record.SetPixels(37, 21 * direction, shape.BytesPerPixel, COLOUR_OTHER, 3);
            record.Table.McuOutput = c.Routine;
            SampledPicture picture;
            // Make gets a different value for each kind.
            picture.Make(record, static_cast<uint32_t>(c.Kind) + 100);
            for (const int32_t result : picture.Decode(record)) {
                ASSERT_EQ(result, 0);
            }
            for (int y = 0; y < 21; ++y) {
                for (int x = 0; x < 37; ++x) {
                    // Components a kind lacks stay 0 in samples, and FusedPixel does not read them
                    // for that kind.
                    std::array<int, 4> samples{};
                    for (int k = 0; k < c.Components; ++k) {
                        samples[k] = picture.Sample(record, k, x, y);
                    }
                    const std::vector<int> expected = FusedPixel(c.Kind, samples, x);
                    for (int b = 0; b < shape.BytesPerPixel; ++b) {
                        ASSERT_EQ(record.At(x, y, b), expected[b])
                            << static_cast<int>(c.Kind) << " direction " << direction << " at " << x
                            << "," << y << " byte " << b;
                    }
                }
                // The three bytes past each row's last pixel must stay kUntouched, in both row
                // directions.
                for (int pad = 0; pad < 3; ++pad) {
                    ASSERT_EQ(record.At(37, y, pad), kUntouched) << "padding of row " << y;
                }
            }
        }
    }
}

// ---- The general path ------------------------------------------------------------------------

// PlaceOut places exactly what the copy kernels store: the same bytes for the same picture.
TEST(GeneralPath, PlacementMatchesTheCopyRoutines) {
    const struct {
        McuOutputRoutine Fused;
        const char *Sampling;
    } cases[] = {
        {rastrum::Copy444Out, "444"}, {rastrum::Copy422Out, "422"}, {rastrum::Copy420Out, "420"}};
    for (const auto &c : cases) {
        // Each picture is decoded twice, once through the copy routine and once through PlaceOut,
        // with the same frame, buffer and Make value.
        std::vector<uint8_t> outputs[2];
        for (int pass = 0; pass < 2; ++pass) {
            OutputRecord record;
            record.State.JpegColour = COLOUR_RGB;
            record.SetFrame(FactorsOf(c.Sampling, 3), 29, 23);
            record.SetPixels(29, 23, 3, COLOUR_RGB, 2);
            record.Table.McuOutput = pass == 0 ? c.Fused : rastrum::PlaceOut;
            SampledPicture picture;
            picture.Make(record, 5);
            picture.Decode(record);
            // The whole buffer is compared, so the 2 bytes of padding per row must match as well.
            outputs[pass] = record.Pixels;
        }
        EXPECT_EQ(outputs[0], outputs[1]) << c.Sampling;
    }
}

// GeneralOut over samplings without a fused routine, with the general rounding; a region and
// bottom-up rows included.  Only the caller's pixels are written.
TEST(GeneralPath, ConvertsAnySamplingInsideTheBuffer) {
    // The samplings include 4:1:1, vertical-only luma subsampling and chroma with different
    // factors ({1,2} and {2,1}). Regions and bottom-up rows are mixed in, as is a YCCK picture.
    const struct {
        std::vector<std::pair<int, int>> Factors;
        int Channels, Colour, JpegColour;
        std::array<int, 4> Roi;
        int Direction;
    } cases[] = {
        {{{4, 1}, {1, 1}, {1, 1}}, 3, COLOUR_BGR, COLOUR_YCBCR, {0, 0, 0, 0}, 1},
        {{{1, 2}, {1, 1}, {1, 1}}, 3, COLOUR_RGB, COLOUR_YCBCR, {0, 0, 0, 0}, -1},
        {{{2, 2}, {1, 2}, {2, 1}}, 3, COLOUR_BGR, COLOUR_YCBCR, {3, 5, 40, 30}, 1},
        {{{2, 2}, {1, 1}, {1, 1}}, 4, COLOUR_RGB_PLUS, COLOUR_YCBCR, {7, 0, 33, 45}, -1},
        {{{2, 2}, {1, 1}, {1, 1}, {1, 1}}, 4, COLOUR_RGB_PLUS, COLOUR_YCBCR_PLUS, {0, 0, 0, 0}, 1},
    };
    for (const auto &c : cases) {
        OutputRecord record;
        record.State.JpegColour = c.JpegColour;
        record.SetFrame(c.Factors, 45, 45);
        // A region is marked by a nonzero right edge, and the buffer then covers just the region.
        // {3, 5, 40, 30} gives a 37 x 25 buffer.
        const bool region = c.Roi[2] != 0;
        const int width = region ? c.Roi[2] - c.Roi[0] : 45;
        const int height = region ? c.Roi[3] - c.Roi[1] : 45;
        record.SetPixels(width, height * c.Direction, c.Channels, c.Colour, 1);
        for (int i = 0; i < 4; ++i) {
            record.State.Roi[i] = c.Roi[i];
        }
        record.Table.McuOutput = rastrum::GeneralOut;
        SampledPicture picture;
        picture.Make(record, 9);
        picture.Decode(record);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Buffer pixel (x, y) holds picture pixel (x + left, y + top). Without a region
                // Roi is all zero, so the mapping is the identity.
                const int px = x + c.Roi[0];
                const int py = y + c.Roi[1];
                const Triple t = GeneralTriple(picture.Sample(record, 0, px, py),
                                               picture.Sample(record, 1, px, py),
                                               picture.Sample(record, 2, px, py));
                std::vector<int> expected;
                // The checks go in order: BGR first, then YCCK (the complemented general triple
                // plus the K sample), then RGBA with a fourth byte of 255, then plain RGB.
                if (c.Colour == COLOUR_BGR) {
                    expected = {t.Blue, t.Green, t.Red};
                } else if (c.JpegColour == COLOUR_YCBCR_PLUS) {
                    expected = {255 - t.Red, 255 - t.Green, 255 - t.Blue,
                                picture.Sample(record, 3, px, py)};
                } else if (c.Channels == 4) {
                    expected = {t.Red, t.Green, t.Blue, 255};
                } else {
                    expected = {t.Red, t.Green, t.Blue};
                }
                for (int b = 0; b < c.Channels; ++b) {
                    ASSERT_EQ(record.At(x, y, b), expected[b]) << x << "," << y << " byte " << b;
                }
            }
            // The byte just past each row's last pixel, in the 1 byte of padding, must stay
            // untouched.
            ASSERT_EQ(record.At(width, y, 0), kUntouched) << "padding of row " << y;
        }
    }
}

// A reduced-size read: blocks of n x n samples (8 apart) placed with replication, and with the
// uniform flag a single-block component taken one sample per pixel.
TEST(GeneralPath, ReducedSizeBlocksAndTheUniformFlag) {
    // Uniform 0 replicates each chroma sample over 2 x 2 pixels. Uniform 1 takes one chroma sample
    // per pixel.
    for (const int uniform : {0, 1}) {
        OutputRecord record;
        record.State.JpegColour = COLOUR_RGB;
        // The frame is 32 x 32, but the buffer is only 8 x 8, enough for the reduced MCU checked
        // here.
        record.SetFrame(k420, 32, 32);
        record.SetPixels(8, 8, 3, COLOUR_RGB);
        // Luma blocks hold 2 x 2 samples; chroma 2 x 2 (replicated) or 4 x 4 (uniform).
        for (int b = 0; b < 6; ++b) {
            for (int r = 0; r < 8; ++r) {
                for (int c = 0; c < 8; ++c) {
                    // b * 40 + r * 4 + c is distinct for every sample the checks read (rows and
                    // columns below 4). The byte read back therefore names its block and position.
                    record.Block(b)[8 * r + c] = static_cast<int16_t>(b * 40 + r * 4 + c);
                }
            }
        }
        // This is MCU column 1, row 0. Two luma blocks of 2 samples make the reduced MCU 4 pixels
        // wide, so it lands at x 4..7 and y 0..3.
        ASSERT_EQ(rastrum::GeneralOutput(record.State, &record.Scan, 1, 0, 2, uniform), 0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Pixel (3, 1) lies in luma block 1 at sample row 1, column 1, so it must read 40
                // + 4 + 1 = 45.
                const int lumaBlock = (y / 2) * 2 + x / 2;
                EXPECT_EQ(record.At(4 + x, y, 0), lumaBlock * 40 + (y % 2) * 4 + x % 2);
                // For pixel (3, 1), Cb is 160 + 1 = 161 when replicated (chroma sample 1, 0) and
                // 160 + 4 + 3 = 167 when uniform.
                const int cy = uniform ? y : y / 2;
                const int cx = uniform ? x : x / 2;
                EXPECT_EQ(record.At(4 + x, y, 1), 4 * 40 + cy * 4 + cx) << uniform;
                EXPECT_EQ(record.At(4 + x, y, 2), 5 * 40 + cy * 4 + cx) << uniform;
            }
        }
        // Pixel (0, 0) lies left of MCU column 1 and pixel (4, 4) below its rows, so both must
        // stay untouched.
        EXPECT_EQ(record.At(0, 0, 0), kUntouched);
        EXPECT_EQ(record.At(4, 4, 0), kUntouched);
    }
}

// Separate scans of a sequential image: each scan places only its component (with its own
// block-sized MCU), and packed 2-byte pixels take the 4:2:2 packing once all three are placed.
TEST(GeneralPath, SeparateScansBuildThePicture) {
    for (const bool packed : {false, true}) {
        OutputRecord record;
        record.SetFrame(k422, 21, 9);
        record.State.NonInterleaved = 1;
        // Packed pixels are 2 bytes of YCbCr. The unpacked case uses three bytes with
        // COLOUR_OTHER.
        record.SetPixels(21, 9, packed ? 2 : 3, packed ? COLOUR_YCBCR : COLOUR_OTHER);
        rastrum::ChooseMcuOutput(record.State);
        // With separate scans, the choice takes PackScanOut for the packed pixels and PlaceOut
        // otherwise.
        ASSERT_EQ(record.Table.McuOutput, packed ? rastrum::PackScanOut : rastrum::PlaceOut);
        SampledPicture picture;
        picture.Make(record, 21);
        for (int k = 0; k < 3; ++k) {
            record.SetSingleScan(k);
            const int h = record.Components[k].HSampling;
            // Each scan's MCU is one 8 x 8 block, so the block columns are ceil(21 * h / 16). Luma
            // with h = 2 needs (42 + 15) / 16 = 3, and chroma with h = 1 needs (21 + 15) / 16 = 2.
            const int columns = (21 * h + 15) / 16;
            // All factors are vertically 1 here, so every component needs two block rows to cover
            // 9 pixel rows.
            for (int row = 0; row < 2; ++row) {
                for (int column = 0; column < columns; ++column) {
                    for (int r = 0; r < 8; ++r) {
                        for (int c = 0; c < 8; ++c) {
                            // Block 0 gets the 8 x 8 tile of plane k at this block row and column.
                            // Widths[k] is that plane's row length.
                            record.Block(0)[8 * r + c] =
                                picture.Planes[k][static_cast<size_t>(8 * row + r) *
                                                      picture.Widths[k] +
                                                  column * 8 + c];
                        }
                    }
                    // The routine is called with the block's own column and row, since each scan's
                    // MCU is a single block.
                    ASSERT_EQ(record.Table.McuOutput(record.State, column, row), 0);
                }
            }
        }
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 21; ++x) {
                // Packed pixels hold Y in byte 0 and, in byte 1, Cb on even x and Cr on odd x.
                if (packed) {
                    ASSERT_EQ(record.At(x, y, 0), picture.Sample(record, 0, x, y));
                    ASSERT_EQ(record.At(x, y, 1), picture.Sample(record, x % 2 == 0 ? 1 : 2, x, y))
                        << x << "," << y;
                } else {
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_EQ(record.At(x, y, k), picture.Sample(record, k, x, y))
                            << x << "," << y;
                    }
                }
            }
        }
    }
}

// Combinations whose pixels are narrower than a routine's (YCbCr pixels of one byte, packed rows)
// never reach past the caller's rows.
TEST(GeneralPath, NarrowPixelsStayInsideTheRows) {
    const struct {
        int NonInterleaved, Channels, Subsampling;
    } cases[] = {{1, 1, 0}, {0, 1, 0}, {0, 3, 2}, {1, 3, 2}};
    for (const auto &c : cases) {
        OutputRecord record;
        record.SetFrame(k422, 19, 10);
        record.State.NonInterleaved = c.NonInterleaved;
        record.SetPixels(19, 10, c.Channels, COLOUR_YCBCR);
        // The buffer is rebuilt at exactly 10 rows of 38 bytes, so the rows end where the vector
        // ends.
        if (c.Subsampling == 2) {
            // Packed rows: 2 bytes per pixel whatever the channel count.
            record.State.PixelSubsampling = 2;
            record.State.PixelRowStride = 19 * 2;
            record.Pixels.assign(19 * 2 * 10, kUntouched);
            record.State.PixelBuffer = record.Pixels.data();
        }
        rastrum::ChooseMcuOutput(record.State);
        // Every one of these combinations must get some routine.
        ASSERT_NE(record.Table.McuOutput, nullptr);
        SampledPicture picture;
        picture.Make(record, 4);
        // Separate scans run three times, once per component. Interleaved data runs once.
        for (int k = 0; k < (c.NonInterleaved ? 3 : 1); ++k) {
            if (c.NonInterleaved) {
                record.SetSingleScan(k);
            }
            for (int row = 0; row < 2; ++row) {
                // A 19-pixel-wide 4:2:2 picture spans two 16-pixel MCUs. Columns 2 and 3 lie
                // wholly past its right edge, and they reuse the data of columns 0 and 1.
                for (int column = 0; column < 4; ++column) {
                    picture.LoadMcu(record, column % 2, row);
                    // The return value is not checked. What matters is that the calls write only
                    // inside the buffer.
                    record.Table.McuOutput(record.State, column, row);
                }
            }
        }
        // The first byte must hold component 0's sample at pixel (0, 0) in every case.
        EXPECT_EQ(record.Pixels[0], picture.Sample(record, 0, 0, 0));
    }
}

} // namespace
