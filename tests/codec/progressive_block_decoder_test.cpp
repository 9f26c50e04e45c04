// Progressive block decoding on hand-built bit streams: DC first and refining passes, AC first
// passes with zero runs and end-of-band runs that span blocks, and AC refinement with its
// correction bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "codec/entropy_stream_builder.h"
#include "entropy_decoder.h"

using namespace entropy_test;

namespace {

using Block = std::array<int16_t, 64>;

int Natural(int zigzag) {
    return rastrum::kZigZagToNatural[zigzag];
}

// An AC table of progressive symbols: end-of-band runs r/0, zero runs, and r/s for small s.
TestTable ProgressiveAcTable() {
    std::vector<uint8_t> symbols;
    for (int r = 0; r < 15; ++r) {
        symbols.push_back(static_cast<uint8_t>(r << 4)); // EOBr
    }
    symbols.push_back(0xF0);
    for (int r = 0; r < 16; ++r) {
        for (int s = 1; s <= 3; ++s) {
            symbols.push_back(static_cast<uint8_t>((r << 4) | s));
        }
    }
    // 64 symbols: 4 codes of 5 bits, then 60 of 7 bits.
    return MakeTable({0, 0, 0, 0, 4, 0, 60}, symbols, 1);
}

// One code of every length 1..16 (the all-ones 16-bit code stays free, so that some bits match
// no code): new coefficients with the sign bit at every position of an 8-bit look-up and past
// it, end-of-band runs, a zero run, and sizes beyond 1 that a refining scan reads as sign only.
TestTable EveryLengthAcTable() {
    return MakeTable({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                     {0x01, 0x00, 0x11, 0x21, 0xF0, 0x10, 0x02, 0x31, 0x51, 0x20, 0xA1, 0x03, 0xE1,
                      0x30, 0x42, 0xF1},
                     1);
}

ScanHeader Band(int ss, int se, int ah, int al) {
    ScanHeader scan{};
    scan.SpectralStart = ss;
    scan.SpectralEnd = se;
    scan.ApproxHigh = ah;
    scan.ApproxLow = al;
    return scan;
}

// The AC passes written with the stream-level operations only (DecodeSymbol, FillBits, GetBits),
// one coefficient at a time, as the rules state them.  The block decoders hold more bits and
// walk the band by masks; what they leave in the block, the end-of-band run, the result and the
// pending marker must be the same.
int32_t ReferenceAcPass(CodecStream &stream, const ScanHeader &scan, const HuffmanTable &ac,
                        int16_t *block) {
    auto stop = [](int32_t result) { return result == rastrum::kMarkerStop ? 0 : result; };
    auto bits = [&](int32_t n, uint32_t &value) {
        const int32_t result = stream.BitCount >= n ? 0 : rastrum::FillBits(stream, n);
        value = result == 0 ? rastrum::GetBits(stream, n) : 0;
        return result;
    };
    auto eobRun = [&](int32_t run, int32_t &length) {
        uint32_t extra = 0;
        const int32_t result = run > 0 ? bits(run, extra) : 0;
        length = (1 << run) + static_cast<int32_t>(extra);
        return result;
    };
    const int32_t end = std::min(scan.SpectralEnd, 63);
    const int32_t al = scan.ApproxLow;
    int32_t result = 0;
    int32_t symbol = 0;
    uint32_t bit = 0;
    if (scan.ApproxHigh == 0) {
        if (stream.EobRun > 0) {
            --stream.EobRun;
            return 0;
        }
        for (int32_t k = scan.SpectralStart; k <= end; ++k) {
            if ((result = rastrum::DecodeSymbol(stream, ac, symbol)) != 0) {
                return stop(result);
            }
            const int32_t run = symbol >> 4;
            const int32_t size = symbol & 15;
            if (size != 0) {
                k += run;
                uint32_t value = 0;
                if ((result = bits(size, value)) != 0) {
                    return stop(result);
                }
                int32_t v = static_cast<int32_t>(value);
                v = v < (1 << (size - 1)) ? v - ((1 << size) - 1) : v;
                block[Natural(k)] = static_cast<int16_t>(static_cast<uint32_t>(v) << al);
            } else if (run == 15) {
                k += 15;
            } else {
                int32_t length = 0;
                if ((result = eobRun(run, length)) != 0) {
                    return stop(result);
                }
                stream.EobRun = length - 1;
                break;
            }
        }
        return 0;
    }
    const int32_t plusOne = 1 << al;
    const int32_t minusOne = -plusOne;
    auto correct = [&](int16_t &coefficient) {
        const int32_t r = bits(1, bit);
        if (r == 0 && bit != 0 && (coefficient & plusOne) == 0) {
            coefficient =
                static_cast<int16_t>(coefficient + (coefficient >= 0 ? plusOne : minusOne));
        }
        return r;
    };
    int32_t k = scan.SpectralStart;
    if (stream.EobRun == 0) {
        for (; k <= end; ++k) {
            if ((result = rastrum::DecodeSymbol(stream, ac, symbol)) != 0) {
                return stop(result);
            }
            int32_t run = symbol >> 4;
            const int32_t size = symbol & 15;
            int32_t value = 0;
            if (size != 0) {
                if ((result = bits(1, bit)) != 0) {
                    return stop(result);
                }
                value = bit != 0 ? plusOne : minusOne;
            } else if (run != 15) {
                if ((result = eobRun(run, stream.EobRun)) != 0) {
                    return stop(result);
                }
                break;
            }
            do {
                int16_t &coefficient = block[Natural(k)];
                if (coefficient != 0) {
                    if ((result = correct(coefficient)) != 0) {
                        return stop(result);
                    }
                } else if (--run < 0) {
                    break;
                }
                ++k;
            } while (k <= end);
            if (value != 0) {
                block[Natural(k)] = static_cast<int16_t>(value);
            }
        }
    }
    if (stream.EobRun > 0) {
        for (; k <= end; ++k) {
            if (block[Natural(k)] != 0 && (result = correct(block[Natural(k)])) != 0) {
                return stop(result);
            }
        }
        --stream.EobRun;
    }
    return 0;
}

} // namespace

TEST(ProgressiveBlocks, DcFirstShiftsThePredictionAndRefineAddsItsBit) {
    const TestTable dc = LuminanceDc();
    BitWriter writer;
    writer.Coefficient(dc, 0, -3); // first pass, Al 2: predictor 10 - 3 = 7, stored 28
    writer.Coefficient(dc, 0, 5);  // next block: 12, stored 48
    writer.PutString("1"
                     "0"); // refinement bits at Al 1 for both blocks
    writer.Pad();
    CodecStream stream = MemoryStream(writer.Bytes());
    const ScanHeader first = Band(0, 0, 0, 2);
    const ScanHeader refine = Band(0, 0, 2, 1);
    int32_t predictor = 10;
    Block a{};
    Block b{};
    ASSERT_EQ(rastrum::DecodeDcFirst(stream, first, dc.Decode, &predictor, a.data()), 0);
    EXPECT_EQ(a[0], 28);
    ASSERT_EQ(rastrum::DecodeDcFirst(stream, first, dc.Decode, &predictor, b.data()), 0);
    EXPECT_EQ(b[0], 48);
    EXPECT_EQ(predictor, 12);
    ASSERT_EQ(rastrum::DecodeDcRefine(stream, refine, a.data()), 0);
    ASSERT_EQ(rastrum::DecodeDcRefine(stream, refine, b.data()), 0);
    EXPECT_EQ(a[0], 30);
    EXPECT_EQ(b[0], 48);
}

TEST(ProgressiveBlocks, AcFirstPassEndOfBandRunLeavesLaterBandsUntouched) {
    const TestTable ac = ProgressiveAcTable();
    BitWriter writer;
    // Block 0: 3 at k 1, a zero run over k 2..17, -1 at k 19, then EOB2 with bits 01: a run of
    // 5 blocks.
    writer.Coefficient(ac, 0, 3);
    writer.Symbol(ac, 0xF0);
    writer.Coefficient(ac, 1, -1);
    writer.Symbol(ac, 0x20);
    writer.PutString("01");
    // Block 5: 2 at k 3, then EOB (a run of one block).
    writer.Coefficient(ac, 2, 2);
    writer.Symbol(ac, 0x00);
    writer.Pad();
    CodecStream stream = MemoryStream(writer.Bytes());
    const ScanHeader scan = Band(1, 63, 0, 1);
    std::vector<Block> blocks(6);
    for (Block &block : blocks) {
        block.fill(0);
        block[0] = 55; // the DC of an earlier scan
    }
    const int32_t expectedRun[] = {4, 3, 2, 1, 0, 0};
    for (size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_EQ(rastrum::DecodeAcFirst(stream, scan, ac.Decode, blocks[i].data()), 0);
        EXPECT_EQ(stream.EobRun, expectedRun[i]) << i;
    }
    Block expected{};
    expected[0] = 55;
    expected[Natural(1)] = 6;
    expected[Natural(19)] = -2;
    EXPECT_EQ(blocks[0], expected);
    Block untouched{};
    untouched[0] = 55;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(blocks[i], untouched) << i;
    }
    Block last = untouched;
    last[Natural(3)] = 4;
    EXPECT_EQ(blocks[5], last);
}

