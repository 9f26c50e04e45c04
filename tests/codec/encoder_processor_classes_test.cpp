// Whole writes with the routines of processor class 5 (the plain ones) and of class 6 (the AVX2
// forms where the processor has AVX2) give the same bytes: every input layout, both transform
// methods, qualities from coarse to the finest, sequential and progressive, with and without
// restart intervals, on pictures whose size cuts the last MCUs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/jpeg_fixtures.h"
#include "support/rastrum_encode.h"
#include "support/use_cpu_variable.h"

namespace {

using fixtures::EncodeRequest;
using fixtures::Picture;

// The forced class object lives until the encode returns, so each call runs under its own
// processor class.
fixtures::EncodeResult EncodeWithClass(const char *processorClass, const Picture &picture,
                                       const EncodeRequest &request) {
    fixtures::UseCpuVariable forced(processorClass);
    return fixtures::EncodeWithRastrum(picture, request);
}

// Pixels of any value side by side: the largest coefficients a picture can give.
Picture NoisePicture(int width, int height) {
    Picture picture{width, height, 3, std::vector<uint8_t>(size_t(width) * height * 3)};
    // A fixed seed gives both processor classes the same picture on every run.
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> any(0, 255);
    for (uint8_t &value : picture.Pixels) {
        value = static_cast<uint8_t>(any(rng));
    }
    return picture;
}

struct LayoutCase {
    const char *Name;
    int PixelColour, PixelChannels, PixelSubsampling, JpegColour, JpegChannels, Subsampling;
};

// Fourteen pairs of input layout and coded layout, covering three- and four-byte RGB and BGR,
// YCbCr input, packed 4:2:2, grey output, RGB coding and an uncoloured three-channel case.
const LayoutCase kLayouts[] = {
    {"BGR to YCbCr 4:2:0", COLOUR_BGR, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_420},
    {"BGR to YCbCr 4:2:2", COLOUR_BGR, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_422},
    {"BGR to YCbCr 4:4:4", COLOUR_BGR, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_444},
    {"RGB to YCbCr 4:2:0", COLOUR_RGB, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_420},
    {"RGB to YCbCr 4:2:2", COLOUR_RGB, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_422},
    {"RGB to YCbCr 4:4:4", COLOUR_RGB, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_444},
    {"RGB of four bytes to YCbCr 4:2:0", COLOUR_RGB, 4, 0, COLOUR_YCBCR, 3, SUBSAMPLING_420},
    {"RGB of four bytes to YCbCr 4:2:2", COLOUR_RGB, 4, 0, COLOUR_YCBCR, 3, SUBSAMPLING_422},
    {"RGB of four bytes to YCbCr 4:4:4", COLOUR_RGB, 4, 0, COLOUR_YCBCR, 3, SUBSAMPLING_444},
    {"YCbCr pixels 4:2:0", COLOUR_YCBCR, 0, 0, COLOUR_YCBCR, 3, SUBSAMPLING_420},
    {"packed YCbCr 4:2:2", COLOUR_YCBCR, 0, 2, COLOUR_YCBCR, 3, SUBSAMPLING_422},
    {"RGB to grey", COLOUR_RGB, 0, 0, COLOUR_GREY, 1, SUBSAMPLING_444},
    {"BGR coded as RGB 4:2:0", COLOUR_BGR, 0, 0, COLOUR_RGB, 3, SUBSAMPLING_420},
    {"three other channels", COLOUR_OTHER, 3, 0, COLOUR_OTHER, 3, SUBSAMPLING_444},
};

// 2 pictures × 14 layouts × 3 qualities × 2 methods × 2 modes × 2 intervals make 672 requests,
// each encoded once per class.
TEST(EncoderProcessorClasses, EveryWriteGivesTheSameBytes) {
    const struct {
        const char *Name;
        Picture Source;
    } pictures[] = {
        {"rich 83 x 61", fixtures::MakeRichPicture(83, 61, 3)},
        {"noise 40 x 24", NoisePicture(40, 24)},
    };
    for (const auto &picture : pictures) {
        for (const LayoutCase &layout : kLayouts) {
            for (const int quality : {20, 96, 100}) {
                for (const int method : {0, 1}) {
                    for (const int progressive : {0, 1}) {
                        for (const int restarts : {0, 2}) {
                            EncodeRequest request;
                            request.PixelColour = layout.PixelColour;
                            request.PixelChannels = layout.PixelChannels;
                            request.PixelSubsampling = layout.PixelSubsampling;
                            request.JpegColour = layout.JpegColour;
                            request.JpegChannels = layout.JpegChannels;
                            request.Subsampling = layout.Subsampling;
                            request.Quality = quality;
                            request.DctMethod = method;
                            request.Progressive = progressive;
                            request.RestartInterval = restarts;
                            const std::string name =
                                std::string(picture.Name) + ", " + layout.Name + ", quality " +
                                std::to_string(quality) + ", method " + std::to_string(method) +
                                (progressive ? ", progressive" : ", sequential") +
                                ", restart interval " + std::to_string(restarts);
                            const fixtures::EncodeResult plain =
                                EncodeWithClass("5", picture.Source, request);
                            const fixtures::EncodeResult fast =
                                EncodeWithClass("6", picture.Source, request);
                            // Result codes are compared before the bytes, and the first difference
                            // stops the test and names its combination.
                            ASSERT_EQ(fast.Result, plain.Result) << name;
                            ASSERT_EQ(fast.Jpeg, plain.Jpeg) << name;
                            // Uncoloured progressive writes need not succeed, but both classes
                            // must still agree on their result and bytes.
                            if (layout.JpegColour != COLOUR_OTHER || !progressive) {
                                ASSERT_EQ(plain.Result, 0) << name;
                            }
                        }
                    }
                }
            }
        }
    }
}

} // namespace
