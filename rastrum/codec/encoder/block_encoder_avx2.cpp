// Huffman coding of one quantised block with AVX2: the 64 coefficients are put into zig-zag
// order by byte shuffles, and their size categories, value bits and non-zero flags are formed
// sixteen at a time in that order, so the coder steps from one non-zero coefficient to the next
// and reads its bits at its zig-zag position.  Each position also holds 16 times the position
// plus the size category, from which one subtraction gives the symbol with its run of zeros.
// The symbols, their order and the checks are those of EncodeBlock.
#include <immintrin.h>

#include "avx2_target.h"
#include "entropy_decoder.h"
#include "huffman_encoder.h"

namespace rastrum::encoder {

namespace {

constexpr int32_t kEndOfBlock = 0x00;
constexpr int32_t kZeroRun = 0xF0;

// Byte-shuffle masks that gather zig-zag positions 16 j .. 16 j + 15 from the natural rows: the
// low half of a 256-bit vector takes positions 16 j .. 16 j + 7, the high half the next eight,
// and mask [j][r] picks those found in row r (a row is loaded into both halves).
struct ZigZagShuffles {
    int8_t Mask[4][8][32];
    bool Used[4][8];
    constexpr ZigZagShuffles() : Mask{}, Used{} {
        for (int j = 0; j < 4; ++j) {
            for (int r = 0; r < 8; ++r) {
                for (int byte = 0; byte < 32; ++byte) {
                    Mask[j][r][byte] = -128; // a zero byte
                }
                for (int i = 0; i < 16; ++i) {
                    const int natural = kZigZagToNatural[16 * j + i];
                    if (natural / 8 != r) {
                        continue;
                    }
                    // Lane-relative: bytes 16..31 select from the high half's copy of the row.
                    const int lanePosition = i % 8;
                    const int target = (i / 8) * 16 + 2 * lanePosition;
                    Mask[j][r][target] = static_cast<int8_t>(2 * (natural % 8));
                    Mask[j][r][target + 1] = static_cast<int8_t>(2 * (natural % 8) + 1);
                    Used[j][r] = true;
                }
            }
        }
    }
};

constexpr ZigZagShuffles kShuffles;

struct PreparedBlock {
    alignas(32) uint16_t Bits[64]; // by zig-zag position: v, or v - 1 for negative v, cut to size
    // By zig-zag position k: 16 k + the size category.  For a coefficient whose predecessor
    // sent (or the DC) sits at position p, subtracting 16 (p + 1) leaves 16 x run + size: the
    // symbol (run modulo 16, size) plus 256 times the number of ZRL symbols that go first.
    alignas(32) uint16_t PlacedSizes[64];
    uint64_t NonZero; // bit k: the AC coefficient at zig-zag position k is not 0
    bool TooLarge;    // an AC coefficient of -32768, which no size category holds
    bool LongRuns;    // a non-zero AC coefficient follows 16 or more zeros (needs ZRL symbols)
};

// Size categories and value bits of sixteen coefficients, as EncodeBlock's SSE2 form computes
// them for eight: the exponent of the magnitude converted to float gives the size category, and
// with the mantissa cleared 2^(size - 1), from which a negative value's bits v + 2^size - 1.
RASTRUM_AVX2 inline void SizeAndBits(__m256i v, __m256i &sizes, __m256i &bits) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sign = _mm256_srai_epi16(v, 15);
    const __m256i magnitude = _mm256_sub_epi16(_mm256_xor_si256(v, sign), sign);
    const __m256i exponentMask = _mm256_set1_epi32(0x7F800000);
    const __m256i bias = _mm256_set1_epi32(126);
    const __m256i one = _mm256_set1_epi32(1);
    __m256i size[2];
    __m256i mask[2];
    for (int half = 0; half < 2; ++half) {
        // Within each 128-bit half: unpacking and the packing below keep the lane order.
        const __m256i wide = half == 0 ? _mm256_unpacklo_epi16(magnitude, zero)
                                       : _mm256_unpackhi_epi16(magnitude, zero);
        const __m256i asFloat = _mm256_castps_si256(_mm256_cvtepi32_ps(wide));
        size[half] = _mm256_sub_epi32(_mm256_srli_epi32(asFloat, 23), bias);
        const __m256i halfPower =
            _mm256_cvttps_epi32(_mm256_castsi256_ps(_mm256_and_si256(asFloat, exponentMask)));
        mask[half] = _mm256_sub_epi32(_mm256_slli_epi32(halfPower, 1), one);
    }
    sizes = _mm256_max_epi16(_mm256_packs_epi32(size[0], size[1]), zero);
    bits = _mm256_add_epi16(v, _mm256_and_si256(sign, _mm256_packs_epi32(mask[0], mask[1])));
}

// Zig-zag positions 16 j .. 16 j + 15 of the block whose rows are in `rows` (each in both
// halves).
template <int J> RASTRUM_AVX2 inline __m256i GatherZigZag(const __m256i rows[8]) {
    __m256i gathered = _mm256_setzero_si256();
    for (int r = 0; r < 8; ++r) {
        if (kShuffles.Used[J][r]) {
            const __m256i mask =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kShuffles.Mask[J][r]));
            gathered = _mm256_or_si256(gathered, _mm256_shuffle_epi8(rows[r], mask));
        }
    }
    return gathered;
}

