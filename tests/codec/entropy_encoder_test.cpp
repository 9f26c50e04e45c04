// The entropy encoder: the bit writer with its stuffing and padding, encode tables, the block
// coder on the worked examples and against a plain transcription of its rules, and the optimal
// tables of progressive scans.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dispatch_table.h"
#include "entropy_decoder.h"
#include "huffman_encoder.h"
#include "output_stream.h"
#include "processor_class.h"
#include "progressive.h"
#include "support/standard_huffman_tables.h"

namespace rastrum::encoder {
namespace {

// Tables K.3 and K.5 (DC and AC luminance).
const uint8_t *const kDcCounts = fixtures::kLuminanceDcCounts.data();
// Each pointer refers to a fixture's array; they are passed to both the table builder and the
// plain transcription.
const uint8_t *const kDcValues = fixtures::kLuminanceDcSymbols.data();
const uint8_t *const kAcCounts = fixtures::kLuminanceAcCounts.data();
const uint8_t *const kAcValues = fixtures::kLuminanceAcSymbols.data();

// The code of a symbol, right-aligned, and its length (0 when the symbol has no code), from the
// encode table's pre-shifted form.
uint32_t CodeOf(const HuffmanTable &table, int32_t symbol) {
    // The table stores each code shifted left by the symbol's low four bits, the size of the value
    // bits that follow it. For AC symbol 0x41, code 111011 is stored as 1110110, and shifting
    // right by 1 recovers it.
    return table.EncodeCodes[symbol] >> (symbol & 15);
}
int32_t CodeLengthOf(const HuffmanTable &table, int32_t symbol) {
    const int32_t length = table.EncodeLengths[symbol];
    // The stored length includes that same shift: 0x41 stores 7, and 7 - 1 gives 6. A stored 0
    // marks a symbol with no code and is returned unchanged.
    return length == 0 ? 0 : length - (symbol & 15);
}

// A record whose output stream runs over a memory buffer.
class Stream {
  public:
    // buffer_ is declared before record_, so it is filled before the constructor body points the
    // record at it and opens output.
    explicit Stream(size_t size = 4096) : buffer_(size, 0) {
        std::memset(&record_, 0, sizeof record_);
        EXPECT_EQ(CodecInit(&record_), 0);
        State().JpegBuffer = buffer_.data();
        State().JpegBufferSize = static_cast<int32_t>(buffer_.size());
        OpenOutput(State());
    }
    ~Stream() { CodecFree(&record_); }
    // Copying is refused because the record points into this object's own buffer and is freed in
    // the destructor.
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    CodecState &State() { return record_.CodecState; }
    // Completes the pending bits and returns every byte written.
    std::vector<uint8_t> Finish() {
        EXPECT_EQ(PutBytes(State(), nullptr, 0), 0);
        // Only the first StreamByteCount bytes are returned; the rest of the buffer is unused.
        return std::vector<uint8_t>(buffer_.begin(),
                                    buffer_.begin() + State().Stream.StreamByteCount);
    }

  private:
    std::vector<uint8_t> buffer_;
    CodecProperties record_;
};

// ---- Plain transcription: codes of Figure C.2, bits one by one, bytes with stuffing.

struct PlainTable {
    // Arrays indexed by symbol; a Length of 0 means the symbol has no code.
    uint32_t Code[256] = {};
    int Length[256] = {};
};

// Canonical codes: within each length, symbols take consecutive codes in table order, and the code
// doubles before the next length. For K.3 (one code of 2 bits, five of 3, then one each of 4 to
// 9), symbol 0 gets 00, the count moves to 010, symbols 1 to 5 take 010 to 110, and 111 doubles to
// 1110 for symbol 6.
PlainTable PlainTableOf(const uint8_t *counts, const uint8_t *values) {
    PlainTable table;
    uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length - 1]; ++i) {
            table.Code[values[k]] = code++;
            // k moves on only here, after Code and Length have both been set for the same symbol.
            table.Length[values[k++]] = length;
        }
        code <<= 1;
    }
    return table;
}

