// Huffman coding of one quantised block.  SSE2 (present on every x86-64 processor) gives every
// coefficient's size category, its value bits and a bit mask of the non-zero ones, all in
// natural order; the mask is turned into zig-zag order a byte at a time through tables, so the
// coder jumps from one non-zero coefficient to the next in zig-zag order and sends each code
// together with its value bits in one put.
#include <emmintrin.h>

#include "entropy_decoder.h"
#include "huffman_encoder.h"
#include "zigzag_flags.h"

namespace rastrum::encoder {

namespace {

constexpr int32_t kEndOfBlock = 0x00;
constexpr int32_t kZeroRun = 0xF0;

struct PreparedBlock {
    alignas(16) uint16_t Bits[64]; // by natural position: v, or v - 1 for negative v, cut to size
    alignas(16) uint8_t Sizes[64]; // by natural position: size categories
    uint64_t NonZero;              // bit k: the AC coefficient at zig-zag position k is not 0
    bool TooLarge;                 // a coefficient of -32768, which no size category holds
};

// Size categories and value bits of eight coefficients.  Converted to float (exact below 2^24),
// a magnitude m >= 1 has the exponent 127 + floor(log2 m), from which come its size category
// and, with the mantissa cleared, 2^(size - 1); a negative value's bits are v + 2^size - 1.
inline void SizeAndBits(__m128i v, __m128i &sizes, __m128i &bits) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sign = _mm_srai_epi16(v, 15);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(v, sign), sign);
    const __m128i exponentMask = _mm_set1_epi32(0x7F800000);
    const __m128i bias = _mm_set1_epi32(126);
    const __m128i one = _mm_set1_epi32(1);
    __m128i size[2];
    __m128i mask[2];
    for (int half = 0; half < 2; ++half) {
        const __m128i wide =
            half == 0 ? _mm_unpacklo_epi16(magnitude, zero) : _mm_unpackhi_epi16(magnitude, zero);
        const __m128i asFloat = _mm_castps_si128(_mm_cvtepi32_ps(wide));
        size[half] = _mm_sub_epi32(_mm_srli_epi32(asFloat, 23), bias);
        const __m128i halfPower =
            _mm_cvttps_epi32(_mm_castsi128_ps(_mm_and_si128(asFloat, exponentMask)));
        mask[half] = _mm_sub_epi32(_mm_slli_epi32(halfPower, 1), one);
    }
    sizes = _mm_max_epi16(_mm_packs_epi32(size[0], size[1]), zero);
    bits = _mm_add_epi16(v, _mm_and_si128(sign, _mm_packs_epi32(mask[0], mask[1])));
}

// `block` holds the coefficients in natural order.
void Prepare(const int16_t *block, PreparedBlock &prepared) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i largest = _mm_set1_epi16(15);
    uint64_t zeros = 0;
    __m128i tooLarge = zero;
    for (int group = 0; group < 4; ++group) {
        __m128i sizes[2];
        __m128i isZero[2];
        for (int half = 0; half < 2; ++half) {
            const int first = 16 * group + 8 * half;
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + first));
            if (first == 0) {
                // The DC coefficient is coded as a difference, which may have any value.
                v = _mm_insert_epi16(v, 0, 0);
            }
            __m128i bits;
            SizeAndBits(v, sizes[half], bits);
            _mm_store_si128(reinterpret_cast<__m128i *>(prepared.Bits + first), bits);
            isZero[half] = _mm_cmpeq_epi16(v, zero);
            tooLarge = _mm_or_si128(tooLarge, _mm_cmpgt_epi16(sizes[half], largest));
        }
        _mm_store_si128(reinterpret_cast<__m128i *>(prepared.Sizes + 16 * group),
                        _mm_packus_epi16(sizes[0], sizes[1]));
        const __m128i zeroBytes = _mm_packs_epi16(isZero[0], isZero[1]);
        zeros |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(zeroBytes))} << (16 * group);
    }
    prepared.NonZero = ZigZagFlags(~zeros);
    prepared.TooLarge = _mm_movemask_epi8(tooLarge) != 0;
}

int32_t Fail(BitWriter &writer, int32_t result) {
    SaveBitWriter(writer);
    return result;
}

} // namespace

int32_t EncodeBlock(CodecStream &stream, const int16_t *block, int32_t *predictor,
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
    uint64_t pending = prepared.NonZero;
    int32_t last = 0;
    while (pending != 0) {
        const int32_t k = std::countr_zero(pending);
        pending &= pending - 1;
        int32_t run = k - last - 1;
        last = k;
        while (run > 15)
            [[unlikely]] {
                if (const int32_t result = PutSymbol(writer, ac, kZeroRun, 0);
                    result != CODEC_SUCCESS) {
                    return Fail(writer, result);
                }
                run -= 16;
            }
        const uint32_t natural = kZigZagToNatural[k];
        if (const int32_t result =
                PutSymbol(writer, ac, (run << 4) | prepared.Sizes[natural], prepared.Bits[natural]);
            result != CODEC_SUCCESS) {
            return Fail(writer, result);
        }
    }
    if (last != 63) {
        if (const int32_t result = PutSymbol(writer, ac, kEndOfBlock, 0); result != CODEC_SUCCESS) {
            return Fail(writer, result);
        }
    }
    SaveBitWriter(writer);
    return CODEC_SUCCESS;
}

} // namespace rastrum::encoder