TEST(ProgressiveBlocks, AcRefinementCorrectsNonZeroCoefficientsAndPlacesNewOnes) {
    const TestTable ac = ProgressiveAcTable();
    BitWriter writer;
    // Block 0: new +1 after one zero (run 1), passing k 1 (bit 1) and k 3 (bit 0); then EOB,
    // and the rest of the band corrects k 10 (bit 1).
    writer.Symbol(ac, 0x11);
    writer.PutString("1"
                     "1"
                     "0");
    writer.Symbol(ac, 0x00);
    writer.PutString("1");
    // Blocks 1 and 2: EOB1 with bit 0, a run of two blocks: only the correction bits of their
    // non-zero coefficients (k 1, k 3, k 10) follow.
    writer.Symbol(ac, 0x10);
    writer.PutString("0");
    writer.PutString("1"
                     "1"
                     "0");
    writer.PutString("0"
                     "1"
                     "1");
    writer.Pad();
    CodecStream stream = MemoryStream(writer.Bytes());
    const ScanHeader scan = Band(1, 63, 1, 0);
    Block start{};
    start[Natural(1)] = 4;
    start[Natural(3)] = -2;
    start[Natural(10)] = 6;
    std::vector<Block> blocks(3, start);

    ASSERT_EQ(rastrum::DecodeAcRefine(stream, scan, ac.Decode, blocks[0].data()), 0);
    Block expected = start;
    expected[Natural(1)] = 5;
    expected[Natural(4)] = 1;
    expected[Natural(10)] = 7;
    EXPECT_EQ(blocks[0], expected);
    EXPECT_EQ(stream.EobRun, 0);

    ASSERT_EQ(rastrum::DecodeAcRefine(stream, scan, ac.Decode, blocks[1].data()), 0);
    EXPECT_EQ(stream.EobRun, 1);
    ASSERT_EQ(rastrum::DecodeAcRefine(stream, scan, ac.Decode, blocks[2].data()), 0);
    EXPECT_EQ(stream.EobRun, 0);
    expected = start;
    expected[Natural(1)] = 5;
    expected[Natural(3)] = -3;
    EXPECT_EQ(blocks[1], expected);
    expected = start;
    expected[Natural(3)] = -3;
    expected[Natural(10)] = 7;
    EXPECT_EQ(blocks[2], expected);
}