class PlainWriter {
  public:
    // Bits go out most significant first, one element per bit.
    void Put(uint64_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            bits_.push_back(static_cast<int>((code >> i) & 1u));
        }
    }
    // A last partial byte is completed with 0-bits, as the writer under test does.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < bits_.size(); i += 8) {
            uint8_t byte = 0;
            for (size_t j = 0; j < 8; ++j) {
                byte = static_cast<uint8_t>(byte << 1 | (i + j < bits_.size() ? bits_[i + j] : 0));
            }
            bytes.push_back(byte);
            // Each FF data byte is followed by a stuffed 00, including a padded last byte that
            // comes out as FF.
            if (byte == 0xFF) {
                bytes.push_back(0);
            }
        }
        return bytes;
    }

  private:
    std::vector<int> bits_;
};

// The bit count of a magnitude: 0 gives 0, 5 (101) gives 3, 1023 gives 10, 2047 gives 11 and 32768
// gives 16.
int Ssss(int magnitude) {
    return magnitude == 0 ? 0 : 1 + Ssss(magnitude >> 1);
}

void PlainEncodeBlock(PlainWriter &out, const PlainTable &dc, const PlainTable &ac, int &predictor,
                      const int16_t *block) {
    const int diff = block[0] - predictor;
    // The predictor becomes this block's DC, so the next block codes its difference from it.
    predictor = block[0];
    const int s = Ssss(std::abs(diff));
    out.Put(dc.Code[s], dc.Length[s]);
    // Negative values are sent as value minus 1, in s low bits: -3 becomes -4, whose two low bits
    // are 00; -1 becomes -2, whose one low bit is 0.
    out.Put(static_cast<uint32_t>(diff < 0 ? diff - 1 : diff) & ((1u << s) - 1u), s);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        // Coefficients are visited in zigzag order, mapped to their natural position in the block.
        const int v = block[kZigZagToNatural[k]];
        if (v == 0) {
            ++run;
            continue;
        }
        // Each full 16 zeros before a non-zero value costs one ZRL (0xF0): a run of 20 gives one
        // ZRL, then symbol 0x41 for the remaining 4 and size 1.
        while (run > 15) {
            out.Put(ac.Code[0xF0], ac.Length[0xF0]);
            run -= 16;
        }
        const int size = Ssss(std::abs(v));
        const int symbol = run * 16 + size;
        out.Put(ac.Code[symbol], ac.Length[symbol]);
        out.Put(static_cast<uint32_t>(v < 0 ? v - 1 : v) & ((1u << size) - 1u), size);
        run = 0;
    }
    // EOB is written only when trailing zeros remain; a block whose position 63 is non-zero ends
    // without one.
    if (run > 0) {
        out.Put(ac.Code[0], ac.Length[0]);
    }
}

// Holds K.3 and K.5 in both forms, the encoder's tables and the plain ones, built from the same
// counts and values.
struct Tables {
    HuffmanTable Dc{};
    HuffmanTable Ac{};
    PlainTable PlainDc;
    PlainTable PlainAc;
    Tables() {
        EXPECT_EQ(BuildEncodeTable(kDcCounts, kDcValues, Dc), 0);
        EXPECT_EQ(BuildEncodeTable(kAcCounts, kAcValues, Ac), 0);
        PlainDc = PlainTableOf(kDcCounts, kDcValues);
        PlainAc = PlainTableOf(kAcCounts, kAcValues);
    }
};

// The block coder of every processor class this machine runs: the plain routine, and the AVX2
// one where the processor has AVX2.
struct Coder {
    const char *Name;
    BlockEncoder Routine;
};

// The plain routine always comes first; the AVX2 routine is added only when the processor reports
// AVX2.
std::vector<Coder> BlockCoders() {
    std::vector<Coder> coders = {{"plain", EncodeBlock}};
    if (ProcessorRunsAvx2()) {
        coders.push_back({"AVX2", EncodeBlockAvx2});
    }
    return coders;
}

