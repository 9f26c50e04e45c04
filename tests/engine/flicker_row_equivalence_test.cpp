// RemoveFlickerRow against the step-by-step double computation, byte for byte, on rows long
// enough to be walked in several parts and chunks: carries that run across part and chunk
// boundaries, stretches where a part's early start settles on the wrong side and the part must
// be walked again, every channel count the filter specialises (1, 3, 4, and others), and rows
// far beyond 65535 bytes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/flicker_literal.h"
#include "filter/remove_flicker_row.h"

namespace {

using Picture = std::vector<uint8_t>;
using PictureMaker = std::function<Picture(int width, int height, int channels)>;

uint8_t Clamped(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Comb areas of random strength and sign in patches of 40 x 6 pixels over a smooth picture
// with noise: carries start, end and change sides everywhere.
Picture Patches(int width, int height, int channels) {
    std::mt19937 random(uint32_t(width * 31 + channels));
    std::uniform_int_distribution<int> noise(-6, 6);
    std::uniform_int_distribution<int> comb(-70, 70);
    std::vector<int> patch(size_t(width / 40 + 1) * size_t(height / 6 + 1));
    for (int &value : patch) {
        value = comb(random);
    }
    Picture bytes(size_t(width) * size_t(height) * size_t(channels));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int offset = y % 2 ? patch[size_t(y / 6) * size_t(width / 40 + 1) + x / 40] : 0;
            for (int c = 0; c < channels; ++c) {
                const int base = 60 + (x * (c + 1) + y * 3) % 130;
                bytes[(size_t(y) * width + x) * channels + c] =
                    Clamped(base + offset + noise(random));
            }
        }
    }
    return bytes;
}

// Every odd row stands out by 40 over the whole width, with noise: one carry runs along the
// row through every chunk and every part.
Picture WholeRowComb(int width, int height, int channels) {
    std::mt19937 random(uint32_t(width + channels));
    std::normal_distribution<double> noise(0.0, 3.0);
    Picture bytes(size_t(width) * size_t(height) * size_t(channels));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const double value =
                    80 + 60.0 * x / width + 10 * c + (y % 2 ? 40 : 0) + noise(random);
                bytes[(size_t(y) * width + x) * channels + c] = Clamped(int(value));
            }
        }
    }
    return bytes;
}

// In the first channel the middle row is 100 above the row over it and 105 above the row
// under it, so that without a carry the partner is the row above.  Its first pixel, 110 above
// the row over it, starts a carry towards the row above that keeps the partner below for the
// whole row; a part of the row started from no carry settles on the other side and never
// meets the true walk.  Every fourth row starts the pattern again.
Picture LockedSide(int width, int height, int channels) {
    Picture bytes(size_t(width) * size_t(height) * size_t(channels), 40);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int row = y % 4;
            const int first = row == 0 ? (x == 0 ? 60 : 70) : row == 1 ? 170 : row == 2 ? 65 : 70;
            bytes[(size_t(y) * width + x) * channels] = uint8_t(first);
        }
    }
    return bytes;
}

// Rows standing out by 3 or 4 per byte keep long carries alive whose sums come close to the
// strength limit and to ties with the other side, where the last bits of the carries decide.
Picture FaintComb(int width, int height, int channels) {
    std::mt19937 random(uint32_t(11 + width));
    std::uniform_int_distribution<int> step(0, 4);
    Picture bytes(size_t(width) * size_t(height) * size_t(channels), 100);
    for (int y = 1; y < height; y += 2) {
        for (int x = 0; x < width; ++x) {
            const int lift = step(random) == 0 ? 0 : 3 + step(random) % 2;
            for (int c = 0; c < channels; ++c) {
                bytes[(size_t(y) * width + x) * channels + c] =
                    Clamped(100 + lift + (c == 0 && x % 7 == 0));
            }
        }
    }
    return bytes;
}

struct RowCase {
    const char *Name;
    PictureMaker Make;
    int Channels;
    int Width;
    int Height;
    int Threshold;
    double Domination;
    bool ShowOnly = false;
};

void PrintTo(const RowCase &c, std::ostream *out) {
    *out << c.Name;
}

class FlickerRowEquivalence : public testing::TestWithParam<RowCase> {};

TEST_P(FlickerRowEquivalence, MatchesTheStepByStepComputation) {
    const RowCase &c = GetParam();
    const Picture input = c.Make(c.Width, c.Height, c.Channels);
    Picture fast = input;
    Picture literal = input;
    const size_t rowLength = size_t(c.Width) * size_t(c.Channels);
    for (int i = 1; i <= c.Height - 2; ++i) {
        calmview::RemoveFlickerRow(size_t(c.Width), c.Channels, uint32_t(c.Threshold), 5,
                                   c.Domination, c.ShowOnly, fast.data() + size_t(i) * rowLength);
        engine_test::RemoveFlickerRowLiteral(c.Width, c.Channels, c.Threshold, c.Domination,
                                             c.ShowOnly, literal.data() + size_t(i) * rowLength);
    }
    size_t differences = 0;
    size_t first = 0;
    for (size_t i = 0; i < fast.size(); ++i) {
        if (fast[i] != literal[i] && differences++ == 0) {
            first = i;
        }
    }
    ASSERT_EQ(differences, 0u) << c.Name << ": first difference at byte " << first << " (row "
                               << first / rowLength << ", pixel "
                               << first % rowLength / size_t(c.Channels) << "): fast "
                               << int(fast[first]) << ", literal " << int(literal[first]);
    EXPECT_NE(literal, input) << c.Name << ": the picture should have been changed";
}

INSTANTIATE_TEST_SUITE_P(
    LongRows, FlickerRowEquivalence,
    testing::Values(RowCase{"patches_c3_w700", Patches, 3, 700, 14, 10, 0.5},
                    RowCase{"patches_c3_w3000_t0", Patches, 3, 3000, 10, 0, 0.5},
                    RowCase{"patches_c1_w3000", Patches, 1, 3000, 12, 5, 0.25},
                    RowCase{"patches_c4_w2000", Patches, 4, 2000, 12, 10, 0.75},
                    RowCase{"patches_c5_w1500_not_a_quarter", Patches, 5, 1500, 10, 7, 0.3},
                    RowCase{"patches_c3_show_only", Patches, 3, 1200, 10, 10, 0.5, true},
                    RowCase{"whole_row_c3_w1920", WholeRowComb, 3, 1920, 12, 10, 0.5},
                    RowCase{"whole_row_c1_w5000", WholeRowComb, 1, 5000, 8, 10, 1.0},
                    RowCase{"whole_row_c4_w1500", WholeRowComb, 4, 1500, 8, 15, 0.0},
                    RowCase{"locked_side_c3_w1500", LockedSide, 3, 1500, 9, 10, 0.5},
                    RowCase{"locked_side_c1_w4000", LockedSide, 1, 4000, 9, 10, 0.5},
                    RowCase{"locked_side_c4_w1500", LockedSide, 4, 1500, 9, 10, 0.5},
                    RowCase{"faint_comb_c3_w2000", FaintComb, 3, 2000, 9, 1, 0.5},
                    RowCase{"faint_comb_c4_w2000", FaintComb, 4, 2000, 9, 2, 0.25},
                    // 75000 and 100000 bytes a row.
                    RowCase{"patches_c3_w25000", Patches, 3, 25000, 6, 10, 0.5},
                    RowCase{"whole_row_c4_w25000", WholeRowComb, 4, 25000, 5, 10, 0.5}),
    [](const testing::TestParamInfo<RowCase> &caseInfo) {
        return std::string(caseInfo.param.Name);
    });

} // namespace