// Non-zero flags of 32 zig-zag positions held in two vectors, one bit each, in order.
RASTRUM_AVX2 inline uint32_t NonZeroFlags(__m256i first, __m256i second) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i zeros =
        _mm256_packs_epi16(_mm256_cmpeq_epi16(first, zero), _mm256_cmpeq_epi16(second, zero));
    // packs interleaves the halves: [first low, second low, first high, second high].
    const __m256i ordered = _mm256_permute4x64_epi64(zeros, 0xD8);
    return ~static_cast<uint32_t>(_mm256_movemask_epi8(ordered));
}

// True when a non-zero AC coefficient follows 16 or more zeros, given the non-zero flags in
// zig-zag order (bit 0 standing for the DC): bit i of `zeroRuns` ends up set when positions
// i .. i + 15 are all zero, and such a run needs ZRL symbols when a flag lies beyond it.
inline bool HasLongRuns(uint64_t nonZero) {
    uint64_t zeroRuns = ~nonZero;
    zeroRuns &= zeroRuns >> 1;
    zeroRuns &= zeroRuns >> 2;
    zeroRuns &= zeroRuns >> 4;
    zeroRuns &= zeroRuns >> 8;
    if (zeroRuns == 0) {
        return false;
    }
    const int firstRun = std::countr_zero(zeroRuns);
    return firstRun + 16 < 64 && (nonZero >> (firstRun + 16)) != 0;
}

RASTRUM_AVX2 void Prepare(const int16_t *block, PreparedBlock &prepared) {
    __m256i rows[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 8 * r)));
    }
    __m256i zigzag[4] = {GatherZigZag<0>(rows), GatherZigZag<1>(rows), GatherZigZag<2>(rows),
                         GatherZigZag<3>(rows)};
    // The DC coefficient is coded as a difference, which may have any value.
    zigzag[0] = _mm256_and_si256(zigzag[0], _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                              -1, -1, -1, -1, -1, -1));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i smallest = _mm256_set1_epi16(INT16_MIN);
    __m256i tooLarge = zero;
    for (int j = 0; j < 4; ++j) {
        __m256i sizes;
        __m256i bits;
        SizeAndBits(zigzag[j], sizes, bits);
        const __m256i placed =
            _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(256 * j)),
                             _mm256_setr_epi16(0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176,
                                               192, 208, 224, 240));
        _mm256_store_si256(reinterpret_cast<__m256i *>(prepared.PlacedSizes + 16 * j),
                           _mm256_add_epi16(placed, sizes));
        _mm256_store_si256(reinterpret_cast<__m256i *>(prepared.Bits + 16 * j), bits);
        tooLarge = _mm256_or_si256(tooLarge, _mm256_cmpeq_epi16(zigzag[j], smallest));
    }
    prepared.NonZero = uint64_t{NonZeroFlags(zigzag[0], zigzag[1])} |
                       uint64_t{NonZeroFlags(zigzag[2], zigzag[3])} << 32;
    prepared.TooLarge = !_mm256_testz_si256(tooLarge, tooLarge);
    prepared.LongRuns = HasLongRuns(prepared.NonZero | 1u);
}

