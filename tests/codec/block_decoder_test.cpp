// Sequential block decoding on hand-built bit streams: DC differences and their prediction, AC
// runs, stuffed bytes, markers inside the data, exhausted input, and agreement of the fast block
// decoder with the stream-level bit reader on valid and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <vector>

#include "codec/entropy_stream_builder.h"
#include "entropy_decoder.h"
#include "file_stream.h"
#include "sequential_mcu.h"
#include "support/jpeg_fixtures.h"
#include "wide_ac_table.h"

using namespace entropy_test;

namespace {

using Block = std::array<int16_t, 64>;

// The block decoding rules written with the stream-level operations (DecodeSymbol, FillBits,
// GetBits) only; the block decoders keep the reader in locals and must end every block in
// exactly the state this leaves.
int32_t ReferenceBlock(CodecStream &stream, const HuffmanTable &dc, const HuffmanTable &ac,
                       int32_t *predictor, int16_t *block, bool keep) {
    // A marker that stops the data comes back as kMarkerStop from the stream operations, while the
    // block decoders return 0 then (see MarkerInsideDataStopsTheBlockAndLaterBlocksStayZero), so
    // the reference maps it to 0 and only real errors stay non-zero.
    auto stop = [](int32_t result) { return result == rastrum::kMarkerStop ? 0 : result; };
    // Fills only when fewer than n bits are held, so bits already in the accumulator cost no
    // bytes; the comparison of bytes taken below depends on this.
    auto ensure = [&](int32_t n) {
        return stream.BitCount >= n ? 0 : rastrum::FillBits(stream, n);
    };
    // Sign extension of a size-bit value: a value whose top bit is clear is negative and becomes v
    // − (2^size − 1). Size 3 with bits 010 is 2, below 4, so it gives −5; bits 110 are 6 and stay
    // +6.
    auto extend = [](uint32_t bits, int32_t size) {
        const int32_t v = static_cast<int32_t>(bits);
        return v < (1 << (size - 1)) ? v - ((1 << size) - 1) : v;
    };
    // With keep false this mirrors SkipBlock, which leaves every AC position of the caller's block
    // as it was; the DC is written either way.
    if (keep) {
        std::fill(block, block + 64, int16_t{0});
    }
    int32_t symbol = 0;
    // The DC symbol's low four bits are the size of the difference bits that follow; size 0 means
    // the predictor does not change.
    int32_t result = rastrum::DecodeSymbol(stream, dc, symbol);
    if (result != 0) {
        return stop(result);
    }
    int32_t difference = 0;
    const int32_t dcSize = symbol & 15;
    if (dcSize != 0) {
        if ((result = ensure(dcSize)) != 0) {
            return stop(result);
        }
        difference = extend(rastrum::GetBits(stream, dcSize), dcSize);
    }
    *predictor = static_cast<int16_t>(*predictor + difference);
    block[0] = static_cast<int16_t>(*predictor);
    // k walks zig-zag positions 1 to 63; an end of block leaves the loop without advancing it.
    for (int32_t k = 1; k <= 63;) {
        if ((result = rastrum::DecodeSymbol(stream, ac, symbol)) != 0) {
            return stop(result);
        }
        // The high nibble is the run of zeros before the value, the low nibble its size; size 0
        // with run 15 (0xF0) skips 16 positions, and size 0 with any other run ends the block.
        const int32_t run = symbol >> 4;
        const int32_t size = symbol & 15;
        if (size == 0) {
            if (run != 15) {
                break;
            }
            k += 16;
            continue;
        }
        // k may pass 63 here (run 15 at k 59 gives 74); AcRunsZeroRunsEndOfBlockAndARunPast63
        // expects that coefficient in natural position 63 and the block to end after it.
        k += run;
        if ((result = ensure(size)) != 0) {
            return stop(result);
        }
        const int32_t value = extend(rastrum::GetBits(stream, size), size);
        if (keep) {
            block[rastrum::kZigZagToNatural[k]] = static_cast<int16_t>(value);
        }
        // After a coefficient at k 63 or beyond, the loop ends without reading an end of block.
        ++k;
    }
    // Reached after an end of block or once position 63 is passed; the stream then holds exactly
    // the bits after this block.
    return 0;
}

// Writes a block of coefficients (natural order) with the given tables.
void WriteBlock(BitWriter &writer, const TestTable &dc, const TestTable &ac, const Block &block,
                int32_t &predictor) {
    // The DC is coded as the difference from the previous block's DC; predictor is updated here as
    // the decoder will update its own, so consecutive calls chain.
    const int32_t difference = block[0] - predictor;
    predictor = block[0];
    // SizeOf gives the difference's category and ValueBits its value bits, written after the DC
    // symbol for that category.
    const int32_t size = SizeOf(difference);
    writer.Symbol(dc, size);
    writer.Put(ValueBits(difference, size), size);
    // Counts zeros in zig-zag order; a run is written only when a non-zero value follows it.
    int32_t run = 0;
    for (int32_t k = 1; k < 64; ++k) {
        const int32_t value = block[rastrum::kZigZagToNatural[k]];
        if (value == 0) {
            ++run;
            continue;
        }
        // Runs longer than 15 are split into 0xF0 symbols of 16 zeros each: a run of 20 becomes
        // one 0xF0, then the value with run 4.
        while (run > 15) {
            writer.Symbol(ac, 0xF0);
            run -= 16;
        }
        writer.Coefficient(ac, run, value);
        run = 0;
    }
    // Trailing zeros end with an end of block; a block whose position 63 is non-zero gets none,
    // since the decoder stops there by itself.
    if (run > 0) {
        writer.Symbol(ac, 0x00);
    }
}

// Pairs a decoder with its name for failure messages, so one loop runs DecodeBlockPlain and
// SkipBlockPlain over the same data.
struct Decoder {
    const char *Name;
    int32_t (*Routine)(CodecStream &, const HuffmanTable &, const HuffmanTable &, int32_t *,
                       int16_t *);
};

const Decoder kDecoders[] = {{"DecodeBlock", rastrum::DecodeBlockPlain},
                             {"SkipBlock", rastrum::SkipBlockPlain}};

using BlockRoutine = std::function<int32_t(CodecStream &, const HuffmanTable &,
                                           const HuffmanTable &, int32_t *, int16_t *)>;

// The decoder the sequential MCU loop runs on a processor with AVX2, here over an MCU of one
// block, with a wide look-up built from the AC table it is given.
BlockRoutine WithWideLookUp(const rastrum::WideAcTable &wide) {
    // Captures the table by reference, so it must outlive the returned function; each test keeps
    // it in a local alive through its loops. The MCU has one block using the caller's predictor,
    // and exactly one block must count as decoded unless the result is negative.
    return [&wide](CodecStream &stream, const HuffmanTable &dc, const HuffmanTable &ac,
                   int32_t *predictor, int16_t *block) {
        rastrum::SequentialMcuPlan plan;
        plan.Count = 1;
        plan.Blocks[0].Dc = &dc;
        plan.Blocks[0].Ac = &ac;
        plan.Blocks[0].WideAc = &wide;
        plan.Blocks[0].Predictor = predictor;
        int32_t decoded = 0;
        const int32_t result = rastrum::DecodeMcuWideTable(stream, plan, block, decoded);
        EXPECT_EQ(decoded, result < 0 ? 0 : 1);
        return result;
    };
}

} // namespace

