// Flags of the 64 coefficients of a block, one bit each, turned from natural order (bit 8 r + c:
// row r, column c) into zig-zag order (bit k: zig-zag position k) a byte at a time through tables.
#pragma once

#include <cstdint>

#include "entropy_decoder.h"

namespace rastrum::encoder {

// For each row r of a block and each byte b of flags of that row (bit c: column c), the flags
// of those coefficients at their zig-zag positions.
struct ZigZagMasks {
    uint64_t Of[8][256];
    constexpr ZigZagMasks() : Of{} {
        uint8_t position[64] = {};
        for (int k = 0; k < 64; ++k) {
            position[kZigZagToNatural[k]] = static_cast<uint8_t>(k);
        }
        for (int r = 0; r < 8; ++r) {
            for (int b = 0; b < 256; ++b) {
                uint64_t mask = 0;
                for (int c = 0; c < 8; ++c) {
                    if ((b >> c) & 1) {
                        mask |= uint64_t{1} << position[8 * r + c];
                    }
                }
                Of[r][b] = mask;
            }
        }
    }
};

inline constexpr ZigZagMasks kZigZagMasks;

inline uint64_t ZigZagFlags(uint64_t natural) {
    uint64_t zigzag = 0;
    for (int r = 0; r < 8; ++r) {
        zigzag |= kZigZagMasks.Of[r][(natural >> (8 * r)) & 0xFF];
    }
    return zigzag;
}

} // namespace rastrum::encoder