TEST(ProgressiveBlocks, BandsEndWhereTheScanSaysAndAtCoefficient63) {
    const TestTable ac = ProgressiveAcTable();
    BitWriter writer;
    writer.Coefficient(ac, 0, 1); // k 6
    writer.Coefficient(ac, 3, 2); // k 10: the band 6..10 is complete without EOB
    writer.Coefficient(ac, 0, 3); // next block, band end past 63 held to 63: k 6
    writer.Symbol(ac, 0x00);
    writer.Pad();
    CodecStream stream = MemoryStream(writer.Bytes());
    Block a{};
    Block b{};
    ASSERT_EQ(rastrum::DecodeAcFirst(stream, Band(6, 10, 0, 0), ac.Decode, a.data()), 0);
    Block expected{};
    expected[Natural(6)] = 1;
    expected[Natural(10)] = 2;
    EXPECT_EQ(a, expected);
    ASSERT_EQ(rastrum::DecodeAcFirst(stream, Band(6, 200, 0, 0), ac.Decode, b.data()), 0);
    expected = {};
    expected[Natural(6)] = 3;
    EXPECT_EQ(b, expected);
    EXPECT_EQ(stream.EobRun, 0);
}

// Random bytes (with stuffed zeros and markers now and then) decoded as first and refining AC
// passes over blocks that already hold coefficients of every magnitude: the block decoders and
// the one-coefficient-at-a-time reference leave the same blocks, runs, results and markers.
TEST(ProgressiveBlocks, AcPassesAgreeWithTheReferenceOnRandomData) {
    const struct {
        const char *Name;
        TestTable Table;
    } tables[] = {{"short codes", ProgressiveAcTable()}, {"every length", EveryLengthAcTable()}};
    std::mt19937 random(5);
    const struct {
        const char *Name;
        int32_t Ss, Se, Ah, Al;
    } bands[] = {{"first 1..63", 1, 63, 0, 1},
                 {"first 6..20", 6, 20, 0, 0},
                 {"refine 1..63", 1, 63, 1, 0},
                 {"refine 1..5 Al 3", 1, 5, 4, 3},
                 {"refine 40..63", 40, 63, 1, 0},
                 {"refine 1..63 Al 13", 1, 63, 14, 13},
                 {"refine, end before start", 10, 5, 1, 0},
                 {"refine 1..200", 1, 200, 2, 1}};
    for (int trial = 0; trial < 240; ++trial) {
        const auto &band = bands[trial % std::size(bands)];
        const auto &table = tables[trial / 120];
        const TestTable &ac = table.Table;
        const ScanHeader scan = Band(band.Ss, band.Se, band.Ah, band.Al);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 1500; ++i) {
            const uint32_t r = static_cast<uint32_t>(random());
            bytes.push_back(static_cast<uint8_t>(r % 7 == 0 ? 0 : r >> 8));
            if (bytes.back() == 0xFF) {
                bytes.push_back((r >> 20) % 16 == 0 ? uint8_t{0xD1} : uint8_t{0});
            }
        }
        // Dense or sparse blocks, with extreme values among the non-zero coefficients.
        const int density = 1 + trial % 5;
        std::vector<Block> start(60);
        for (Block &block : start) {
            for (int16_t &c : block) {
                const uint32_t r = static_cast<uint32_t>(random());
                c = r % static_cast<uint32_t>(density) != 0 ? int16_t{0}
                    : r % 9 == 0                            ? int16_t(r % 2 ? 32767 : -32768)
                                 : static_cast<int16_t>(int32_t(r >> 16) % 41 - 20);
            }
        }
        CodecStream fast = MemoryStream(bytes);
        CodecStream reference = MemoryStream(bytes);
        for (size_t b = 0; b < start.size(); ++b) {
            Block fastBlock = start[b];
            Block referenceBlock = start[b];
            const int32_t fastResult =
                band.Ah == 0 ? rastrum::DecodeAcFirst(fast, scan, ac.Decode, fastBlock.data())
                             : rastrum::DecodeAcRefine(fast, scan, ac.Decode, fastBlock.data());
            const int32_t referenceResult =
                ReferenceAcPass(reference, scan, ac.Decode, referenceBlock.data());
            const std::string where = std::string(table.Name) + ", " + band.Name + ", trial " +
                                      std::to_string(trial) + ", block " + std::to_string(b);
            ASSERT_EQ(fastResult, referenceResult) << where;
            ASSERT_EQ(fastBlock, referenceBlock) << where;
            ASSERT_EQ(fast.EobRun, reference.EobRun) << where;
            if (fastResult != 0) {
                break;
            }
        }
        EXPECT_EQ(fast.PendingMarker, reference.PendingMarker)
            << table.Name << ", " << band.Name << ", trial " << trial;
    }
}