TEST(BlockDecoder, DcDifferenceExtensionAndPrediction) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    // Category 3 with bits 010 is -5, category 3 with 110 is +6, category 0 is no change.
    BitWriter writer;
    // Each block is a DC category code, its value bits, then the AC end of block 1010, which
    // leaves all 63 AC positions zero.
    writer.PutString("100"
                     "010"
                     "1010");
    writer.PutString("100"
                     "110"
                     "1010");
    writer.PutString("00"
                     "1010");
    writer.Pad();
    CodecStream stream = MemoryStream(writer.Bytes());
    // From 10: 10 − 5 = 5, then 5 + 6 = 11, then 11 kept by the category 0 difference.
    int32_t predictor = 10;
    Block block;
    const int32_t expected[] = {5, 11, 11};
    for (int32_t value : expected) {
        ASSERT_EQ(rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data()),
                  0);
        EXPECT_EQ(predictor, value);
        EXPECT_EQ(block[0], value);
        // The block was left uninitialised, so these zeros show that DecodeBlock clears every AC
        // position itself.
        for (int i = 1; i < 64; ++i) {
            EXPECT_EQ(block[i], 0) << i;
        }
    }
}

// Each case codes one difference and an end of block; the third gives 32000 + 1000 = 33000, which
// wraps to 33000 − 65536 = −32536.
TEST(BlockDecoder, PredictorWrapsAt16Bits) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    const struct {
        int32_t start;
        int32_t difference;
        int32_t result;
    } cases[] = {{32767, 1, -32768}, {-32768, -1, 32767}, {32000, 1000, -32536}};
    for (const auto &c : cases) {
        BitWriter writer;
        const int32_t size = SizeOf(c.difference);
        writer.Symbol(dc, size);
        writer.Put(ValueBits(c.difference, size), size);
        writer.Symbol(ac, 0x00);
        writer.Pad();
        CodecStream stream = MemoryStream(writer.Bytes());
        int32_t predictor = c.start;
        Block block;
        ASSERT_EQ(rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data()),
                  0);
        EXPECT_EQ(predictor, c.result) << c.start;
        EXPECT_EQ(block[0], c.result) << c.start;
    }
}