// All blocks share one stream and one DC predictor that starts at 0. On the first failing block,
// result keeps its code and an empty vector is returned.
std::vector<uint8_t> CodeBlocks(const Tables &tables,
                                const std::vector<std::array<int16_t, 64>> &blocks,
                                CodecError &result, BlockEncoder coder = EncodeBlock) {
    Stream stream;
    int32_t predictor = 0;
    result = 0;
    for (const auto &block : blocks) {
        result = coder(stream.State().Stream, block.data(), &predictor, tables.Dc, tables.Ac);
        if (result != 0) {
            return {};
        }
    }
    return stream.Finish();
}

std::vector<uint8_t> PlainCodeBlocks(const Tables &tables,
                                     const std::vector<std::array<int16_t, 64>> &blocks) {
    // The plain counterpart of CodeBlocks: the same predictor start, the same block order, but no
    // failure path.
    PlainWriter writer;
    int predictor = 0;
    for (const auto &block : blocks) {
        PlainEncodeBlock(writer, tables.PlainDc, tables.PlainAc, predictor, block.data());
    }
    return writer.Bytes();
}

// ---- Bit writer

TEST(BitWriter, PaddingAndStuffing) {
    {
        // Three pending bits 101 are completed with 0-bits: A0.
        Stream stream;
        // The stream's bit state is loaded into a local writer and saved back before Finish, so
        // the pending bits are in the stream when Finish completes them.
        BitWriter writer = LoadBitWriter(stream.State().Stream);
        ASSERT_EQ(PutBits(writer, 0b101, 3), 0);
        SaveBitWriter(writer);
        // The three bits 101, padded with five 0-bits, give 10100000, which is A0.
        EXPECT_EQ(stream.Finish(), std::vector<uint8_t>({0xA0}));
    }
    {
        // A code that completes the byte FF: FF 00 follows; words of every alignment.
        for (int before = 0; before < 64; ++before) {
            Stream stream;
            BitWriter writer = LoadBitWriter(stream.State().Stream);
            ASSERT_EQ(PutBits(writer, 0, before % 32), 0);
            ASSERT_EQ(PutBits(writer, 0, before - before % 32), 0);
            ASSERT_EQ(PutBits(writer, 0xFF, 8), 0);
            ASSERT_EQ(PutBits(writer, 0x7F, 7), 0);
            SaveBitWriter(writer);
            PlainWriter plain;
            plain.Put(0, before);
            plain.Put(0xFF, 8);
            plain.Put(0x7F, 7);
            EXPECT_EQ(stream.Finish(), plain.Bytes()) << before << " bits before";
        }
    }
}

TEST(BitWriter, RandomPutsGiveThePlainBytes) {
    // A fixed seed keeps each trial reproducible.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> length(0, 32);
    std::uniform_int_distribution<uint32_t> any;
    for (int trial = 0; trial < 200; ++trial) {
        Stream stream(1 << 16);
        BitWriter writer = LoadBitWriter(stream.State().Stream);
        PlainWriter plain;
        for (int i = 0; i < 500; ++i) {
            const int n = length(rng);
            // Runs of ones make 0xFF bytes often.
            const uint32_t bits =
                (i % 3 == 0 ? 0xFFFFFFFFu : any(rng)) & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1u);
            ASSERT_EQ(PutBits(writer, bits, n), 0);
            plain.Put(bits, n);
        }
        SaveBitWriter(writer);
        ASSERT_EQ(stream.Finish(), plain.Bytes()) << "trial " << trial;
    }
}

// ---- Encode tables

