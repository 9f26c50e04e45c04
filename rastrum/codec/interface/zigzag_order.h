// The zig-zag order of a block's 64 coefficients, shared by the decoder and the encoder.
#pragma once

#include <cstdint>

namespace rastrum {

// Zig-zag index to natural (row-major) position, extended by 16 entries of 63 so that a run
// past index 63 lands on coefficient 63.
inline constexpr uint8_t kZigZagToNatural[80] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  //
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, //
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, //
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63, //
    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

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

} // namespace rastrum
