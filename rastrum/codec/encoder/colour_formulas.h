// The encoder's colour formulas for one pixel, in signed integer arithmetic with arithmetic
// shifts.  They give level-shifted samples: Y is rounded with the shift of -128 included
// (32640 = 127.5 x 256), Cb and Cr are rounded and centred on 0.  Nothing is clamped.
#pragma once

#include <cstdint>

namespace rastrum::encoder {

inline int32_t LumaOf(int32_t r, int32_t g, int32_t b) {
    return (77 * r + 150 * g + 29 * b - 32640) >> 8;
}

inline int32_t BlueDifferenceOf(int32_t r, int32_t g, int32_t b) {
    return (128 * b - 43 * r - 85 * g + 128) >> 8;
}

inline int32_t RedDifferenceOf(int32_t r, int32_t g, int32_t b) {
    return (128 * r - 107 * g - 21 * b + 128) >> 8;
}

} // namespace rastrum::encoder
