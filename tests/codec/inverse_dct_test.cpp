// Dequantisation and inverse DCT: the worked examples of both families, bit-exactness of the
// packed routines against a plain transcription of the formulas for every kind of 16-bit input,
// and the reduced sizes against the full-size transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "entropy_decoder.h"
#include "inverse_dct.h"
#include "processor_class.h"

namespace rastrum {
namespace {

using Block = std::array<int16_t, 64>;

// ---- Plain transcription of the formulas: 64-bit arithmetic, truncated to 32 bits wherever
// ---- a value is stored or shifted.

int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int32_t Shr(int64_t value, int shift) {
    return Wrap(value) >> shift;
}

int16_t Low16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

// Output samples are clamped to 0..255 after the level shift and kept as int16_t, like the block
// they go back into.
int16_t Clamp8(int32_t value) {
    return static_cast<int16_t>(std::clamp(value, 0, 255));
}

// The product is wrapped to 32 bits, rounded with 64, shifted by 7, then cut to 16 bits. For
// coefficient 5 and entry 4096: (20480 + 64) >> 7 = 160.
void ReferenceDequantizeA(Block &block, const int16_t *table) {
    for (int i = 0; i < 64; ++i) {
        block[i] = Low16(Shr(int64_t{block[i]} * table[i] + 64, 7));
    }
}

// Plain product cut to 16 bits: 200 x 200 = 40000 comes back as -25536.
void ReferenceDequantizeB(Block &block, const int16_t *table) {
    for (int i = 0; i < 64; ++i) {
        block[i] = Low16(int64_t{block[i]} * table[i]);
    }
}

// The family B butterfly; returns the eight values before the pass's descaling.
std::array<int32_t, 8> ReferenceButterflyB(const std::array<int32_t, 8> &x) {
    // The odd inputs x1, x7, x5 and x3 give a1, b1, a2 and b2. Their sums are descaled by 12 bits
    // and multiplied by 5793, while their differences stay unscaled. The even inputs are scaled by
    // 32768. The caller does the final descale: 12 bits after rows, 21 after columns.
    const int32_t a1 = Wrap(32138LL * x[1] + 6393LL * x[7]);
    const int32_t b1 = Wrap(6393LL * x[1] - 32138LL * x[7]);
    const int32_t a2 = Wrap(18205LL * x[5] + 27246LL * x[3]);
    const int32_t b2 = Wrap(27246LL * x[5] - 18205LL * x[3]);
    const int32_t t1 = Wrap(int64_t{Shr(int64_t{a1} + a2 + 2048, 12)} * 5793);
    const int32_t t2 = Wrap(int64_t{Shr(int64_t{b1} + b2 + 2048, 12)} * 5793);
    const int32_t s1 = Wrap(int64_t{a1} - a2 + (int64_t{b1} - b2));
    const int32_t s2 = Wrap(int64_t{a1} - a2 - (int64_t{b1} - b2));
    // For a lone DC d, every output equals e0 = 32768 d, since all odd products and c1, c2 are
    // zero.
    const int32_t e0 = Wrap((int64_t{x[0]} + x[4]) * 32768);
    const int32_t e1 = Wrap((int64_t{x[0]} - x[4]) * 32768);
    const int32_t c1 = Wrap(42813LL * x[2] + 17734LL * x[6]);
    const int32_t c2 = Wrap(17734LL * x[2] - 42813LL * x[6]);
    const int32_t A0 = Wrap(int64_t{e0} + c1);
    const int32_t A3 = Wrap(int64_t{e0} - c1);
    const int32_t A1 = Wrap(int64_t{e1} + c2);
    const int32_t A2 = Wrap(int64_t{e1} - c2);
    return {Wrap(int64_t{t1} + A0), Wrap(int64_t{s1} + A1), Wrap(int64_t{s2} + A2),
            Wrap(int64_t{t2} + A3), Wrap(int64_t{A3} - t2), Wrap(int64_t{A2} - s2),
            Wrap(int64_t{A1} - s1), Wrap(int64_t{A0} - t1)};
}

// Rows come first, descaled by 12 and kept in 32 bits. Columns then descale by 21, add the level
// shift 128 and clamp. For a lone DC of 80, rows give (2621440 + 2048) >> 12 = 640 across row 0,
// and columns give (640 x 32768 + 1048576) >> 21 = 10, so every sample is 138.
void ReferenceInverseDctB(Block &block) {
    int32_t work[64];
    for (int r = 0; r < 8; ++r) {
        std::array<int32_t, 8> x{};
        for (int k = 0; k < 8; ++k) {
            x[k] = block[8 * r + k];
        }
        const auto out = ReferenceButterflyB(x);
        for (int k = 0; k < 8; ++k) {
            work[8 * r + k] = Shr(int64_t{out[k]} + 2048, 12);
        }
    }
    for (int c = 0; c < 8; ++c) {
        std::array<int32_t, 8> x{};
        for (int k = 0; k < 8; ++k) {
            x[k] = work[8 * k + c];
        }
        const auto out = ReferenceButterflyB(x);
        for (int k = 0; k < 8; ++k) {
            // For DC -32768 the row value is -262144, and -262144 x 32768 = -2^33 wraps to 0, so
            // the whole block comes out as 128.
            block[8 * k + c] = Clamp8(Shr(int64_t{out[k]} + 1048576, 21) + 128);
        }
    }
}

// Wraps first, then rounds away 15 bits, halves going up.
int32_t R15(int64_t value) {
    return Shr(Wrap(value) + int64_t{16384}, 15);
}

// A butterfly with no descaling; each product goes through R15, so the constants act as multiples
// of 1/32768. The even part comes from x0, x2, x4 and x6, the odd part from x1, x3, x5 and x7.
// Note that outputs 3 and 4 are t3 - t4 and t3 + t4.
std::array<int32_t, 8> ReferenceButterflyA(const std::array<int32_t, 8> &x) {
    const int32_t z10 = Wrap(int64_t{x[5]} - x[3]);
    const int32_t z13 = Wrap(int64_t{x[5]} + x[3]);
    const int32_t z12 = Wrap(int64_t{x[1]} - x[7]);
    const int32_t z11 = Wrap(int64_t{x[1]} + x[7]);
    const int32_t e = R15((int64_t{z10} - z12) * 25080);
    const int32_t t7 = Wrap(int64_t{z11} + z13);
    const int32_t t6 = Wrap(int64_t{R15(int64_t{z12} * 35468)} - e - t7);
    const int32_t t5 = Wrap(int64_t{R15((int64_t{z11} - z13) * 46341)} - t6);
    const int32_t t4 = Wrap(int64_t{e} - R15(int64_t{z10} * 85627) + t5);
    const int32_t t10 = Wrap(int64_t{x[0]} + x[4]);
    const int32_t t11 = Wrap(int64_t{x[0]} - x[4]);
    const int32_t t13 = Wrap(int64_t{x[2]} + x[6]);
    const int32_t t12 = Wrap(int64_t{R15((int64_t{x[2]} - x[6]) * 46341)} - t13);
    const int32_t t0 = Wrap(int64_t{t10} + t13);
    const int32_t t3 = Wrap(int64_t{t10} - t13);
    const int32_t t1 = Wrap(int64_t{t11} + t12);
    const int32_t t2 = Wrap(int64_t{t11} - t12);
    return {Wrap(int64_t{t0} + t7), Wrap(int64_t{t1} + t6), Wrap(int64_t{t2} + t5),
            Wrap(int64_t{t3} - t4), Wrap(int64_t{t3} + t4), Wrap(int64_t{t2} - t5),
            Wrap(int64_t{t1} - t6), Wrap(int64_t{t0} - t7)};
}

// Columns come first, unlike family B, and column results are stored as 16 bits in the block, so
// overflow there wraps. Rows then round away 4 bits, add 128 and clamp. For a lone DC of 160,
// every column and row output is 160, and (160 + 8) >> 4 = 10 gives 138.
void ReferenceInverseDctA(Block &block) {
    for (int c = 0; c < 8; ++c) {
        std::array<int32_t, 8> x{};
        for (int k = 0; k < 8; ++k) {
            x[k] = block[8 * k + c];
        }
        const auto out = ReferenceButterflyA(x);
        for (int k = 0; k < 8; ++k) {
            block[8 * k + c] = Low16(out[k]);
        }
    }
    for (int r = 0; r < 8; ++r) {
        std::array<int32_t, 8> x{};
        for (int k = 0; k < 8; ++k) {
            x[k] = block[8 * r + k];
        }
        const auto out = ReferenceButterflyA(x);
        for (int k = 0; k < 8; ++k) {
            block[8 * r + k] = Clamp8((Wrap(int64_t{out[k]} + 8) >> 4) + 128);
        }
    }
}

// ---- Random blocks of every kind the transforms must get right.

enum class Kind { Sparse, Dense, Extreme, Natural };

// Sparse places 1 to 6 values at random positions, which may repeat. Dense fills all 64 with any
// int16 values. Extreme picks from a fixed list in which 0 appears twice, so it comes up twice as
// often. Natural bounds each coefficient by its frequency.
Block RandomBlock(std::mt19937 &rng, Kind kind) {
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int> position(0, 63);
    Block block{};
    switch (kind) {
    case Kind::Sparse: {
        const int count = 1 + position(rng) % 6;
        for (int i = 0; i < count; ++i) {
            block[position(rng)] = static_cast<int16_t>(any(rng));
        }
        break;
    }
    case Kind::Dense:
        for (auto &c : block) {
            c = static_cast<int16_t>(any(rng));
        }
        break;
    case Kind::Extreme: {
        constexpr int16_t kValues[] = {-32768, 32767, -32767, 0, 0, 1, -1, 16384, -16385};
        std::uniform_int_distribution<int> pick(0, 8);
        for (auto &c : block) {
            c = kValues[pick(rng)];
        }
        break;
    }
    case Kind::Natural:
        // Dequantised coefficients of real pictures: large DC, AC shrinking with frequency.
        for (int i = 0; i < 64; ++i) {
            // The DC limit is 8191. The AC limit is 2048 / (1 + row + column): 1024 at (0, 1) and
            // 136 at (7, 7).
            const int limit = i == 0 ? 8191 : 2048 / (1 + (i >> 3) + (i & 7));
            block[i] = static_cast<int16_t>(std::uniform_int_distribution<int>(-limit, limit)(rng));
        }
        break;
    }
    return block;
}

constexpr Kind kAllKinds[] = {Kind::Sparse, Kind::Dense, Kind::Extreme, Kind::Natural};

// Natural position of each zig-zag index, written out as the reader of a DQT knows it.
constexpr int kNaturalOfZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// ---- Quantisation tables

TEST(QuantTablePreparation, AanScaleIsTheProductOfTheOneDimensionalFactors) {
    // A zig-zag index maps to its natural row p / 8 and column p % 8. At zig-zag 0 the expected
    // scale is 1/8 = 0.125, and 5e-7 allows only the rounding of a stored float.
    const auto a = [](int k) {
        return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * std::numbers::pi / 16);
    };
    for (int z = 0; z < 64; ++z) {
        const int p = kNaturalOfZigZag[z];
        EXPECT_NEAR(kAanScale[z], a(p / 8) * a(p % 8) / 8, 5e-7) << "zig-zag " << z;
    }
}

TEST(QuantTablePreparation, FamilyAScalesRoundsAndWrapsInSixteenBits) {
    // All entries are 1 except three, chosen to show rounding, a 16-bit wrap and a negative entry.
    // The inline notes work out each result from q x kAanScale x 2048 + 0.5.
    int16_t zigzag[64];
    for (auto &q : zigzag) {
        q = 1;
    }
    zigzag[0] = 16; // 16 x 0.125 x 2048 + 0.5 = 4096.5
    zigzag[4] = 67; // natural (1, 1): 67 x 0.240485 x 2048 + 0.5 = 32998.5, wraps
    zigzag[63] = -1000;
    QuantTable table{};
    PrepareQuantTableA(table, zigzag);
    // table{} leaves Entries null, so the preparation must point it at storage that is aligned to
    // 8 bytes and zero for 16 entries past the table.
    ASSERT_NE(table.Entries, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table.Entries) % 8, 0u);
    EXPECT_EQ(table.Entries[0], 4096);
    EXPECT_EQ(table.Entries[9], -32538);
    EXPECT_EQ(table.Entries[1], 355);     // 0.173380 x 2048 + 0.5 = 355.58
    EXPECT_EQ(table.Entries[63], -19486); // -1000 x 0.009515 x 2048 + 0.5 = -19486.2
    for (int i = 64; i < 80; ++i) {
        EXPECT_EQ(table.Entries[i], 0) << i;
    }
}