TEST(EncodeTable, CanonicalCodesAndRefusals) {
    HuffmanTable table{};
    ASSERT_EQ(BuildEncodeTable(kDcCounts, kDcValues, table), 0);
    // K.3: category 0 is 00, 1 is 010, 5 is 110, 6 is 1110, 11 is 111111110.
    const struct {
        int Symbol;
        uint32_t Code;
        int Length;
    } codes[] = {{0, 0b00, 2}, {1, 0b010, 3}, {5, 0b110, 3}, {6, 0b1110, 4}, {11, 0x1FE, 9}};
    for (const auto &c : codes) {
        EXPECT_EQ(CodeOf(table, c.Symbol), c.Code) << "symbol " << c.Symbol;
        EXPECT_EQ(CodeLengthOf(table, c.Symbol), c.Length) << "symbol " << c.Symbol;
    }
    // K.3 holds categories 0 to 11 only, so symbol 12 has no code.
    EXPECT_EQ(CodeLengthOf(table, 12), 0);

    uint8_t counts[16] = {};
    uint8_t values[300] = {};
    // 255 codes of 16 bits plus 4 of 15 bits make 259 codes, more than the 256 symbols a table can
    // hold.
    counts[15] = 255;
    counts[14] = 4; // 259 codes
    EXPECT_EQ(BuildEncodeTable(counts, values, table), CODEC_BAD_HUFFMAN_TABLE);
    // Three 1-bit codes are more than the two that exist, so the lengths are overfull.
    const uint8_t overfull[16] = {3};
    EXPECT_EQ(BuildEncodeTable(overfull, values, table), CODEC_BAD_HUFFMAN_TABLE);
    // Two 1-bit codes use both code points; this table is accepted.
    const uint8_t full[16] = {2};
    EXPECT_EQ(BuildEncodeTable(full, kDcValues, table), 0);
}

// ---- Block coder

std::array<int16_t, 64> Zigzag(std::initializer_list<std::pair<int, int>> values) {
    // Positions are given in zigzag order and stored at their natural index, so the cases can be
    // read in coding order.
    std::array<int16_t, 64> block{};
    for (const auto &[position, value] : values) {
        block[kZigZagToNatural[position]] = static_cast<int16_t>(value);
    }
    return block;
}

TEST(BlockEncoder, WorkedExamples) {
    const Tables tables;
    for (const Coder &coder : BlockCoders()) {
        // The result is overwritten by each call; these fixed examples do not check it.
        CodecError result = 0;
        // A block of zeros with predictor 0: DC category 0 (00) and EOB (1010): 0x28 after
        // padding.
        EXPECT_EQ(CodeBlocks(tables, {Zigzag({})}, result, coder.Routine),
                  std::vector<uint8_t>({0x28}))
            << coder.Name;
        // DC difference 1 then -1: category 1 (010) with value bit 1, then 0 (0101 1010, 0100).
        EXPECT_EQ(CodeBlocks(tables, {Zigzag({{0, 1}})}, result, coder.Routine),
                  std::vector<uint8_t>({0x5A}))
            << coder.Name;
        EXPECT_EQ(CodeBlocks(tables, {Zigzag({{0, -1}})}, result, coder.Routine),
                  std::vector<uint8_t>({0x4A}))
            << coder.Name;

        const struct {
            const char *Name;
            std::array<int16_t, 64> Block;
        } cases[] = {
            {"a run of 20 zeros before a 1 (ZRL, then 0x41)", Zigzag({{21, 1}})},
            {"only coefficient 63 (no EOB)", Zigzag({{63, -3}})},
            {"a run of 62 zeros", Zigzag({{0, 5}, {63, 1}})},
            {"runs of 15 and 16 zeros (no ZRL, then one ZRL and symbol 0x01)",
             Zigzag({{16, 2}, {33, -1}})},
            {"runs of 32 and 15 zeros (two ZRLs, then none)", Zigzag({{33, 7}, {49, 1}})},
            {"48 zeros after the last coefficient", Zigzag({{0, 1}, {1, -4}, {15, 1}})},
            {"one coefficient followed by 62 zeros", Zigzag({{1, 9}})},
            {"large values", Zigzag({{0, -2040}, {1, 1023}, {2, -1023}, {17, 512}})},
        };
        for (const auto &c : cases) {
            EXPECT_EQ(CodeBlocks(tables, {c.Block}, result, coder.Routine),
                      PlainCodeBlocks(tables, {c.Block}))
                << c.Name << ", " << coder.Name;
        }
        // The ZRL and 0x41 codes of K.5: 11111111001 and 111011, then the value bit 1, then EOB.
        PlainWriter expected;
        expected.Put(0b00, 2);
        expected.Put(0b11111111001, 11);
        expected.Put(0b111011, 6);
        expected.Put(1, 1);
        expected.Put(0b1010, 4);
        EXPECT_EQ(CodeBlocks(tables, {Zigzag({{21, 1}})}, result, coder.Routine), expected.Bytes())
            << coder.Name;
    }
}