TEST(BlockDecoder, AcRunsZeroRunsEndOfBlockAndARunPast63) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    BitWriter writer;
    // DC category 0 keeps the predictor at 0, so block[0] stays 0.
    writer.Symbol(dc, 0);
    writer.Coefficient(ac, 0, 3);   // k 1
    writer.Coefficient(ac, 2, -1);  // k 4
    writer.Symbol(ac, 0xF0);        // k 5..20 skipped
    writer.Symbol(ac, 0xF0);        // k 21..36 skipped
    writer.Coefficient(ac, 5, 200); // k 42
    writer.Coefficient(ac, 15, -7); // k 58
    writer.Coefficient(ac, 15, 1);  // k 59 + 15 = 74: lands on coefficient 63, block ends
    writer.Symbol(dc, 0);           // next block: EOB straight away
    writer.Symbol(ac, 0x00);
    writer.Pad();
    CodecStream stream = MemoryStream(writer.Bytes());
    int32_t predictor = 0;
    Block block;
    ASSERT_EQ(rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data()), 0);
    Block expected{};
    expected[rastrum::kZigZagToNatural[1]] = 3;
    expected[rastrum::kZigZagToNatural[4]] = -1;
    expected[rastrum::kZigZagToNatural[42]] = 200;
    expected[rastrum::kZigZagToNatural[58]] = -7;
    // Zig-zag position 63 and natural position 63 are the same last coefficient.
    expected[63] = 1;
    EXPECT_EQ(block, expected);
    // The run past 63 ended the block: the next block starts at the right bit.
    ASSERT_EQ(rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data()), 0);
    EXPECT_EQ(block, Block{});
    // The two blocks together take every byte the writer produced.
    EXPECT_EQ(stream.StreamByteCount, static_cast<int32_t>(writer.Bytes().size()));
}

TEST(BlockDecoder, StuffedFfBytesAreDataAndCountAsTaken) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    // Category 8 (111110) with value 255 (11111111) followed by 1 bits: the bytes hold 0xFF.
    BitWriter writer;
    writer.PutString("111110"
                     "11111111");
    writer.Coefficient(ac, 0, 255);
    writer.Symbol(ac, 0x00);
    writer.Pad();
    std::vector<uint8_t> &bytes = writer.Bytes();
    // Guards the premise: without a 0xFF in the bytes the test would not exercise stuffing.
    ASSERT_NE(std::find(bytes.begin(), bytes.end(), uint8_t{0xFF}), bytes.end());
    CodecStream stream = MemoryStream(bytes);
    int32_t predictor = 0;
    Block block;
    ASSERT_EQ(rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data()), 0);
    EXPECT_EQ(block[0], 255);
    EXPECT_EQ(block[1], 255);
    // The 0xFF and its stuffed byte are read as data, so no marker is pending, and the stuffed
    // byte counts among the bytes taken.
    EXPECT_EQ(stream.PendingMarker, 0);
    EXPECT_EQ(stream.StreamByteCount, static_cast<int32_t>(bytes.size()));
}

TEST(BlockDecoder, MarkerInsideDataStopsTheBlockAndLaterBlocksStayZero) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    BitWriter writer;
    // With run 0 the symbol Coefficient writes is just the value's size, so it serves for a DC
    // difference too.
    writer.Coefficient(dc, 0, 20); // DC difference 20
    writer.Coefficient(ac, 0, 9);  // k 1
    writer.Coefficient(ac, 1, -4); // k 3
    // No end of block comes first: the marker arrives while the decoder still wants AC symbols.
    writer.Marker(0xD9);           // the data ends inside the block
    writer.RawByte(0x12);          // bytes after the marker are never read
    for (const Decoder &decoder : kDecoders) {
        CodecStream stream = MemoryStream(writer.Bytes());
        int32_t predictor = 100;
        Block block{};
        // A marker ending the data is not an error: the call returns 0 with the block decoded so
        // far.
        ASSERT_EQ(decoder.Routine(stream, dc.Decode, ac.Decode, &predictor, block.data()), 0);
        // 100 plus the difference 20.
        EXPECT_EQ(predictor, 120) << decoder.Name;
        EXPECT_EQ(stream.PendingMarker, 0xD9) << decoder.Name;
        if (decoder.Routine == rastrum::DecodeBlockPlain) {
            EXPECT_EQ(block[1], 9);
            EXPECT_EQ(block[rastrum::kZigZagToNatural[3]], -4);
        }
        const int32_t taken = stream.StreamByteCount;
        // Only the last byte, the 0x12 after the marker, is not taken.
        EXPECT_EQ(taken, static_cast<int32_t>(writer.Bytes().size()) - 1) << decoder.Name;
        for (int i = 0; i < 3; ++i) {
            Block later;
            // Filled with 77 so that DecodeBlock's clearing is visible.
            later.fill(77);
            // Once a marker is pending, each further block returns 0, keeps the predictor, comes
            // out all zero from DecodeBlock and takes no more bytes.
            ASSERT_EQ(decoder.Routine(stream, dc.Decode, ac.Decode, &predictor, later.data()), 0);
            EXPECT_EQ(predictor, 120) << decoder.Name;
            if (decoder.Routine == rastrum::DecodeBlockPlain) {
                EXPECT_EQ(later, Block{});
            }
        }
        EXPECT_EQ(stream.StreamByteCount, taken) << decoder.Name;
        EXPECT_EQ(stream.PendingMarker, 0xD9) << decoder.Name;
    }
}