TEST(QuantTablePreparation, FamilyBReordersToNaturalOrderAndKeepsValues) {
    // Zig-zag entry 5 holds -32768 to show that family B keeps values as they are, even the most
    // negative. The others are 100 + z, so a misplaced entry shows.
    int16_t zigzag[64];
    for (int z = 0; z < 64; ++z) {
        zigzag[z] = static_cast<int16_t>(z == 5 ? -32768 : 100 + z);
    }
    QuantTable table{};
    table.Entries = table.Area + 4; // set by CodecInit: left where it is
    // Area is filled with 7, so the zeros expected after the 64 entries must have been written by
    // the preparation.
    for (auto &e : table.Area) {
        e = 7;
    }
    PrepareQuantTableB(table, zigzag);
    EXPECT_EQ(table.Entries, table.Area + 4);
    for (int z = 0; z < 64; ++z) {
        EXPECT_EQ(table.Entries[kNaturalOfZigZag[z]], zigzag[z]) << z;
    }
    for (int i = 64; i < 80; ++i) {
        EXPECT_EQ(table.Entries[i], 0) << i;
    }
}

// ---- Worked examples

TEST(InverseDct, LoneDcGivesOneLevelInBothFamilies) {
    // Each case checks only the top-left size x size corner, and family A needs twice family B's
    // DC for the same level (160 against 80). For -1100, rows give -8800 and columns give
    // (-288358400 + 1048576) >> 21 = -137; adding 128 then clamps to 0. For 2000, columns give
    // 250, and 250 + 128 clamps to 255.
    const struct {
        int16_t dc;
        void (*transform)(int16_t *);
        int size;
        int16_t sample;
    } cases[] = {
        {80, InverseDctB, 8, 138},        {-1100, InverseDctB, 8, 0},
        {80, InverseDctBHalf, 4, 138},    {80, InverseDctBQuarter, 2, 138},
        {80, InverseDctBEighth, 1, 138},  {-1100, InverseDctBEighth, 1, 0},
        {2000, InverseDctB, 8, 255},      {160, InverseDctA, 8, 138},
        {160, InverseDctAHalf, 4, 138},   {160, InverseDctAQuarter, 2, 138},
        {160, InverseDctAEighth, 1, 138}, {-2200, InverseDctA, 8, 0},
        {-32768, InverseDctB, 8, 128}, // the 32-bit shift wraps to 0
    };
    for (const auto &c : cases) {
        Block block{};
        block[0] = c.dc;
        c.transform(block.data());
        for (int r = 0; r < c.size; ++r) {
            for (int k = 0; k < c.size; ++k) {
                EXPECT_EQ(block[8 * r + k], c.sample) << "dc " << c.dc << " at " << r << "," << k;
            }
        }
    }
}