TEST(BlockEncoder, RandomBlocksGiveThePlainCodersBytes) {
    const Tables tables;
    for (const Coder &coder : BlockCoders()) {
        // The generator is re-seeded for each coder, so every coder codes the same blocks.
        std::mt19937 rng(4);
        std::uniform_int_distribution<int> position(0, 63);
        std::uniform_int_distribution<int> small(-1023, 1023);
        std::uniform_int_distribution<int> dc(-2047, 2047);
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<std::array<int16_t, 64>> blocks(20);
            for (auto &block : blocks) {
                block.fill(0);
                // Up to 63 AC writes, whose positions may repeat, so a block can have fewer
                // non-zero values than the count.
                const int count = position(rng);
                for (int i = 0; i < count; ++i) {
                    const int k = 1 + position(rng) % 63;
                    // Shifting by 0 to 9 bits spreads the magnitudes over many sizes, from 10 bits
                    // down to 0.
                    block[kZigZagToNatural[k]] =
                        static_cast<int16_t>(small(rng) >> (position(rng) % 10));
                }
                // DC stays within -1023 to 1023, so the difference between consecutive blocks is
                // at most 2046 in magnitude, category 11 at most, which K.3 holds.
                block[0] = static_cast<int16_t>(dc(rng) / 2);
            }
            CodecError result = 0;
            const std::vector<uint8_t> actual = CodeBlocks(tables, blocks, result, coder.Routine);
            ASSERT_EQ(result, 0) << coder.Name;
            ASSERT_EQ(actual, PlainCodeBlocks(tables, blocks))
                << "trial " << trial << ", " << coder.Name;
        }
    }
}

TEST(BlockEncoder, ValuesWithoutACodeAreRefused) {
    const Tables tables;
    const struct {
        const char *Name;
        std::vector<std::array<int16_t, 64>> Blocks;
        CodecError Result;
    } cases[] = {
        {"DC difference 4095: category 12, which K.3 does not hold",
         {Zigzag({{0, 4095}})},
         CODEC_BAD_HUFFMAN_TABLE},
        {"AC 2047: size 11, beyond K.5", {Zigzag({{5, 2047}})}, CODEC_BAD_HUFFMAN_TABLE},
        {"AC -2047 after a run of 21 zeros: ZRL, then 0x5B, beyond K.5",
         {Zigzag({{22, -2047}})},
         CODEC_BAD_HUFFMAN_TABLE},
        {"AC -32768: no size category", {Zigzag({{7, -32768}})}, CODEC_DATA_ERROR},
        {"DC difference 65535", {Zigzag({{0, -32768}}), Zigzag({{0, 32767}})}, CODEC_DATA_ERROR},
    };
    for (const Coder &coder : BlockCoders()) {
        for (const auto &c : cases) {
            CodecError result = 0;
            CodeBlocks(tables, c.Blocks, result, coder.Routine);
            EXPECT_EQ(result, c.Result) << c.Name << ", " << coder.Name;
        }
    }
}

// Tables with a code for every symbol, so that values of every size reach the coder.
struct EverySymbolTables {
    // Unlike K.3 and K.5, these tables give a code to each symbol, so any size of value has a
    // code.
    HuffmanTable Dc{};
    HuffmanTable Ac{};
    EverySymbolTables() {
        uint8_t values[256];
        for (int i = 0; i < 256; ++i) {
            values[i] = static_cast<uint8_t>(i);
        }
        // Sixteen 4-bit codes cover DC categories 0 to 15.
        const uint8_t dcCounts[16] = {0, 0, 0, 16};                 // 16 codes of 4 bits
        // 255 codes of 8 bits and one of 9 cover all 256 AC symbols: 255/256 + 1/512 stays below
        // 1.
        const uint8_t acCounts[16] = {0, 0, 0, 0, 0, 0, 0, 255, 1}; // 255 of 8 bits, 1 of 9
        EXPECT_EQ(BuildEncodeTable(dcCounts, values, Dc), 0);
        EXPECT_EQ(BuildEncodeTable(acCounts, values, Ac), 0);
    }
};

