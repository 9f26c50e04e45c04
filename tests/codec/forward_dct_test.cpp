// The transform stage of the encoder: quality scaling, both table preparations, both forward
// DCTs and the quantiser, checked on the worked examples and bit for bit against a plain
// transcription of the formulas on every kind of 16-bit input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "entropy_decoder.h"
#include "forward_dct.h"
#include "processor_class.h"

namespace rastrum::encoder {
namespace {

using Block = std::array<int16_t, 64>;

// ---- Plain transcription: 64-bit arithmetic truncated to 32 bits wherever a value is kept.

int32_t Wrap(int64_t value) {
    // Keeps only the low 32 bits of the value as a two's-complement int32, the way a 32-bit
    // register overflows; 2^31 comes back as -2^31 and 2^32 as 0. Every intermediate of the
    // reference passes goes through this, so overflow matches the routines under test exactly.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
// Wraps before shifting, so a rounding offset added in 64 bits overflows as it would in 32. The
// shift on a negative int32 is arithmetic and rounds toward minus infinity (-3 >> 1 is -2).
int32_t Shr(int64_t value, int shift) {
    return Wrap(value) >> shift;
}
// Keeps the low 16 bits, as storing into an int16_t coefficient would: 32768 becomes -32768 and
// 65536 becomes 0.
int16_t Low16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

// One pass of method B over x[0..7]; `rows` selects the row pass's scaling.
std::array<int32_t, 8> ReferencePassB(const std::array<int32_t, 8> &x, bool rows) {
    // First stage of the butterfly: sums and differences of mirrored samples, then sums and
    // differences of those sums. Each is wrapped separately so an overflow at any stage is
    // reproduced.
    const int32_t s07 = Wrap(int64_t{x[0]} + x[7]), s16 = Wrap(int64_t{x[1]} + x[6]);
    const int32_t s25 = Wrap(int64_t{x[2]} + x[5]), s34 = Wrap(int64_t{x[3]} + x[4]);
    const int32_t d07 = Wrap(int64_t{x[0]} - x[7]), d16 = Wrap(int64_t{x[1]} - x[6]);
    const int32_t d25 = Wrap(int64_t{x[2]} - x[5]), d34 = Wrap(int64_t{x[3]} - x[4]);
    const int32_t t0 = Wrap(int64_t{s07} + s34), t3 = Wrap(int64_t{s07} - s34);
    const int32_t t1 = Wrap(int64_t{s16} + s25), t2 = Wrap(int64_t{s16} - s25);
    // The row pass leaves its results scaled up by 8 (its DC term is 8 (t0 + t1)) and descales its
    // products by 12 bits. The column pass removes that scale with a 21-bit descale, and with a
    // 6-bit one for the DC pair. For a constant block v the row pass gives 64 v, and the column
    // pass gives (8 * 64 v + 32) >> 6 = 8 v.
    const int64_t round = rows ? 2048 : 1048576;
    const int shift = rows ? 12 : 21;
    std::array<int32_t, 8> y{};
    if (rows) {
        y[0] = Wrap(8 * (int64_t{t0} + t1));
        y[4] = Wrap(8 * (int64_t{t0} - t1));
    } else {
        y[0] = Shr(int64_t{t0} + t1 + 32, 6);
        y[4] = Shr(int64_t{t0} - t1 + 32, 6);
    }
    // Each product is wrapped to 32 bits before the rounding constant is added, so the rounding
    // sees the same overflowed value as 32-bit code.
    y[2] = Shr(Wrap(42813LL * t3 + 17734LL * t2) + round, shift);
    y[6] = Shr(Wrap(17734LL * t3 - 42813LL * t2) + round, shift);
    // The outer differences d07 and d34 get a fixed 12-bit descale in both passes, and the inner
    // pair is scaled by 8, before the four rotations below.
    const int32_t e = Shr(Wrap(46341LL * d07) + 2048, 12);
    const int32_t f = Shr(Wrap(46341LL * d34) + 2048, 12);
    const int32_t g = Wrap(8 * (int64_t{d16} + d25));
    const int32_t h = Wrap(8 * (int64_t{d16} - d25));
    const int32_t w = Wrap(int64_t{e} + g), t = Wrap(int64_t{e} - g);
    const int32_t b = Wrap(int64_t{f} + h), u = Wrap(int64_t{f} - h);
    // The four odd outputs combine w, b, t and u the same way in both passes and differ only in
    // the descale chosen above.
    y[1] = Shr(Wrap(4017LL * w + 799LL * b) + round, shift);
    y[7] = Shr(Wrap(799LL * w - 4017LL * b) + round, shift);
    y[5] = Shr(Wrap(2276LL * t + 3406LL * u) + round, shift);
    y[3] = Shr(Wrap(3406LL * t - 2276LL * u) + round, shift);
    return y;
}

// Rows come first, and each result is cut to 16 bits in place, so the column pass reads truncated
// row values. Method B therefore wraps between passes, unlike method A below.
void ReferenceForwardDctB(Block &block) {
    for (int r = 0; r < 8; ++r) {
        std::array<int32_t, 8> x{};
        for (int k = 0; k < 8; ++k) {
            x[k] = block[8 * r + k];
        }
        const auto y = ReferencePassB(x, true);
        for (int k = 0; k < 8; ++k) {
            block[8 * r + k] = Low16(y[k]);
        }
    }
    for (int c = 0; c < 8; ++c) {
        std::array<int32_t, 8> x{};
        for (int k = 0; k < 8; ++k) {
            x[k] = block[8 * k + c];
        }
        const auto y = ReferencePassB(x, false);
        for (int k = 0; k < 8; ++k) {
            block[8 * k + c] = Low16(y[k]);
        }
    }
}

// Multiplies by c / 32768 with rounding: the product is wrapped to 32 bits, 16384 is added, then
// it is shifted by 15. For example M(100, 23170) = (2317000 + 16384) >> 15 = 71.
int32_t M(int64_t a, int64_t c) {
    return Shr(Wrap(a * c) + int64_t{16384}, 15);
}

// Same sum-and-difference stage as method B, but with no scaling and no descale: the even outputs
// are plain sums, and the odd ones go through M. A constant block v gives y[0] = 8 v in each pass
// and 0 in every other output.
std::array<int32_t, 8> ReferencePassA(const std::array<int32_t, 8> &x) {
    const int32_t s07 = Wrap(int64_t{x[0]} + x[7]), s16 = Wrap(int64_t{x[1]} + x[6]);
    const int32_t s25 = Wrap(int64_t{x[2]} + x[5]), s34 = Wrap(int64_t{x[3]} + x[4]);
    const int32_t d07 = Wrap(int64_t{x[0]} - x[7]), d16 = Wrap(int64_t{x[1]} - x[6]);
    const int32_t d25 = Wrap(int64_t{x[2]} - x[5]), d34 = Wrap(int64_t{x[3]} - x[4]);
    const int32_t t0 = Wrap(int64_t{s07} + s34), t3 = Wrap(int64_t{s07} - s34);
    const int32_t t1 = Wrap(int64_t{s16} + s25), t2 = Wrap(int64_t{s16} - s25);
    std::array<int32_t, 8> y{};
    y[0] = Wrap(int64_t{t0} + t1);
    y[4] = Wrap(int64_t{t0} - t1);
    const int32_t z1 = M(Wrap(int64_t{t2} + t3), 23170);
    y[2] = Wrap(int64_t{t3} + z1);
    y[6] = Wrap(int64_t{t3} - z1);
    const int32_t p10 = Wrap(int64_t{d34} + d25), p11 = Wrap(int64_t{d25} + d16);
    const int32_t p12 = Wrap(int64_t{d16} + d07);
    const int32_t z5 = M(Wrap(int64_t{p10} - p12), 12540);
    const int32_t z2 = Wrap(int64_t{M(p10, 17734)} + z5);
    const int32_t z4 = Wrap(int64_t{M(p12, 42813)} + z5);
    const int32_t z3 = M(p11, 23170);
    const int32_t z11 = Wrap(int64_t{d07} + z3), z13 = Wrap(int64_t{d07} - z3);
    y[5] = Wrap(int64_t{z13} + z2);
    y[3] = Wrap(int64_t{z13} - z2);
    y[1] = Wrap(int64_t{z11} + z4);
    y[7] = Wrap(int64_t{z11} - z4);
    return y;
}

// Unlike method B, the row results stay 32-bit in work and only the column results are cut to 16
// bits. A constant block v ends with DC 64 v, which for v = 128 is 8192 and fits.
void ReferenceForwardDctA(Block &block) {
    int32_t work[64];
    for (int r = 0; r < 8; ++r) {
        std::array<int32_t, 8> x{};
        for (int k = 0; k < 8; ++k) {
            x[k] = block[8 * r + k];
        }
        const auto y = ReferencePassA(x);
        for (int k = 0; k < 8; ++k) {
            work[8 * r + k] = y[k];
        }
    }
    for (int c = 0; c < 8; ++c) {
        std::array<int32_t, 8> x{};
        for (int k = 0; k < 8; ++k) {
            x[k] = work[8 * k + c];
        }
        const auto y = ReferencePassA(x);
        for (int k = 0; k < 8; ++k) {
            block[8 * k + c] = Low16(y[k]);
        }
    }
}

// The reciprocal is read as an unsigned 16-bit value, 0 to 65535. The product is formed in 64
// bits, rounded with 16384, shifted by 15 toward minus infinity, and only then cut to 16 bits.
// With coefficient -1024 and reciprocal 4096: (-4194304 + 16384) >> 15 = -127.5 rounded down,
// which gives -128.
void ReferenceQuantize(Block &block, const int16_t *table) {
    for (int i = 0; i < 64; ++i) {
        const int64_t r = static_cast<uint16_t>(table[i]);
        block[i] = Low16((int64_t{block[i]} * r + 16384) >> 15);
    }
}

// ---- Random blocks

enum class Kind { Samples, Extremes, Any, Flat };

// Names a kind in failure messages. The empty string after the switch is reached only for a value
// outside the enum.
const char *NameOf(Kind kind) {
    switch (kind) {
    case Kind::Samples:
        return "samples in -128..128";
    case Kind::Extremes:
        return "only -128 and 128";
    case Kind::Any:
        return "any 16-bit values";
    case Kind::Flat:
        return "flat rows and columns";
    }
    return "";
}

// The distributions are rebuilt on each call but draw from the caller's generator, so a test's
// blocks depend only on its seed and on the order of calls. Samples include both -128 and 128.
Block RandomBlock(std::mt19937 &rng, Kind kind) {
    Block block{};
    std::uniform_int_distribution<int> sample(-128, 128);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int i = 0; i < 64; ++i) {
        switch (kind) {
        case Kind::Samples:
            block[i] = static_cast<int16_t>(sample(rng));
            break;
        case Kind::Extremes:
            block[i] = static_cast<int16_t>(coin(rng) ? 128 : -128);
            break;
        case Kind::Any:
            block[i] = static_cast<int16_t>(any(rng));
            break;
        // Flat draws nothing from the generator, so every Flat block is the same: even rows are
        // -128 in columns 0 to 3 and 128 in columns 4 to 7, and odd rows are the reverse.
        case Kind::Flat:
            // Whole rows or columns at the limits drive the largest sums of both passes.
            block[i] = static_cast<int16_t>(((i / 8) % 2 == 0) != ((i % 8) < 4) ? 128 : -128);
            break;
        }
    }
    return block;
}

// Tests walk the kinds in this order from one generator, so reordering or adding kinds changes
// every block drawn after that point.
constexpr Kind kKinds[] = {Kind::Samples, Kind::Extremes, Kind::Any, Kind::Flat};

// ---- Quality scaling and preparation

constexpr uint8_t kLuminance[64] = {
    16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40, //
    26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51, //
    56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87, //
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};

// Qualities 0 and -5 give the same all-255 table as 1, and 50 reproduces the base table. At 75 the
// entries are halved with halves rounded up (11 gives 6, 99 gives 50). At 96 the last entry 99
// becomes 8 while the first eight come to 1, and 150 gives the same all-ones table as 100.
TEST(QualityScaling, ClampsTheQualityAndTheValues) {
    const struct {
        int32_t Quality;
        int32_t First8[8];
        int32_t Last;
    } cases[] = {
        {0, {255, 255, 255, 255, 255, 255, 255, 255}, 255},
        {-5, {255, 255, 255, 255, 255, 255, 255, 255}, 255},
        {1, {255, 255, 255, 255, 255, 255, 255, 255}, 255},
        {50, {16, 11, 12, 14, 12, 10, 16, 14}, 99},
        {75, {8, 6, 6, 7, 6, 5, 8, 7}, 50},
        {96, {1, 1, 1, 1, 1, 1, 1, 1}, 8},
        {100, {1, 1, 1, 1, 1, 1, 1, 1}, 1},
        {150, {1, 1, 1, 1, 1, 1, 1, 1}, 1},
    };
    // Each case checks only the first eight entries and the last one; the full table is checked
    // for quality 1 below.
    for (const auto &c : cases) {
        int16_t scaled[64];
        ScaleQuantTable(c.Quality, kLuminance, scaled);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(scaled[i], c.First8[i]) << "quality " << c.Quality << ", entry " << i;
        }
        EXPECT_EQ(scaled[63], c.Last) << "quality " << c.Quality;
    }
    // Quality 1 (scale 5000): every entry above 5 becomes 255; 50 leaves the table unchanged.
    int16_t scaled[64];
    ScaleQuantTable(1, kLuminance, scaled);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(scaled[i], 255) << i;
    }
}