TEST(BlockDecoder, ExhaustedMemoryInputReadsZeroBits) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    BitWriter writer;
    writer.Coefficient(dc, 0, 6);
    writer.Symbol(ac, 0x00);
    writer.Put(0, 6); // ten bits so far: complete the bytes with 0 bits, as missing bits read
    CodecStream stream = MemoryStream(writer.Bytes());
    int32_t predictor = 0;
    Block block;
    ASSERT_EQ(rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data()), 0);
    EXPECT_EQ(block[0], 6);
    // Nothing left: zero bits decode as DC category 0 ("00") and AC 0/1 ("00") with value bit 0,
    // so every AC coefficient becomes -1 and the bit count keeps falling.
    for (int round = 0; round < 2; ++round) {
        const int32_t before = stream.BitCount;
        ASSERT_EQ(rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data()),
                  0);
        // The DC difference read from zero bits is 0, so the predictor stays 6.
        EXPECT_EQ(block[0], 6);
        for (int i = 1; i < 64; ++i) {
            EXPECT_EQ(block[i], -1) << i;
        }
        // Each round reads 2 bits for the DC and 3 for each of the 63 AC values (2-bit code, 1
        // value bit): 191 bits.
        EXPECT_EQ(stream.BitCount, before - 2 - 63 * 3);
    }
    // Reading past the end counts no bytes beyond those that exist.
    EXPECT_EQ(stream.StreamByteCount, static_cast<int32_t>(writer.Bytes().size()));
}

// A lone 0xFF at the end of memory input is neither stuffed data nor a whole marker, and gives a
// data error.
TEST(BlockDecoder, FfAtTheEndOfMemoryInputIsADataError) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    std::vector<uint8_t> bytes = {0xFF};
    CodecStream stream = MemoryStream(bytes);
    int32_t predictor = 0;
    Block block;
    EXPECT_EQ(rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data()),
              CODEC_DATA_ERROR);
}

TEST(BlockDecoder, FileInputIsReadThroughTheBufferAndEndingInsideDataIsAFileError) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    // A block holding a stuffed 0xFF, then two more; the file ends inside the third.
    BitWriter writer;
    writer.PutString("111110"
                     "11111111");
    writer.Coefficient(ac, 0, 255);
    writer.Symbol(ac, 0x00);
    writer.Coefficient(dc, 0, -9);
    writer.Coefficient(ac, 3, 4);
    writer.Symbol(ac, 0x00);
    writer.Coefficient(dc, 0, 1000);
    const std::string path = fixtures::TempDirectory() + "/entropy_cut.bin";
    fixtures::WriteFile(path, writer.Bytes());

    CodecStream stream;
    // Starts from a zeroed stream, so every field not set below holds 0.
    std::memset(&stream, 0, sizeof stream);
    // File mode: bytes come through FileBuffer, refilled from FileHandle, instead of from memory.
    stream.FileMode = 1;
    stream.FileHandle = rastrum::OpenFileForReading(path.c_str());
    ASSERT_GE(stream.FileHandle, 0);
    stream.StreamStart = stream.FileBuffer;
    stream.StreamPos = stream.FileBuffer + CODEC_FILE_BUFFER_SIZE; // empty: the first fill reads
    stream.StreamEnd = stream.StreamPos;
    // The whole FileBuffer is available to each refill.
    stream.StreamCapacity = CODEC_FILE_BUFFER_SIZE;
    int32_t predictor = 0;
    Block block;
    ASSERT_EQ(rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data()), 0);
    EXPECT_EQ(block[0], 255);
    EXPECT_EQ(block[1], 255);
    // A refill that finds the file at its end fails, even when the bits of the symbol at hand
    // were held: the data of a file never ends without a marker.
    int32_t result = 0;
    // The second block decodes whole; the third has only its DC written, so its AC symbols need a
    // refill that finds the end of the file, and the loop stops at that non-zero result.
    for (int i = 0; i < 3 && result == 0; ++i) {
        result = rastrum::DecodeBlockPlain(stream, dc.Decode, ac.Decode, &predictor, block.data());
    }
    EXPECT_EQ(result, CODEC_FILE_ERROR);
    // Every byte of the file was taken before the failure.
    EXPECT_EQ(stream.StreamByteCount, static_cast<int32_t>(writer.Bytes().size()));
    // CloseFile must report success for the handle opened above.
    EXPECT_TRUE(rastrum::CloseFile(stream.FileHandle));
}

