// Filter kind 3 on hand-made frames whose result is known: a bar that moved between the fields
// over a still striped background, a still picture with fine detail, short combing lines in
// show-only mode, borders, the field choice and repeated runs.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>

#include "engine/engine_fixtures.h"

namespace {

using calmview::MemoryView;
using calmview::PictureField;
using calmview::TFilter;

constexpr int kWidth = 160;
constexpr int kHeight = 40;

struct Rgb {
    uint8_t Blue, Green, Red;
};

// A frame drawn pixel by pixel, rows top-down.
std::vector<uint8_t> Draw(int width, int height, const std::function<Rgb(int x, int y)> &paint) {
    std::vector<uint8_t> bgr;
    bgr.reserve(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = paint(x, y);
            bgr.insert(bgr.end(), {p.Blue, p.Green, p.Red});
        }
    }
    return bgr;
}

// Still vertical stripes, four columns wide, under a bar 16 pixels wide that stands at column
// `barLeft` at one moment.
Rgb StripesAndBar(int x, int barLeft) {
    if (x >= barLeft && x < barLeft + 16) {
        return {250, 250, 250};
    }
    return (x / 4) % 2 ? Rgb{40, 90, 60} : Rgb{180, 170, 150};
}

// The bar at column 60 in the even rows and at column 66 in the odd rows.
std::vector<uint8_t> MovingBarFrame() {
    return Draw(kWidth, kHeight, [](int x, int y) { return StripesAndBar(x, y % 2 ? 66 : 60); });
}

std::vector<uint8_t> Interpolate(const std::vector<uint8_t> &bgr, int width, int height,
                                 PictureField kept = PictureField::Top, bool showOnly = false,
                                 int runs = 1) {
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, width, height, bgr);
    image.KeptField = kept;
    for (int run = 0; run < runs; ++run) {
        EXPECT_TRUE(image.Apply(calmview::kInterpolationFilterKind, 10, 5, 0.5, showOnly));
    }
    return engine_test::CurrentPicture(image);
}

// Compares two frames pixel by pixel and names the first differing pixel.
void ExpectSameFrame(const std::vector<uint8_t> &result, const std::vector<uint8_t> &expected,
                     int width, const std::string &what) {
    ASSERT_EQ(result.size(), expected.size()) << what;
    for (size_t i = 0; i < result.size(); ++i) {
        if (result[i] != expected[i]) {
            ADD_FAILURE() << what << ": pixel (" << (i / 3) % size_t(width) << ", "
                          << i / 3 / size_t(width) << ") channel " << i % 3 << " is "
                          << int(result[i]) << ", expected " << int(expected[i]);
            return;
        }
    }
}

// The kept field decides the bar's place in every row but the first and the last, which are
// never written; the stripes, the same in both fields, come through unchanged.
struct FieldCase {
    const char *Name;
    PictureField Kept;
    int KeptBarLeft;
    int OtherBarLeft; // where the bar stays in the first and last rows if they are not kept
};

void PrintTo(const FieldCase &c, std::ostream *out) {
    *out << c.Name;
}

class MovingBar : public testing::TestWithParam<FieldCase> {};

TEST_P(MovingBar, TakesItsPlaceFromTheKeptFieldAndKeepsTheStripes) {
    const FieldCase &c = GetParam();
    const std::vector<uint8_t> expected = Draw(kWidth, kHeight, [&](int x, int y) {
        const bool border = y == 0 || y == kHeight - 1;
        const bool keptRow = (y % 2 == 0) == (c.Kept == PictureField::Top);
        return StripesAndBar(x, border && !keptRow ? c.OtherBarLeft : c.KeptBarLeft);
    });
    ExpectSameFrame(Interpolate(MovingBarFrame(), kWidth, kHeight, c.Kept), expected, kWidth,
                    c.Name);
}

INSTANTIATE_TEST_SUITE_P(Fields, MovingBar,
                         testing::Values(FieldCase{"top_kept", PictureField::Top, 60, 66},
                                         FieldCase{"bottom_kept", PictureField::Bottom, 66, 60}),
                         [](const testing::TestParamInfo<FieldCase> &caseInfo) {
                             return std::string(caseInfo.param.Name);
                         });

// The camera panned: the odd rows show the same vertical stripes three pixels further on.  Many
// of their pixels differ from the even rows by less than the comb threshold, yet all of them
// are from the other moment; the whole field is rebuilt from the even rows.
TEST(InterpolationPan, RebuildsTheWholeFieldAlsoWhereItDoesNotComb) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> level(40, 200);
    std::uniform_int_distribution<int> stripeWidth(1, 4);
    std::vector<Rgb> scene;
    while (scene.size() < size_t(kWidth) + 3) {
        const auto l = uint8_t(level(random));
        scene.insert(scene.end(), size_t(stripeWidth(random)), Rgb{l, uint8_t(l / 2 + 20), l});
    }
    const std::vector<uint8_t> frame =
        Draw(kWidth, kHeight, [&](int x, int y) { return scene[size_t(x + (y % 2 ? 3 : 0))]; });
    const std::vector<uint8_t> expected = Draw(kWidth, kHeight, [&](int x, int y) {
        const bool rebuilt = y % 2 == 1 && y < kHeight - 1 && x > 0 && x < kWidth - 1;
        return scene[size_t(x + (y % 2 && !rebuilt ? 3 : 0))];
    });
    ExpectSameFrame(Interpolate(frame, kWidth, kHeight), expected, kWidth, "pan");
}