// The scaled table is in zig-zag order and both prepared tables are in natural order, so input
// entry i is compared at kZigZagToNatural[i]. Method A rounds kAanFactors[i] / q to nearest by
// adding q / 2. Method B takes 32768 / q truncated, for example 4096 for the DC entry 8 at quality
// 75. Both are read as uint16_t because a reciprocal can exceed 32767.
TEST(EncoderQuantTables, ReciprocalsInNaturalOrder) {
    int16_t scaled[64];
    ScaleQuantTable(75, kLuminance, scaled);
    int16_t a[64];
    int16_t b[64];
    // Each preparation overwrites its table in place, so each gets its own copy of the scaled
    // entries.
    std::copy(scaled, scaled + 64, a);
    std::copy(scaled, scaled + 64, b);
    PrepareQuantTableA(a);
    PrepareQuantTableB(b);
    for (int i = 0; i < 64; ++i) {
        const int q = scaled[i];
        const int natural = kZigZagToNatural[i];
        EXPECT_EQ(static_cast<uint16_t>(a[natural]), (q / 2 + kAanFactors[i]) / q) << i;
        EXPECT_EQ(static_cast<uint16_t>(b[natural]), 32768 / q) << i;
    }
    // q = 1 gives 32768 for B; q = 255 gives 128.
    int16_t ones[64];
    // 32768 / 1 = 32768 does not fit in int16_t and is stored as -32768, hence the unsigned read.
    // For 255, 32768 / 255 = 128.5 truncates to 128.
    std::fill(ones, ones + 64, int16_t{1});
    PrepareQuantTableB(ones);
    EXPECT_EQ(static_cast<uint16_t>(ones[0]), 32768);
    int16_t largest[64];
    std::fill(largest, largest + 64, int16_t{255});
    PrepareQuantTableB(largest);
    EXPECT_EQ(largest[0], 128);
}