TEST(BlockDecoder, SkipBlockWritesOnlyTheDcAndEndsWhereDecodeBlockEnds) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    // Fixed seed, so the blocks are the same on every run.
    std::mt19937 random(7);
    BitWriter writer;
    int32_t encoderPredictor = 0;
    for (int b = 0; b < 20; ++b) {
        Block block{};
        block[0] = static_cast<int16_t>(static_cast<int32_t>(random() % 2001) - 1000);
        // Values go to natural positions 1 to 63 at random gaps of 1 to 9 and may be 0, which
        // WriteBlock treats as part of a zero run.
        for (int i = 1; i < 64; i += 1 + static_cast<int>(random() % 9)) {
            block[i] = static_cast<int16_t>(static_cast<int32_t>(random() % 401) - 200);
        }
        WriteBlock(writer, dc, ac, block, encoderPredictor);
    }
    // The EOI marker after the 20 blocks lets both decoders run on past the data.
    writer.Marker(0xD9);
    CodecStream decoded = MemoryStream(writer.Bytes());
    CodecStream skipped = MemoryStream(writer.Bytes());
    int32_t decodedPredictor = 0;
    int32_t skippedPredictor = 0;
    // Two calls more than blocks written, so both must also agree once the marker is pending.
    for (int b = 0; b < 22; ++b) {
        Block block;
        Block scratch;
        scratch.fill(55);
        ASSERT_EQ(rastrum::DecodeBlockPlain(decoded, dc.Decode, ac.Decode, &decodedPredictor,
                                            block.data()),
                  0);
        ASSERT_EQ(rastrum::SkipBlockPlain(skipped, dc.Decode, ac.Decode, &skippedPredictor,
                                          scratch.data()),
                  0);
        EXPECT_EQ(skippedPredictor, decodedPredictor) << b;
        if (b < 20) {
            // The DC is compared only for the blocks actually written.
            EXPECT_EQ(scratch[0], block[0]) << b;
        }
        // SkipBlock writes the DC alone: every AC position keeps its 55.
        EXPECT_TRUE(std::all_of(scratch.begin() + 1, scratch.end(), [](int16_t v) {
            return v == 55;
        })) << b;
        // Skipping must leave the stream exactly where decoding leaves it, so a skipped block can
        // be followed by a decoded one.
        EXPECT_EQ(skipped.StreamByteCount, decoded.StreamByteCount) << b;
        EXPECT_EQ(skipped.BitCount, decoded.BitCount) << b;
        EXPECT_EQ(skipped.PendingMarker, decoded.PendingMarker) << b;
    }
}