// What one coder leaves behind after a sequence of blocks into a buffer of `room` bytes.
struct CoderOutcome {
    // The defaulted == compares every member, including the pending bits, so two coders must agree
    // on where they stopped and on their unflushed state.
    CodecError Result = 0;
    int BlocksCoded = 0;
    int32_t Predictor = 0;
    std::vector<uint8_t> Bytes;
    uint64_t Accumulator = 0;
    int32_t BitCount = 0;
    bool operator==(const CoderOutcome &) const = default;
};

// No Finish is called: Bytes holds only what the coder had written, and the remaining bits are
// read from the accumulator and the bit count.
CoderOutcome RunCoder(BlockEncoder coder, const EverySymbolTables &tables,
                      const std::vector<std::array<int16_t, 64>> &blocks, size_t room) {
    std::vector<uint8_t> buffer(room, 0);
    CodecProperties record;
    std::memset(&record, 0, sizeof record);
    EXPECT_EQ(CodecInit(&record), 0);
    CodecState &state = record.CodecState;
    state.JpegBuffer = buffer.data();
    state.JpegBufferSize = static_cast<int32_t>(room);
    OpenOutput(state);
    CoderOutcome outcome;
    // Coding stops at the first non-zero result; BlocksCoded counts the blocks that succeeded
    // before it.
    for (const auto &block : blocks) {
        outcome.Result =
            coder(state.Stream, block.data(), &outcome.Predictor, tables.Dc, tables.Ac);
        if (outcome.Result != 0) {
            break;
        }
        ++outcome.BlocksCoded;
    }
    outcome.Bytes.assign(buffer.begin(), buffer.begin() + state.Stream.StreamByteCount);
    outcome.Accumulator = state.Stream.BitAccumulator;
    outcome.BitCount = state.Stream.BitCount;
    CodecFree(&record);
    return outcome;
}

// Blocks of every kind: any 16-bit value, the largest magnitudes, every coefficient non-zero,
// long runs before the last position, and now and then -32768, which no size category holds.
std::vector<std::array<int16_t, 64>> ExtremeBlocks(std::mt19937 &rng, int count) {
    // Each block draws one kind from 0 to 5, and that kind decides how all 64 values are drawn.
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> position(0, 63);
    std::vector<std::array<int16_t, 64>> blocks(static_cast<size_t>(count));
    for (auto &block : blocks) {
        block.fill(0);
        const int k = kind(rng);
        for (int i = 0; i < 64; ++i) {
            int value = 0;
            switch (k) {
            case 0:
                value = any(rng) >> (position(rng) % 16);
                break;
            case 1:
                value = (position(rng) % 2 ? 32767 : -32767) >> (position(rng) % 4);
                break;
            case 2:
                value = position(rng) % 2 ? 1 : -1;
                break;
            case 3:
                // Natural indices 0 and 63 are the first and last in zigzag order, so this kind
                // codes a run of 62 zeros.
                value = i == 63 || i == 0 ? any(rng) : 0;
                break;
            case 4:
                value = position(rng) < 6 ? any(rng) >> 4 : 0;
                break;
            default:
                value = position(rng) == 0 ? -32768 : any(rng) >> 8;
                break;
            }
            // -32768 is kept only in kind 5; in every other kind it becomes 0, so only kind 5
            // blocks can fail for lack of a size category.
            block[i] = static_cast<int16_t>(value == -32768 && k != 5 ? 0 : value);
        }
    }
    return blocks;
}