// The factors are close to 4096 / (s(u) s(v)) with s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16).
TEST(EncoderQuantTables, AanFactorsFollowTheScaleFactors) {
    // A zig-zag index i maps to the factor pair s(natural / 8) and s(natural % 8). The tolerance
    // is 0.2 % of the expected factor plus 1, so the DC factor (expected 4096) may be off by about
    // 9.
    const auto s = [](int k) {
        return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * std::numbers::pi / 16);
    };
    for (int i = 0; i < 64; ++i) {
        const int natural = kZigZagToNatural[i];
        const double expected = 4096.0 / (s(natural / 8) * s(natural % 8));
        EXPECT_NEAR(kAanFactors[i], expected, expected * 0.002 + 1) << "zig-zag position " << i;
    }
}

// Quality 100 with method A: the DQT carries 1 at the highest frequency, and the quantiser now
// divides that coefficient by 1 too (its reciprocal needs all 16 bits).
TEST(EncoderQuantTables, MethodAAtQualityHundredAgreesWithTheWrittenTable) {
    // With q = 1, method A's reciprocal is (0 + kAanFactors[63]) / 1, the factor itself. That
    // value, 53810, needs the full unsigned 16 bits.
    int16_t table[64];
    ScaleQuantTable(100, kLuminance, table);
    EXPECT_EQ(table[63], 1);
    PrepareQuantTableA(table);
    EXPECT_EQ(static_cast<uint16_t>(table[63]), 53810);
    // An AAN-scaled coefficient at (7, 7) quantised by that reciprocal gives F(7, 7) / 1.
    Block block{};
    // Through the quantiser: 100 x 53810 = 5381000; adding 16384 and shifting by 15 gives 164.7,
    // which rounds down to 164.
    block[63] = 100; // 8 s(7)^2 F(7, 7) for F(7, 7) = 164
    Quantize(block.data(), table);
    EXPECT_EQ(block[63], 164);
}