// Random blocks round-trip, and on every kind of data (valid, cut short, random bytes with
// markers) the block decoders leave the same coefficients, prediction, bits held, bytes taken,
// pending marker and result as the stream-level reader.
TEST(BlockDecoder, AgreesWithTheStreamLevelReaderOnValidAndDamagedData) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    // Fixed seed; the trial number in failure messages finds the same data again.
    std::mt19937 random(2024);
    for (int trial = 0; trial < 60; ++trial) {
        BitWriter writer;
        std::vector<Block> blocks;
        int32_t encoderPredictor = 0;
        // Kind 0 is valid blocks, kind 1 the same cut to half their bytes, kind 2 random bytes.
        const int kind = trial % 3;
        if (kind == 2) {
            // Random bytes, with 0xFF now and then followed by a stuffed zero or a marker.
            for (int i = 0; i < 600; ++i) {
                const uint32_t r = static_cast<uint32_t>(random());
                writer.Bytes().push_back(static_cast<uint8_t>(r));
                if ((r & 0xFF) == 0xFF) {
                    // A 0xFF is followed one time in four by 0xD3, a restart marker, and otherwise
                    // by a stuffed zero byte.
                    writer.Bytes().push_back((r >> 8) % 4 == 0 ? uint8_t{0xD3} : uint8_t{0});
                }
            }
        } else {
            for (int b = 0; b < 40; ++b) {
                Block block{};
                block[0] = static_cast<int16_t>(static_cast<int32_t>(random() % 2001) - 1000);
                // A density of n gives each AC position a 1 in n chance of a value.
                const int density = 1 + static_cast<int>(random() % 12);
                for (int k = 1; k < 64; ++k) {
                    if (random() % static_cast<uint32_t>(density) == 0) {
                        const int32_t size = 1 + static_cast<int32_t>(random() % 10);
                        // The value lies in [2^(size−1), 2^size − 1], so its category is exactly
                        // size: size 4 gives 8 to 15.
                        int32_t value =
                            (1 << (size - 1)) + static_cast<int32_t>(random() % (1u << (size - 1)));
                        block[rastrum::kZigZagToNatural[k]] =
                            static_cast<int16_t>(random() % 2 ? value : -value);
                    }
                }
                blocks.push_back(block);
                WriteBlock(writer, dc, ac, block, encoderPredictor);
            }
            writer.Pad();
            if (kind == 1) {
                writer.Bytes().resize(writer.Bytes().size() / 2); // memory input ends early
            }
        }
        for (const Decoder &decoder : kDecoders) {
            // The reference writes AC values only when it stands in for DecodeBlock.
            const bool keep = decoder.Routine == rastrum::DecodeBlockPlain;
            CodecStream fast = MemoryStream(writer.Bytes());
            CodecStream reference = MemoryStream(writer.Bytes());
            int32_t fastPredictor = 0;
            int32_t referencePredictor = 0;
            // 45 calls for at most 40 blocks, so every trial also covers what happens after the
            // data ends.
            for (int b = 0; b < 45; ++b) {
                Block fastBlock{};
                Block referenceBlock{};
                const int32_t fastResult =
                    decoder.Routine(fast, dc.Decode, ac.Decode, &fastPredictor, fastBlock.data());
                const int32_t referenceResult =
                    ReferenceBlock(reference, dc.Decode, ac.Decode, &referencePredictor,
                                   referenceBlock.data(), keep);
                ASSERT_EQ(fastResult, referenceResult) << decoder.Name << " " << trial;
                ASSERT_EQ(fastBlock, referenceBlock) << decoder.Name << " " << trial << " " << b;
                ASSERT_EQ(fastPredictor, referencePredictor);
                // Beyond the visible results the whole reader state must match: bits held,
                // accumulator, bytes taken and left, and the read pointer.
                ASSERT_EQ(fast.BitCount, reference.BitCount) << trial << " " << b;
                ASSERT_EQ(fast.BitAccumulator, reference.BitAccumulator);
                ASSERT_EQ(fast.StreamByteCount, reference.StreamByteCount);
                ASSERT_EQ(fast.StreamBytesLeft, reference.StreamBytesLeft);
                ASSERT_EQ(fast.StreamPos, reference.StreamPos);
                ASSERT_EQ(fast.PendingMarker, reference.PendingMarker);
                // On valid data the first 40 blocks from DecodeBlock must also equal the blocks
                // written.
                if (kind == 0 && keep && b < 40) {
                    ASSERT_EQ(fastBlock, blocks[b]) << trial << " " << b;
                }
                // A non-zero result ends the trial for this decoder; both already gave the same
                // one.
                if (fastResult != 0) {
                    break;
                }
            }
        }
    }
}