// 16 (k + 1) by position k, read rather than computed: one load in the coder's loop takes the
// place of three operations.
struct NextPlaces {
    uint16_t Of[64];
    constexpr NextPlaces() : Of{} {
        for (int k = 0; k < 64; ++k) {
            Of[k] = static_cast<uint16_t>(16 * (k + 1));
        }
    }
};
constexpr NextPlaces kNextPlace;

// The AC coefficients' symbols in zig-zag order, with ZRL symbols before runs of 16 or more
// zeros; a block without such runs (most blocks) takes the form without their check.
template <bool LongRuns>
RASTRUM_AVX2 inline int32_t CodeAcCoefficients(BitWriter &writer, const PreparedBlock &prepared,
                                               const HuffmanTable &ac) {
    uint64_t pending = prepared.NonZero;
    size_t sentPlace = 16; // 16 (p + 1) for the position p of the coefficient sent last
    while (pending != 0) {
        const auto k = static_cast<size_t>(std::countr_zero(pending));
        pending &= pending - 1;
        size_t symbol = prepared.PlacedSizes[k] - sentPlace;
        sentPlace = kNextPlace.Of[k];
        if constexpr (LongRuns) {
            if (symbol > 255) {
                for (size_t zeroRuns = symbol >> 8; zeroRuns > 0; --zeroRuns) {
                    if (const int32_t result = PutSymbol(writer, ac, kZeroRun, 0);
                        result != CODEC_SUCCESS) {
                        return result;
                    }
                }
                symbol &= 255;
            }
        }
        if (const int32_t result = PutSymbol(writer, ac, symbol, prepared.Bits[k]);
            result != CODEC_SUCCESS) {
            return result;
        }
    }
    return CODEC_SUCCESS;
}

int32_t Fail(BitWriter &writer, int32_t result) {
    SaveBitWriter(writer);
    return result;
}

} // namespace

RASTRUM_AVX2 int32_t EncodeBlockAvx2(CodecStream &stream, const int16_t *block, int32_t *predictor,
                                     const HuffmanTable &dc, const HuffmanTable &ac) {
    const int32_t dcValue = block[0];
    PreparedBlock prepared;
    Prepare(block, prepared);
    const int32_t difference = dcValue - *predictor;
    const int32_t dcSize =
        SizeCategory(static_cast<uint32_t>(difference < 0 ? -difference : difference));
    if (prepared.TooLarge || dcSize > 15) {
        return CODEC_DATA_ERROR;
    }
    *predictor = dcValue;

    BitWriter writer = LoadBitWriter(stream);
    if (const int32_t result = PutSymbol(writer, dc, dcSize, ValueBits(difference, dcSize));
        result != CODEC_SUCCESS) {
        return Fail(writer, result);
    }
    const int32_t acResult = prepared.LongRuns ? CodeAcCoefficients<true>(writer, prepared, ac)
                                               : CodeAcCoefficients<false>(writer, prepared, ac);
    if (acResult != CODEC_SUCCESS) {
        return Fail(writer, acResult);
    }
    // No end of block after a coefficient in the last position.
    if ((prepared.NonZero >> 63) == 0) {
        if (const int32_t result = PutSymbol(writer, ac, kEndOfBlock, 0); result != CODEC_SUCCESS) {
            return Fail(writer, result);
        }
    }
    SaveBitWriter(writer);
    return CODEC_SUCCESS;
}

} // namespace rastrum::encoder