TEST(InverseDct, FamilyAQuantisedDcMatchesFamilyB) {
    // Only the zig-zag DC is 16; the rest are zero. Preparation gives the DC entry 4096, and (5 x
    // 4096 + 64) >> 7 = 160, the family A DC that yields 138 everywhere.
    int16_t zigzag[64] = {16};
    QuantTable table{};
    PrepareQuantTableA(table, zigzag);
    Block block{};
    block[0] = 5;
    DequantizeA(block.data(), table.Entries);
    EXPECT_EQ(block[0], 160);
    InverseDctA(block.data());
    for (const int16_t s : block) {
        EXPECT_EQ(s, 138);
    }
}

// A lone coefficient at (0, 1) varies only horizontally, so every row is the same ramp, symmetric
// about 128 (145 + 111 = 256). Family A's ramp is smaller because its input is read as AAN-scaled
// with one fractional bit, not as a plain coefficient.
TEST(InverseDct, FirstHorizontalFrequencyGivesTheKnownRamp) {
    const struct {
        void (*transform)(int16_t *);
        std::array<int16_t, 8> row;
    } cases[] = {
        {InverseDctB, {145, 143, 138, 131, 125, 118, 113, 111}},
        {InverseDctA, {134, 133, 132, 129, 127, 125, 123, 122}},
    };
    for (const auto &c : cases) {
        Block block{};
        block[1] = 100;
        c.transform(block.data());
        for (int r = 0; r < 8; ++r) {
            for (int k = 0; k < 8; ++k) {
                EXPECT_EQ(block[8 * r + k], c.row[k]) << r << "," << k;
            }
        }
    }
}

