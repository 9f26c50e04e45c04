// Huffman coding of quantised blocks (baseline sequential coding): the encoding form of a table
// and the block coder of the EncodeBlock slot.
#pragma once

#include <bit>
#include <cstdint>

#include "output_stream.h"
#include "rastrum.h"

namespace rastrum::encoder {

// Size category of a magnitude: its number of significant bits (0 for 0).
inline int32_t SizeCategory(uint32_t magnitude) {
    return static_cast<int32_t>(std::bit_width(magnitude));
}

// The low `size` bits that follow a size category: the value itself when it is positive, the
// value minus one (its one's complement) when it is negative.
inline uint32_t ValueBits(int32_t value, int32_t size) {
    const auto bits = static_cast<uint32_t>(value - (value < 0 ? 1 : 0));
    return bits & ((uint32_t{1} << size) - 1u);
}

// Fills the encode table from the 16 code-length counts and the symbols of a DHT-form table
// (canonical codes).  -6 for more than 258 codes or counts that do not fit their lengths.
int32_t BuildEncodeTable(const uint8_t *counts, const uint8_t *values, HuffmanTable &table);

// Puts the code of `symbol` followed by its symbol & 15 value bits.  -6 when the table has no
// code for the symbol: writing nothing would leave a stream no decoder can read.
// The symbol is a size_t so that indexing the tables needs no widening.
inline int32_t PutSymbol(BitWriter &writer, const HuffmanTable &table, size_t symbol,
                         uint32_t valueBits) {
    const int32_t length = table.EncodeLengths[symbol];
    if (length == 0) [[unlikely]] {
        return CODEC_BAD_HUFFMAN_TABLE;
    }
    return PutBits(writer, table.EncodeCodes[symbol] | valueBits, length);
}

// The EncodeBlock slot: one quantised block in natural order; updates the DC predictor.
// 0, -6, -21 (a coefficient of -32768, which no size category holds), -23 or -28.
int32_t EncodeBlock(CodecStream &stream, const int16_t *block, int32_t *predictor,
                    const HuffmanTable &dc, const HuffmanTable &ac);

// The same with AVX2, for records whose processor class gets the AVX2 routines.
int32_t EncodeBlockAvx2(CodecStream &stream, const int16_t *block, int32_t *predictor,
                        const HuffmanTable &dc, const HuffmanTable &ac);

} // namespace rastrum::encoder
