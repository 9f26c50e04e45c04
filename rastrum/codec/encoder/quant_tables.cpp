// Quality scaling of the quantisation tables and their preparation for the quantiser.
#include <cstring>

#include "entropy_decoder.h"
#include "forward_dct.h"

namespace rastrum::encoder {

// Close to 4096 / (s(u) s(v)) for the natural position Z(i) = 8u + v, s(0) = 1 and
// s(k) = sqrt(2) cos(k pi / 16); these exact values decide the coded coefficients of method A.
const int32_t kAanFactors[64] = {4096,  2953,  2953,  3134,  2129,  3134,  3483,  2260, //
                                 2260,  3483,  4096,  2511,  2399,  2511,  4096,  5213, //
                                 2953,  2666,  2666,  2953,  5213,  7568,  3758,  3134, //
                                 2962,  3134,  3758,  7568,  14846, 5456,  3990,  3483, //
                                 3483,  3990,  5456,  14846, 10703, 5792,  4433,  4096, //
                                 4433,  5792,  10703, 11362, 6436,  5213,  5213,  6436, //
                                 11362, 12625, 7568,  6635,  7568,  12625, 14846, 9632, //
                                 9632,  14846, 18895, 13984, 18895, 27432, 27432, 53810};

void ScaleQuantTable(int32_t quality, const uint8_t *base, int16_t *scaled) {
    const int32_t q = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    const int32_t scale = q < 50 ? 5000 / q : 200 - 2 * q;
    for (int i = 0; i < 64; ++i) {
        const int32_t value = (scale * base[i] + 50) / 100;
        scaled[i] = static_cast<int16_t>(value < 1 ? 1 : value > 255 ? 255 : value);
    }
}

namespace {

// Entries stay unsigned: the reciprocal of a 1 at the highest frequency of method A (53810)
// needs all 16 bits.
int16_t Unsigned16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// A scaled entry below 1 cannot come from ScaleQuantTable; it is taken as 1 so that a damaged
// table never divides by zero.
int32_t Divisor(int16_t entry) {
    return entry < 1 ? 1 : entry;
}

} // namespace

void PrepareQuantTableA(int16_t *table) {
    int16_t scaled[64];
    std::memcpy(scaled, table, sizeof scaled);
    for (int i = 0; i < 64; ++i) {
        const int32_t q = Divisor(scaled[i]);
        table[kZigZagToNatural[i]] = Unsigned16((q / 2 + kAanFactors[i]) / q);
    }
}

void PrepareQuantTableB(int16_t *table) {
    int16_t scaled[64];
    std::memcpy(scaled, table, sizeof scaled);
    for (int i = 0; i < 64; ++i) {
        table[kZigZagToNatural[i]] = Unsigned16(32768 / Divisor(scaled[i]));
    }
}

} // namespace rastrum::encoder