// ---- The packed routines against the plain formulas

// The accurate transform's forms this processor runs: SSE2 always, AVX2 where present.
std::vector<std::pair<const char *, void (*)(int16_t *)>> FamilyBForms() {
    // InverseDctB is always included, labelled SSE2; InverseDctBAvx2 is added only when the
    // processor reports AVX2.
    std::vector<std::pair<const char *, void (*)(int16_t *)>> forms = {{"SSE2", InverseDctB}};
    if (rastrum::ProcessorRunsAvx2()) {
        forms.emplace_back("AVX2", rastrum::InverseDctBAvx2);
    }
    return forms;
}

TEST(InverseDct, FullSizeTransformsAreBitExactForAnyInput) {
    // One generator serves the whole test. Each input runs through every family B form and through
    // family A, 80000 blocks in all.
    std::mt19937 rng(20240611);
    const auto forms = FamilyBForms();
    for (const Kind kind : kAllKinds) {
        for (int n = 0; n < 20000; ++n) {
            const Block input = RandomBlock(rng, kind);
            Block expected = input;
            ReferenceInverseDctB(expected);
            for (const auto &[name, transform] : forms) {
                Block actual = input;
                transform(actual.data());
                ASSERT_EQ(actual, expected)
                    << "family B (" << name << "), kind " << static_cast<int>(kind);
            }
            expected = input;
            Block actual = input;
            ReferenceInverseDctA(expected);
            InverseDctA(actual.data());
            ASSERT_EQ(actual, expected) << "family A, kind " << static_cast<int>(kind);
        }
    }
}

