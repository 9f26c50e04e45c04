// Encoding form of a Huffman table: the canonical codes of T.81 Annex C, by symbol.
#include <cstring>

#include "huffman_encoder.h"

namespace rastrum::encoder {

namespace {

constexpr int32_t kMaxCodes = 258;

} // namespace

int32_t BuildEncodeTable(const uint8_t *counts, const uint8_t *values, HuffmanTable &table) {
    std::memset(table.EncodeCodes, 0, sizeof table.EncodeCodes);
    std::memset(table.EncodeLengths, 0, sizeof table.EncodeLengths);
    int32_t total = 0;
    for (int32_t length = 1; length <= 16; ++length) {
        total += counts[length - 1];
    }
    if (total > kMaxCodes) {
        return CODEC_BAD_HUFFMAN_TABLE;
    }
    uint32_t code = 0;
    int32_t next = 0;
    for (int32_t length = 1; length <= 16; ++length) {
        for (int32_t i = 0; i < counts[length - 1]; ++i) {
            // More codes than a length can hold would give codes longer than their lengths,
            // which no decoder could tell apart.
            if (code >= (uint32_t{1} << length)) {
                return CODEC_BAD_HUFFMAN_TABLE;
            }
            const uint8_t symbol = values[next++];
            const int32_t valueSize = symbol & 15;
            table.EncodeCodes[symbol] = code << valueSize;
            table.EncodeLengths[symbol] = length + valueSize;
            ++code;
        }
        code <<= 1;
    }
    return CODEC_SUCCESS;
}

} // namespace rastrum::encoder