// ---- Transforms

TEST(ForwardDct, WorkedExamples) {
    // A black block (-128 everywhere) gives F(0, 0) = -1024 and nothing else with method B;
    // with the quality-75 luminance table (DC 8) that is -128 after quantisation.
    Block block;
    // In the row pass, each row of -128 gives 8 x (-1024) = -8192 at DC and 0 elsewhere. The
    // column pass gives (8 x (-8192) + 32) >> 6 = -1024. With reciprocal 32768 / 8 = 4096, the
    // quantiser then gives -128.
    block.fill(-128);
    ForwardDctB(block.data());
    EXPECT_EQ(block[0], -1024);
    for (int i = 1; i < 64; ++i) {
        EXPECT_EQ(block[i], 0) << i;
    }
    int16_t table[64];
    ScaleQuantTable(75, kLuminance, table);
    PrepareQuantTableB(table);
    Quantize(block.data(), table);
    EXPECT_EQ(block[0], -128);

    // A constant block v: DC 8 v (method B) and 64 v (method A), AC 0 in both.
    for (const int16_t v : {int16_t{-128}, int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{37},
                            int16_t{127}, int16_t{128}}) {
        Block b;
        Block a;
        b.fill(v);
        a.fill(v);
        ForwardDctB(b.data());
        ForwardDctA(a.data());
        EXPECT_EQ(b[0], 8 * v) << v;
        EXPECT_EQ(a[0], 64 * v) << v;
        for (int i = 1; i < 64; ++i) {
            ASSERT_EQ(b[i], 0) << "method B, value " << v << ", coefficient " << i;
            ASSERT_EQ(a[i], 0) << "method A, value " << v << ", coefficient " << i;
        }
    }
}