// Walks every DC value with all other coefficients zero, against the full reference. This includes
// the large values whose column product wraps in 32 bits, as DC -32768 does.
TEST(InverseDct, DcOnlyShortcutIsBitExactOverTheWholeRange) {
    const auto forms = FamilyBForms();
    for (int dc = -32768; dc <= 32767; ++dc) {
        Block expected{};
        expected[0] = static_cast<int16_t>(dc);
        const Block input = expected;
        ReferenceInverseDctB(expected);
        for (const auto &[name, transform] : forms) {
            Block actual = input;
            transform(actual.data());
            ASSERT_EQ(actual, expected) << name << ", DC " << dc;
        }
    }
}

// The table is drawn with the same kind as the input, so tables also hold negative, zero and
// extreme entries. Both families start from the same input.
TEST(Dequantize, BothFamiliesAreBitExactForAnyInput) {
    std::mt19937 rng(7);
    for (const Kind kind : kAllKinds) {
        for (int n = 0; n < 5000; ++n) {
            const Block input = RandomBlock(rng, kind);
            const Block table = RandomBlock(rng, kind);
            Block expected = input;
            Block actual = input;
            ReferenceDequantizeA(expected, table.data());
            DequantizeA(actual.data(), table.data());
            ASSERT_EQ(actual, expected);
            expected = input;
            actual = input;
            ReferenceDequantizeB(expected, table.data());
            DequantizeB(actual.data(), table.data());
            ASSERT_EQ(actual, expected);
        }
    }
}

// ---- Accuracy of every size