// The wide decoders hold more bits between blocks, so the bytes taken differ; everything a
// decode shows must not: coefficients, prediction, result and the marker that stops the data,
// block after block, on valid data, data cut short and random bytes with stuffing and markers.
TEST(BlockDecoder, WideDecodersGiveThePlainResults) {
    const TestTable dc = LuminanceDc();
    const TestTable ac = LuminanceAc();
    rastrum::WideAcTable wideAc;
    // The wide look-up for the third pair, built from the same AC decode table the plain decoder
    // uses.
    rastrum::BuildWideAcTable(ac.Decode, wideAc);
    const struct {
        const char *Name;
        BlockRoutine Plain;
        BlockRoutine Wide;
    } pairs[] = {
        {"DecodeBlock", rastrum::DecodeBlockPlain, rastrum::DecodeBlockWide},
        {"SkipBlock", rastrum::SkipBlockPlain, rastrum::SkipBlockWide},
        {"DecodeBlock with the wide look-up", rastrum::DecodeBlockPlain, WithWideLookUp(wideAc)}};
    const char *const kinds[] = {"valid", "cut short", "random bytes", "extreme values"};
    std::mt19937 random(99);
    for (int trial = 0; trial < 200; ++trial) {
        // Kinds 0 to 3 follow the names in kinds: valid, cut short, random bytes, and every AC
        // value of size 10.
        const int kind = trial % 4;
        BitWriter writer;
        int32_t encoderPredictor = 0;
        if (kind == 2) {
            for (int i = 0; i < 900; ++i) {
                const uint32_t r = static_cast<uint32_t>(random());
                writer.Bytes().push_back(static_cast<uint8_t>(r));
                if ((r & 0xFF) == 0xFF) {
                    // After a 0xFF: one time in eight a 0xD0 marker, one in eight another 0xFF,
                    // otherwise a stuffed zero.
                    const uint32_t next = (r >> 8) % 8;
                    writer.Bytes().push_back(next == 0   ? uint8_t{0xD0}
                                             : next == 1 ? uint8_t{0xFF}
                                                         : uint8_t{0});
                }
            }
        } else {
            for (int b = 0; b < 40; ++b) {
                Block block{};
                // DC differences up to 2000: size 11, the largest the DC table codes.
                block[0] = static_cast<int16_t>(static_cast<int32_t>(random() % 2001) - 1000);
                // Here at least one AC position in six holds a value on average, so blocks are
                // fuller than in the test above.
                const int density = 1 + static_cast<int>(random() % 6);
                for (int k = 1; k < 64; ++k) {
                    if (random() % static_cast<uint32_t>(density) != 0) {
                        continue;
                    }
                    // Sizes up to 10 (the table's largest), all of them for "extreme values".
                    const int32_t size = kind == 3 ? 10 : 1 + static_cast<int32_t>(random() % 10);
                    const int32_t value =
                        (1 << (size - 1)) + static_cast<int32_t>(random() % (1u << (size - 1)));
                    block[rastrum::kZigZagToNatural[k]] =
                        static_cast<int16_t>(random() % 2 ? value : -value);
                }
                WriteBlock(writer, dc, ac, block, encoderPredictor);
            }
            writer.Pad();
            if (kind == 1) {
                // Cut-short data keeps 1, 2 or 3 quarters of its bytes and has no marker.
                writer.Bytes().resize(writer.Bytes().size() * (1 + random() % 3) / 4);
            } else {
                // Valid and extreme data end with an EOI marker.
                writer.Marker(0xD9);
            }
        }
        for (const auto &pair : pairs) {
            CodecStream plain = MemoryStream(writer.Bytes());
            CodecStream wide = MemoryStream(writer.Bytes());
            int32_t plainPredictor = 0;
            int32_t widePredictor = 0;
            for (int b = 0; b < 45; ++b) {
                Block plainBlock;
                Block wideBlock;
                // Both blocks start filled with 33, so positions a decoder leaves alone must match
                // as well.
                plainBlock.fill(33);
                wideBlock.fill(33);
                const int32_t plainResult =
                    pair.Plain(plain, dc.Decode, ac.Decode, &plainPredictor, plainBlock.data());
                const int32_t wideResult =
                    pair.Wide(wide, dc.Decode, ac.Decode, &widePredictor, wideBlock.data());
                const std::string where = std::string(pair.Name) + ", " + kinds[kind] +
                                          " data, trial " + std::to_string(trial) + ", block " +
                                          std::to_string(b);
                // Checked after every call, so a difference shows at the first block where it
                // appears.
                ASSERT_EQ(wideResult, plainResult) << where;
                ASSERT_EQ(wideBlock, plainBlock) << where;
                ASSERT_EQ(widePredictor, plainPredictor) << where;
                if (plainResult != 0) {
                    break;
                }
            }
            // Once the data is used up, both stop at the same place.
            if (kind != 2) {
                EXPECT_EQ(wide.PendingMarker, plain.PendingMarker)
                    << pair.Name << ", trial " << trial;
                // Where the data ran out, the read position must match even though the wide reader
                // holds more bits between blocks.
                EXPECT_EQ(wide.StreamPos, plain.StreamPos) << pair.Name << ", trial " << trial;
            }
        }
    }
}