// Each routine with the forms this machine runs: the plain one, and the AVX2 one where the
// processor has AVX2.
template <typename Routine> struct Form {
    const char *Name;
    Routine Run;
};

// The plain form is always tested. The AVX2 form is added only when ProcessorRunsAvx2 reports
// support, so on other processors it is left out without a failure.
template <typename Routine> std::vector<Form<Routine>> FormsOf(Routine plain, Routine avx2) {
    std::vector<Form<Routine>> forms = {{"plain", plain}};
    if (ProcessorRunsAvx2()) {
        forms.push_back({"AVX2", avx2});
    }
    return forms;
}

// The generator is reseeded for each form, so the plain and AVX2 forms see the same 80000 blocks.
TEST(ForwardDct, MethodBMatchesTheFormulasBitForBit) {
    for (const auto &form : FormsOf(ForwardDctB, ForwardDctBAvx2)) {
        std::mt19937 rng(7);
        for (Kind kind : kKinds) {
            for (int trial = 0; trial < 20000; ++trial) {
                Block expected = RandomBlock(rng, kind);
                Block actual = expected;
                ReferenceForwardDctB(expected);
                form.Run(actual.data());
                ASSERT_EQ(actual, expected)
                    << NameOf(kind) << ", trial " << trial << ", " << form.Name;
            }
        }
    }
}

// Method A has only the plain form; its own seed gives it blocks different from method B's.
TEST(ForwardDct, MethodAMatchesTheFormulasBitForBit) {
    std::mt19937 rng(8);
    for (Kind kind : kKinds) {
        for (int trial = 0; trial < 20000; ++trial) {
            Block expected = RandomBlock(rng, kind);
            Block actual = expected;
            ReferenceForwardDctA(expected);
            ForwardDctA(actual.data());
            ASSERT_EQ(actual, expected) << NameOf(kind) << ", trial " << trial;
        }
    }
}

// Method B gives the true coefficients of T.81 A.3.3 to within rounding.
TEST(ForwardDct, MethodBIsTheDct) {
    // c(0) = 1 / sqrt(2). The double sum is the 2-D DCT with u the vertical and v the horizontal
    // frequency, matching block index 8 u + v. The tolerance of 1.5 allows for the fixed-point
    // rounding of both passes.
    std::mt19937 rng(9);
    const auto c = [](int k) { return k == 0 ? 1.0 / std::sqrt(2.0) : 1.0; };
    for (int trial = 0; trial < 200; ++trial) {
        Block block = RandomBlock(rng, Kind::Samples);
        const Block input = block;
        ForwardDctB(block.data());
        for (int u = 0; u < 8; ++u) {
            for (int v = 0; v < 8; ++v) {
                double sum = 0.0;
                for (int y = 0; y < 8; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        sum += input[8 * y + x] *
                               std::cos((2 * x + 1) * v * std::numbers::pi / 16) *
                               std::cos((2 * y + 1) * u * std::numbers::pi / 16);
                    }
                }
                const double expected = 0.25 * c(u) * c(v) * sum;
                ASSERT_NEAR(block[8 * u + v], expected, 1.5) << "u " << u << ", v " << v;
            }
        }
    }
}