// The ideal picture of a block (level-shifted, not rounded) averaged over the size x size
// square of full-size samples that output sample (y, x) stands for.
double IdealAverage(const std::array<double, 64> &coefficients, int size, int y, int x) {
    // step is how many full-size samples per axis one output sample stands for: 8, 4, 2 or 1.
    // basis averages the cosine over those positions and applies the 1/sqrt(2) weight at frequency
    // 0. For size 1 every AC basis averages to 0, so the result is DC / 8 + 128, and DC 80 gives
    // 138.
    const int step = 8 / size;
    const auto basis = [step](int k, int position) {
        double sum = 0;
        for (int j = 0; j < step; ++j) {
            sum += std::cos((2 * (position * step + j) + 1) * k * std::numbers::pi / 16);
        }
        return (k == 0 ? std::numbers::sqrt2 / 2 : 1.0) * sum / step;
    };
    double sum = 0;
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            sum += coefficients[8 * v + u] * basis(v, y) * basis(u, x);
        }
    }
    // sum / 4 is the 1/4 factor of the 8 x 8 inverse DCT. The result is clamped like the samples
    // but not rounded.
    return std::clamp(sum / 4 + 128, 0.0, 255.0);
}

// Every transform stays close to the ideal picture (averaged for the reduced sizes), and a
// reduced one leaves every entry outside its corner as it was.
TEST(InverseDct, EverySizeStaysCloseToTheIdealPicture) {
    // Builds family A's input: each coefficient scaled by aan(row) x aan(column).
    const auto aan = [](int k) {
        return k == 0 ? 1.0 : std::numbers::sqrt2 * std::cos(k * std::numbers::pi / 16);
    };
    const struct {
        void (*transform)(int16_t *);
        bool familyA;
        int size;
        double tolerance;
    } cases[] = {
        {InverseDctB, false, 8, 0.75},
        {InverseDctBHalf, false, 4, 0.75},
        {InverseDctBQuarter, false, 2, 0.75},
        {InverseDctBEighth, false, 1, 0.75},
        // The fast transform keeps 16-bit column results and rounds its products early.
        {InverseDctA, true, 8, 3.0},
        {InverseDctAHalf, true, 4, 1.0},
        {InverseDctAQuarter, true, 2, 1.0},
        {InverseDctAEighth, true, 1, 0.75},
    };
    std::mt19937 rng(99);
    for (const auto &c : cases) {
        double worst = 0;
        for (int n = 0; n < 3000; ++n) {
            std::array<double, 64> coefficients{};
            Block input{};
            for (int i = 0; i < 64; ++i) {
                // DC up to 1200, with AC limits shrinking as 400 / (1 + row + column).
                const int limit = i == 0 ? 1200 : 400 / (1 + (i >> 3) + (i & 7));
                const int value = std::uniform_int_distribution<int>(-limit, limit)(rng);
                // The ideal picture always uses the unscaled coefficient, whichever family is
                // tested.
                coefficients[i] = value;
                // Family A receives what DequantizeA leaves: AAN-scaled, one fractional bit.
                input[i] = static_cast<int16_t>(
                    c.familyA ? std::lround(value * aan(i >> 3) * aan(i & 7) * 2) : value);
            }
            Block output = input;
            c.transform(output.data());
            for (int r = 0; r < 8; ++r) {
                for (int k = 0; k < 8; ++k) {
                    // Inside the corner each sample is scored against the ideal average. Outside
                    // it, a reduced transform must leave the input untouched; for size 8 every
                    // sample is inside.
                    if (r < c.size && k < c.size) {
                        const double ideal = IdealAverage(coefficients, c.size, r, k);
                        worst = std::max(worst, std::abs(output[8 * r + k] - ideal));
                    } else {
                        ASSERT_EQ(output[8 * r + k], input[8 * r + k]) << r << "," << k;
                    }
                }
            }
        }
        // The worst deviation over all 3000 blocks must stay within the case's tolerance; a
        // failure reports the size and the family.
        EXPECT_LE(worst, c.tolerance) << "size " << c.size << (c.familyA ? " A" : " B");
    }
}

} // namespace
} // namespace rastrum
