// The de-grain exports PerfectFilter and PerfectFilter3 on 3 x 3 neighbourhoods and whole rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "rastrum.h"

namespace {

using RowFilter = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t *,
                              uint8_t *);

struct NeighbourhoodCase {
    const char *Name;
    uint8_t Rows[3][3]; // one channel, 3 x 3
    int Dark, Bright, Range;
    uint8_t Expected; // the centre's output
};

const NeighbourhoodCase kNeighbourhoods[] = {
    {"flat", {{77, 77, 77}, {77, 77, 77}, {77, 77, 77}}, 10, 10, 10, 77},
    // Seven neighbours 102 and one 103 around 100: weights 3, 1 x 7 and 0, (300 + 714) / 10.
    {"worked_example", {{102, 102, 102}, {102, 100, 102}, {102, 102, 103}}, 10, 10, 10, 101},
    // A neighbour 50 brighter is left out; the rest smooth as without it.
    {"bright_neighbour_ignored",
     {{150, 102, 102}, {102, 100, 102}, {102, 102, 103}},
     10,
     20,
     10,
     101},
    // Every neighbour more than darkLimit below: nothing is kept, the spot keeps its value.
    {"isolated_bright_spot", {{100, 100, 100}, {100, 200, 100}, {100, 100, 100}}, 20, 20, 50, 200},
    // The kept values span the range limit: an edge, left as it is.
    {"edge_kept", {{90, 90, 90}, {100, 100, 100}, {110, 110, 110}}, 20, 20, 20, 100},
    {"span_just_below_limit", {{90, 90, 90}, {100, 100, 100}, {110, 110, 110}}, 20, 20, 21, 100},
    // The 150 is left out; range 4: weights 4 (centre), 2 (each 102), 0 (the 104): 1624 / 16.
    {"two_distances", {{102, 102, 102}, {102, 100, 102}, {102, 104, 150}}, 10, 20, 10, 101},
    // The same with the 150 kept: the span reaches the limit and the centre stays.
    {"far_neighbour_kept", {{102, 102, 102}, {102, 100, 102}, {102, 104, 150}}, 10, 60, 10, 100},
};

// One of the two exports, by name.
struct Export {
    const char *Name;
    RowFilter Filter;
};

// Test listings name the export instead of dumping the record's bytes.
void PrintTo(const Export &e, std::ostream *out) {
    *out << e.Name;
}

class PerfectFilters : public testing::TestWithParam<Export> {};

TEST_P(PerfectFilters, NeighbourhoodExamples) {
    for (const NeighbourhoodCase &c : kNeighbourhoods) {
        uint8_t picture[9];
        for (int i = 0; i < 9; ++i) {
            picture[i] = c.Rows[i / 3][i % 3];
        }
        uint8_t target[3] = {1, 2, 3};
        EXPECT_EQ(GetParam().Filter(3, 0, 1, c.Dark, c.Bright, c.Range, picture + 3, target), 1)
            << c.Name;
        EXPECT_EQ(target[1], c.Expected) << c.Name;
        EXPECT_EQ(target[0], 1) << c.Name << ": column 0 is not written";
        EXPECT_EQ(target[2], 3) << c.Name << ": the last column is not written";
    }
}

TEST_P(PerfectFilters, ChannelsAreFilteredApartAndZeroChannelsDoNothing) {
    // Channel 0 is the worked example, channel 1 a flat 50.
    const uint8_t rows[3][3] = {{102, 102, 102}, {102, 100, 102}, {102, 102, 103}};
    std::vector<uint8_t> picture;
    for (int i = 0; i < 9; ++i) {
        picture.push_back(rows[i / 3][i % 3]);
        picture.push_back(50);
    }
    std::vector<uint8_t> target(6, 9);
    EXPECT_EQ(GetParam().Filter(3, 0, 2, 10, 10, 10, picture.data() + 6, target.data()), 2);
    EXPECT_EQ(target, (std::vector<uint8_t>{9, 9, 101, 50, 9, 9}));
    std::vector<uint8_t> untouched(6, 9);
    EXPECT_EQ(GetParam().Filter(3, 0, 0, 10, 10, 10, picture.data() + 6, untouched.data()), 0);
    EXPECT_EQ(untouched, std::vector<uint8_t>(6, 9));
}

// 30000 pixels of 3 bytes: rows longer than 65535 bytes read the right neighbours everywhere.
TEST_P(PerfectFilters, RowsLongerThan65535BytesWork) {
    const int width = 30000;
    const size_t rowLength = size_t(width) * 3;
    std::vector<uint8_t> picture(rowLength * 3, 102);
    std::vector<uint8_t> target(rowLength, 0);
    for (size_t x : {size_t(1), size_t(25000)}) {
        picture[rowLength + x * 3] = 100;
        picture[2 * rowLength + (x + 1) * 3] = 103;
    }
    GetParam().Filter(width, 0, 3, 10, 10, 10, picture.data() + rowLength, target.data());
    EXPECT_EQ(target[1 * 3], 101);
    EXPECT_EQ(target[25000 * 3], 101);
    EXPECT_EQ(target[25000 * 3 + 1], 102);
}

INSTANTIATE_TEST_SUITE_P(Exports, PerfectFilters,
                         testing::Values(Export{"PerfectFilter", &PerfectFilter},
                                         Export{"PerfectFilter3", &PerfectFilter3}),
                         [](const testing::TestParamInfo<Export> &caseInfo) {
                             return std::string(caseInfo.param.Name);
                         });

TEST(PerfectFilters, BothExportsAgreeOnRandomRows) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> sample(90, 130);
    const int width = 200;
    std::vector<uint8_t> picture(size_t(width) * 3 * 3);
    for (uint8_t &byte : picture) {
        byte = static_cast<uint8_t>(sample(random));
    }
    std::vector<uint8_t> a(size_t(width) * 3), b(size_t(width) * 3);
    PerfectFilter(width, 0, 3, 15, 12, 30, picture.data() + width * 3, a.data());
    PerfectFilter3(width, 0, 3, 15, 12, 30, picture.data() + width * 3, b.data());
    EXPECT_EQ(a, b);
}

} // namespace