// AC tables far from the published ones: a code of every length from 1 to 16 with sizes up to 15
// (short codes whose value bits reach past the wide look-up's 11 bits, and exactly to them), and
// a table with gaps that leaves bit patterns matching no code.  Random symbol streams and random
// bytes decode alike with the wide look-up and with the plain decoder, block after block.
TEST(BlockDecoder, WideLookUpGivesThePlainResultsForEveryCodeLengthAndSize) {
    // Counts gives the number of codes of each length 1 to 16, Symbols the run/size byte of each
    // code in order. In "every length", 0x0A gets the 1-bit code with 10 value bits, 11 bits in
    // all, exactly the wide look-up's reach, and 0x0F the 2-bit code with 15 value bits, 17 in
    // all, past it.
    const struct {
        const char *Name;
        std::array<uint8_t, 16> Counts;
        std::vector<uint8_t> Symbols;
    } tables[] = {
        {"every length",
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
         {0x0A, 0x0F, 0x00, 0x23, 0x1A, 0x05, 0xF0, 0x32, 0x41, 0x71, 0x02, 0x51, 0x61, 0x07, 0xE1,
          0x0B, 0x11}},
        {"with gaps",
         {0, 1, 0, 0, 2, 0, 0, 0, 3, 0, 1, 1, 0, 0, 0, 1},
         {0x01, 0x00, 0x12, 0x23, 0xF0, 0x05, 0x09, 0x31, 0x0F}},
    };
    const TestTable dc = LuminanceDc();
    std::mt19937 random(7);
    for (const auto &table : tables) {
        // Each table gets its own wide look-up, built from that table's decode form.
        const TestTable ac = MakeTable(table.Counts, table.Symbols, 1);
        rastrum::WideAcTable wideAc;
        rastrum::BuildWideAcTable(ac.Decode, wideAc);
        const BlockRoutine wide = WithWideLookUp(wideAc);
        for (int trial = 0; trial < 120; ++trial) {
            const bool randomBytes = trial % 3 == 2;
            BitWriter writer;
            if (randomBytes) {
                for (int i = 0; i < 700; ++i) {
                    const auto byte = static_cast<uint8_t>(random());
                    writer.Bytes().push_back(byte);
                    if (byte == 0xFF) {
                        writer.Bytes().push_back(random() % 6 == 0 ? uint8_t{0xD5} : uint8_t{0});
                    }
                }
            } else {
                for (int b = 0; b < 40; ++b) {
                    // DC sizes 0 to 11 with random value bits, since any bit pattern is a valid
                    // value of its size.
                    const int32_t dcSize = static_cast<int32_t>(random() % 12);
                    writer.Symbol(dc, dcSize);
                    writer.Put(static_cast<uint32_t>(random()) & ((1u << dcSize) - 1u), dcSize);
                    for (int32_t k = 1; k <= 63;) {
                        // Any symbol of the table may come, sizes up to 15 included.
                        const uint8_t symbol = table.Symbols[random() % table.Symbols.size()];
                        const int32_t size = symbol & 15;
                        writer.Symbol(ac, symbol);
                        // A random pattern of size bits may have its top bit clear and then
                        // decodes as negative; size 0 writes no bits.
                        writer.Put(static_cast<uint32_t>(random()) & ((1u << size) - 1u), size);
                        // A size-0 symbol other than 0xF0 ends the block; 0x00 is in both tables.
                        if (size == 0 && symbol != 0xF0) {
                            break;
                        }
                        // 0xF0 advances 16 and any other symbol run + 1; once k passes 63 (0xE1 at
                        // k 60 gives 75) the block ends without an end of block, as the decoder
                        // expects.
                        k += size == 0 ? 16 : (symbol >> 4) + 1;
                    }
                }
                // The marker makes both decoders stop at the same byte once the 40 blocks are
                // read.
                writer.Marker(0xD9);
            }
            CodecStream plain = MemoryStream(writer.Bytes());
            CodecStream fast = MemoryStream(writer.Bytes());
            int32_t plainPredictor = 0;
            int32_t fastPredictor = 0;
            // 45 calls, so the blocks after the data are compared too.
            for (int b = 0; b < 45; ++b) {
                Block plainBlock;
                Block fastBlock;
                plainBlock.fill(33);
                fastBlock.fill(33);
                const int32_t plainResult = rastrum::DecodeBlockPlain(
                    plain, dc.Decode, ac.Decode, &plainPredictor, plainBlock.data());
                const int32_t fastResult =
                    wide(fast, dc.Decode, ac.Decode, &fastPredictor, fastBlock.data());
                const std::string where = std::string(table.Name) + ", " +
                                          (randomBytes ? "random bytes" : "symbol stream") +
                                          ", trial " + std::to_string(trial) + ", block " +
                                          std::to_string(b);
                ASSERT_EQ(fastResult, plainResult) << where;
                ASSERT_EQ(fastBlock, plainBlock) << where;
                ASSERT_EQ(fastPredictor, plainPredictor) << where;
                if (plainResult != 0) {
                    break;
                }
            }
            // For symbol streams both must stop at the marker with the same read position.
            if (!randomBytes) {
                EXPECT_EQ(fast.PendingMarker, plain.PendingMarker) << table.Name << ", " << trial;
                EXPECT_EQ(fast.StreamPos, plain.StreamPos) << table.Name << ", " << trial;
            }
        }
    }
}