TEST(BlockEncoder, FastFormsKeepThePlainRoutinesOutcome) {
    if (!ProcessorRunsAvx2()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    const EverySymbolTables tables;
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> tightRoom(1, 400);
    for (int trial = 0; trial < 400; ++trial) {
        const std::vector<std::array<int16_t, 64>> blocks = ExtremeBlocks(rng, 8);
        // Every fourth trial writes into a buffer too small for it: the same bytes before -28.
        const size_t room = trial % 4 == 3 ? static_cast<size_t>(tightRoom(rng)) : size_t{1} << 14;
        const CoderOutcome plain = RunCoder(EncodeBlock, tables, blocks, room);
        const CoderOutcome fast = RunCoder(EncodeBlockAvx2, tables, blocks, room);
        // The AVX2 routine must leave exactly the plain routine's outcome, whether coding
        // completes or stops early.
        ASSERT_TRUE(fast == plain)
            << "trial " << trial << ", room " << room << ": result " << fast.Result << " vs "
            << plain.Result << ", blocks " << fast.BlocksCoded << " vs " << plain.BlocksCoded
            << ", bytes " << fast.Bytes.size() << " vs " << plain.Bytes.size();
    }
}

// ---- Optimal tables

int64_t KraftNumerator(const uint8_t bits[16]) {
    // Each code of length L counts 2^(16-L), and a complete code sums to 65536. K.3 gives 16384 +
    // 5*8192 + 4096 + 2048 + 1024 + 512 + 256 + 128 = 65408.
    int64_t sum = 0;
    for (int length = 1; length <= 16; ++length) {
        sum += int64_t{bits[length - 1]} << (16 - length);
    }
    return sum;
}

// Symbols 0, 1 and 256 tie at count 1: the larger symbol goes first each time.
TEST(OptimalTable, TiesGoToTheLargerSymbol) {
    // counts[256] is left at 0 here; symbol 256 is the third of the tied symbols the opening
    // comment names, and it does not appear among the values returned.
    int64_t counts[257] = {};
    counts[0] = 1;
    counts[1] = 1;
    counts[2] = 2;
    uint8_t bits[16];
    uint8_t values[256];
    // The return value is the number of symbols listed in values.
    ASSERT_EQ(BuildOptimalTable(counts, bits, values), 3);
    const uint8_t expectedBits[16] = {1, 1, 1};
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 16),
              std::vector<uint8_t>(expectedBits, expectedBits + 16));
    // Symbol 2, the most frequent, takes the 1-bit code, and 0 precedes 1. The Kraft sum of one
    // code each of 1, 2 and 3 bits is 57344, which leaves one 3-bit point unused.
    EXPECT_EQ(std::vector<uint8_t>(values, values + 3), std::vector<uint8_t>({2, 0, 1}));
}

TEST(OptimalTable, LengthsStayWithinSixteenBitsAndLeaveACodePointFree) {
    // Counts growing like Fibonacci numbers give codes far longer than 16 bits before limiting.
    int64_t counts[257] = {};
    int64_t a = 1;
    int64_t b = 1;
    for (int symbol = 0; symbol < 40; ++symbol) {
        counts[symbol] = a;
        const int64_t next = a + b;
        a = b;
        b = next;
    }
    counts[200] = 7;
    uint8_t bits[16];
    uint8_t values[256];
    const int32_t count = BuildOptimalTable(counts, bits, values);
    EXPECT_EQ(count, 41);
    int total = 0;
    for (uint8_t n : bits) {
        total += n;
    }
    EXPECT_EQ(total, count);
    EXPECT_LT(KraftNumerator(bits), int64_t{1} << 16); // a code point of all ones is free
    EXPECT_GT(bits[15], 0);                            // the longest codes were moved up to 16 bits
    HuffmanTable table{};
    // The limited lengths and values must still form a table that BuildEncodeTable accepts.
    EXPECT_EQ(BuildEncodeTable(bits, values, table), 0);
    // After limiting, every symbol with a non-zero count must still have a code.
    for (int symbol = 0; symbol < 40; ++symbol) {
        EXPECT_GT(CodeLengthOf(table, symbol), 0) << symbol;
    }
    EXPECT_GT(CodeLengthOf(table, 200), 0);
}

} // namespace
} // namespace rastrum::encoder