// A still picture: gradients, hard vertical edges, and lines one row high in both fields,
// which stand out against both neighbours like a comb but not against their own field.
TEST(InterpolationStill, APictureWithoutCombsComesBackUnchanged) {
    const std::vector<uint8_t> still = Draw(kWidth, kHeight, [](int x, int y) {
        if (y % 8 == 3 || y % 12 == 6) {
            return Rgb{20, 20, 20};
        }
        const auto level = uint8_t(80 + x / 2 + y);
        return x % 40 < 20 ? Rgb{level, uint8_t(level / 2), 200} : Rgb{200, level, 40};
    });
    ExpectSameFrame(Interpolate(still, kWidth, kHeight), still, kWidth, "still picture");
    ExpectSameFrame(Interpolate(still, kWidth, kHeight, PictureField::Bottom), still, kWidth,
                    "still picture, bottom field kept");
}

// Flat grey with two short lines that only the odd rows show: something thin that moved.
// They comb, nothing else does, and too little combs for any area to count as moved.
struct ThinLine {
    int X, FirstRow, LastRow;
};
constexpr ThinLine kLines[] = {{20, 9, 13}, {101, 23, 27}};

bool OnLine(int x, int y) {
    for (const ThinLine &line : kLines) {
        if (x == line.X && y % 2 == 1 && y >= line.FirstRow && y <= line.LastRow) {
            return true;
        }
    }
    return false;
}

// With the odd rows kept, the even rows between two line pixels comb the other way.
bool BetweenLinePixels(int x, int y) {
    return y % 2 == 0 && OnLine(x, y - 1) && OnLine(x, y + 1);
}

TEST(InterpolationShowOnly, PaintsExactlyTheCombingPixels) {
    const std::vector<uint8_t> frame = Draw(kWidth, kHeight, [](int x, int y) {
        return OnLine(x, y) ? Rgb{130, 130, 130} : Rgb{100, 100, 100};
    });
    const std::vector<uint8_t> painted = Draw(kWidth, kHeight, [](int x, int y) {
        return OnLine(x, y) ? Rgb{0, 0, 0} : Rgb{100, 100, 100};
    });
    const std::vector<uint8_t> rebuilt = Draw(kWidth, kHeight, [](int, int) {
        return Rgb{100, 100, 100};
    });
    ExpectSameFrame(Interpolate(frame, kWidth, kHeight, PictureField::Top, true), painted, kWidth,
                    "show only");
    ExpectSameFrame(Interpolate(frame, kWidth, kHeight), rebuilt, kWidth, "rebuilt");
    const std::vector<uint8_t> paintedBetween = Draw(kWidth, kHeight, [](int x, int y) {
        return BetweenLinePixels(x, y) ? Rgb{0, 0, 0}
               : OnLine(x, y)          ? Rgb{130, 130, 130}
                                       : Rgb{100, 100, 100};
    });
    ExpectSameFrame(Interpolate(frame, kWidth, kHeight, PictureField::Bottom, true), paintedBetween,
                    kWidth, "show only, odd rows kept");
}

// Every odd row is brighter than its neighbours, up to the picture's edges: the first and last
// rows and columns stay as they are, every other pixel of the replaced field changes.
TEST(InterpolationBorders, FirstAndLastRowsAndColumnsStay) {
    const int width = 40;
    const int height = 11;
    const std::vector<uint8_t> frame = Draw(width, height, [](int x, int y) {
        const auto level = uint8_t(60 + 2 * x + (y % 2 ? 70 : 0));
        return Rgb{level, level, level};
    });
    for (PictureField kept : {PictureField::Top, PictureField::Bottom}) {
        const char *name = kept == PictureField::Top ? "top kept" : "bottom kept";
        const std::vector<uint8_t> result = Interpolate(frame, width, height, kept);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = (size_t(y) * width + x) * 3;
                const bool border = y == 0 || y == height - 1 || x == 0 || x == width - 1;
                const bool replaced = (y % 2 == 1) == (kept == PictureField::Top);
                if (border || !replaced) {
                    EXPECT_EQ(result[i], frame[i]) << name << ": (" << x << ", " << y << ")";
                } else {
                    EXPECT_NE(result[i], frame[i]) << name << ": (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// A second run on the result finds nothing left to rebuild.
TEST(InterpolationRepeats, ASecondRunChangesNothing) {
    struct Frame {
        const char *Name;
        int Width, Height;
        std::vector<uint8_t> Bgr;
    };
    const Frame frames[] = {
        {"moving_bar", kWidth, kHeight, MovingBarFrame()},
        {"flicker_patches", 150, 60, engine_test::MakeFlickerPicture(150, 60, 5)},
        {"flicker_patches_2", 97, 41, engine_test::MakeFlickerPicture(97, 41, 9)},
    };
    for (const Frame &f : frames) {
        for (PictureField kept : {PictureField::Top, PictureField::Bottom}) {
            const std::vector<uint8_t> once = Interpolate(f.Bgr, f.Width, f.Height, kept);
            const std::vector<uint8_t> twice =
                Interpolate(f.Bgr, f.Width, f.Height, kept, false, 2);
            EXPECT_NE(once, f.Bgr) << f.Name;
            ExpectSameFrame(twice, once, f.Width,
                            std::string(f.Name) +
                                (kept == PictureField::Top ? ", top kept" : ", bottom kept"));
        }
    }
}

// Pictures of one or two rows, or narrower than three columns, have nothing to rebuild.
TEST(InterpolationTinyPictures, ComeBackUnchanged) {
    for (const auto &[width, height] :
         {std::pair{1, 1}, std::pair{5, 1}, std::pair{5, 2}, std::pair{1, 9}, std::pair{2, 9}}) {
        const std::vector<uint8_t> frame = Draw(width, height, [](int x, int y) {
            const auto level = uint8_t(y % 2 ? 220 : 20 + x);
            return Rgb{level, level, level};
        });
        EXPECT_EQ(Interpolate(frame, width, height), frame) << width << " x " << height;
    }
}

} // namespace
