#include "three_channel_candidates.h"

#include <immintrin.h>

namespace calmview {

namespace {

// Each 128-bit lane works on 16 pixels: its three 16-byte loads hold bytes 0..47 of those
// pixels.  A byte shuffle moves byte 3j + k of pixel j into the low byte of 16-bit lane j,
// zeroing the rest; adding the shuffles of k = 0, 1, 2 from each source gives the pixel sums.
// Masks for the first eight pixels (sources: bytes 0..15 and 16..31) and the last eight
// (sources: bytes 16..31 and 32..47).
struct ShuffleMasks {
    __m256i FirstFromA[3];
    __m256i FirstFromB[3];
    __m256i LastFromB[3];
    __m256i LastFromC[3];
};

__attribute__((target("avx2"))) __m256i MaskFor(int firstByte, int sourceStart) {
    alignas(32) int8_t bytes[32];
    for (int lane = 0; lane < 2; ++lane) {
        for (int j = 0; j < 8; ++j) {
            const int at = firstByte + 3 * j - sourceStart;
            bytes[lane * 16 + 2 * j] = int8_t(at >= 0 && at < 16 ? at : -128);
            bytes[lane * 16 + 2 * j + 1] = -128;
        }
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i *>(bytes));
}

__attribute__((target("avx2"))) ShuffleMasks MakeMasks() {
    ShuffleMasks masks;
    for (int k = 0; k < 3; ++k) {
        masks.FirstFromA[k] = MaskFor(k, 0);
        masks.FirstFromB[k] = MaskFor(k, 16);
        masks.LastFromB[k] = MaskFor(24 + k, 16);
        masks.LastFromC[k] = MaskFor(24 + k, 32);
    }
    return masks;
}

// Bytes 16 x lane-half: the first 48 bytes go to lane 0, the next 48 to lane 1.
__attribute__((target("avx2"))) inline __m256i LoadPair(const uint8_t *bytes) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 48));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Pixel sums of 32 pixels: `first` holds pixels 0..7 and 16..23, `last` 8..15 and 24..31.
__attribute__((target("avx2"))) inline void PixelSums(const uint8_t *row, const ShuffleMasks &m,
                                                      __m256i &first, __m256i &last) {
    const __m256i a = LoadPair(row);
    const __m256i b = LoadPair(row + 16);
    const __m256i c = LoadPair(row + 32);
    first = _mm256_setzero_si256();
    last = _mm256_setzero_si256();
    for (int k = 0; k < 3; ++k) {
        first = _mm256_add_epi16(first, _mm256_shuffle_epi8(a, m.FirstFromA[k]));
        first = _mm256_add_epi16(first, _mm256_shuffle_epi8(b, m.FirstFromB[k]));
        last = _mm256_add_epi16(last, _mm256_shuffle_epi8(b, m.LastFromB[k]));
        last = _mm256_add_epi16(last, _mm256_shuffle_epi8(c, m.LastFromC[k]));
    }
}

__attribute__((target("avx2"))) inline __m256i Candidates(__m256i su, __m256i sd,
                                                          __m256i strength) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i positive =
        _mm256_and_si256(_mm256_cmpgt_epi16(su, zero), _mm256_cmpgt_epi16(sd, zero));
    const __m256i negative =
        _mm256_and_si256(_mm256_cmpgt_epi16(zero, su), _mm256_cmpgt_epi16(zero, sd));
    const __m256i smaller = _mm256_min_epi16(_mm256_abs_epi16(su), _mm256_abs_epi16(sd));
    return _mm256_and_si256(_mm256_or_si256(positive, negative),
                            _mm256_cmpgt_epi16(smaller, strength));
}

// Keeps the sums whose size exceeds `strength`, zeroes the others.
__attribute__((target("avx2"))) inline __m256i Strong(__m256i sums, __m256i strength) {
    return _mm256_and_si256(sums, _mm256_cmpgt_epi16(_mm256_abs_epi16(sums), strength));
}

__attribute__((target("avx2"))) inline void StoreEight(int32_t *to, __m128i eight) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), _mm256_cvtepi16_epi32(eight));
}

// Writes the 16-bit sums of pixels 0..7 (lane 0 of `first`), 8..15, 16..23 and 24..31 as
// 32-bit values in pixel order.
__attribute__((target("avx2"))) inline void StoreSums(__m256i first, __m256i last, int32_t *to) {
    StoreEight(to, _mm256_castsi256_si128(first));
    StoreEight(to + 8, _mm256_castsi256_si128(last));
    StoreEight(to + 16, _mm256_extracti128_si256(first, 1));
    StoreEight(to + 24, _mm256_extracti128_si256(last, 1));
}

} // namespace

__attribute__((target("avx2"))) void
ThreeChannelCandidatesAvx2(const uint8_t *cur, const uint8_t *up, const uint8_t *down,
                           size_t groups, int32_t strength, uint8_t *candidate, int32_t *strongUp,
                           int32_t *strongDown) {
    static const ShuffleMasks masks = MakeMasks();
    const __m256i strengthVector = _mm256_set1_epi16(int16_t(strength));
    const __m256i one = _mm256_set1_epi8(1);
    for (size_t g = 0; g < groups; ++g, cur += 96, up += 96, down += 96) {
        __m256i curFirst, curLast, upFirst, upLast, downFirst, downLast;
        PixelSums(cur, masks, curFirst, curLast);
        PixelSums(up, masks, upFirst, upLast);
        PixelSums(down, masks, downFirst, downLast);
        const __m256i suFirst = _mm256_sub_epi16(curFirst, upFirst);
        const __m256i suLast = _mm256_sub_epi16(curLast, upLast);
        const __m256i sdFirst = _mm256_sub_epi16(curFirst, downFirst);
        const __m256i sdLast = _mm256_sub_epi16(curLast, downLast);
        StoreSums(Strong(suFirst, strengthVector), Strong(suLast, strengthVector),
                  strongUp + g * 32);
        StoreSums(Strong(sdFirst, strengthVector), Strong(sdLast, strengthVector),
                  strongDown + g * 32);
        // Packing the first and last halves of each lane gives the flags in pixel order.
        const __m256i flags = _mm256_packs_epi16(Candidates(suFirst, sdFirst, strengthVector),
                                                 Candidates(suLast, sdLast, strengthVector));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(candidate + g * 32),
                            _mm256_and_si256(flags, one));
    }
}

} // namespace calmview
