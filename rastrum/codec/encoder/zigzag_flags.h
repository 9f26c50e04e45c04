// Flags of the 64 coefficients of a block, one bit each, turned from natural order (bit 8 r + c:
// row r, column c) into zig-zag order (bit k: zig-zag position k) a byte at a time through tables.
#pragma once

#include <cstdint>

#include "zigzag_order.h"

namespace rastrum::encoder {

inline uint64_t ZigZagFlags(uint64_t natural) {
    uint64_t zigzag = 0;
    for (int r = 0; r < 8; ++r) {
        zigzag |= kZigZagMasks.Of[r][(natural >> (8 * r)) & 0xFF];
    }
    return zigzag;
}

} // namespace rastrum::encoder