// Reseeded per form. Reciprocals are drawn over the whole unsigned range and stored as their
// int16_t bit pattern, the way the quantiser reads them.
TEST(Quantize, MatchesTheFormulaForEveryCoefficientAndReciprocal) {
    for (const auto &form : FormsOf(Quantize, QuantizeAvx2)) {
        std::mt19937 rng(10);
        std::uniform_int_distribution<int> any(-32768, 32767);
        std::uniform_int_distribution<int> reciprocal(0, 65535);
        for (int trial = 0; trial < 20000; ++trial) {
            Block block;
            int16_t table[64];
            for (int i = 0; i < 64; ++i) {
                block[i] = static_cast<int16_t>(any(rng));
                table[i] = static_cast<int16_t>(static_cast<uint16_t>(reciprocal(rng)));
            }
            // The edges of both ranges.
            block[0] = -32768;
            block[1] = 32767;
            block[2] = -32768;
            block[3] = 32767;
            table[0] = static_cast<int16_t>(uint16_t{65535});
            table[1] = static_cast<int16_t>(uint16_t{65535});
            table[2] = static_cast<int16_t>(uint16_t{32768});
            table[3] = static_cast<int16_t>(uint16_t{32767});
            Block expected = block;
            ReferenceQuantize(expected, table);
            form.Run(block.data(), table);
            ASSERT_EQ(block, expected) << "trial " << trial << ", " << form.Name;
        }
        // q = 1 keeps the coefficient; halves round up.
        int16_t ones[64];
        // Reciprocal 32768 for q = 1: -517 x 32768 + 16384, shifted by 15, is -516.5 rounded down,
        // so -517 comes back unchanged.
        std::fill(ones, ones + 64, int16_t{1});
        PrepareQuantTableB(ones);
        Block block{};
        block[5] = -517;
        form.Run(block.data(), ones);
        EXPECT_EQ(block[5], -517) << form.Name;
    }
}

// The AVX2 forms that transform and quantise in one pass, one block or two at once, against
// the formulas: every kind of input in either block of a pair (samples outside -128..128 send
// a block down the scalar path), each block with its own reciprocals of any value.
TEST(ForwardDct, FusedFormsEqualTheTransformThenTheQuantiser) {
    // The fused routines are AVX2 only, so the test is skipped on other processors rather than
    // failed.
    if (!ProcessorRunsAvx2()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> reciprocal(0, 65535);
    // Each block gets its own random reciprocals, so a pair routine that applied one block's table
    // to the other would show a mismatch.
    const auto randomTable = [&](std::array<int16_t, 64> &table) {
        for (int16_t &r : table) {
            r = static_cast<int16_t>(static_cast<uint16_t>(reciprocal(rng)));
        }
    };
    // Takes the block by value, so the expected results are computed without touching first and
    // second.
    const auto expectedOf = [](Block block, const std::array<int16_t, 64> &table) {
        ReferenceForwardDctB(block);
        ReferenceQuantize(block, table.data());
        return block;
    };
    // 16 pairs of kinds with 2000 trials each, 32000 pairs in all.
    for (Kind firstKind : kKinds) {
        for (Kind secondKind : kKinds) {
            for (int trial = 0; trial < 2000; ++trial) {
                Block first = RandomBlock(rng, firstKind);
                Block second = RandomBlock(rng, secondKind);
                std::array<int16_t, 64> firstTable;
                std::array<int16_t, 64> secondTable;
                randomTable(firstTable);
                randomTable(secondTable);
                const Block firstExpected = expectedOf(first, firstTable);
                const Block secondExpected = expectedOf(second, secondTable);
                const std::string name = std::string(NameOf(firstKind)) + " with " +
                                         NameOf(secondKind) + ", trial " + std::to_string(trial);

                // The single-block routine works on a copy, so first still holds the untransformed
                // input for the pair call.
                Block single = first;
                ForwardDctQuantizeBAvx2(single.data(), firstTable.data());
                ASSERT_EQ(single, firstExpected) << "one block, " << name;

                ForwardDctQuantizeBPairAvx2(first.data(), firstTable.data(), second.data(),
                                            secondTable.data());
                ASSERT_EQ(first, firstExpected) << "first of a pair, " << name;
                ASSERT_EQ(second, secondExpected) << "second of a pair, " << name;
            }
        }
    }
}

} // namespace
} // namespace rastrum::encoder
