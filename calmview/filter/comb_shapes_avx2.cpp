/*
 * Computes the same marks and own-field differences as MarkCombs for three-byte pixels, 32 pixels
 * per loop step. Each row's 96 bytes are loaded as three 256-bit parts, with lane 0 holding pixels
 * 0..15 and lane 1 pixels 16..31. Precomputed shuffle masks turn the parts into per-pixel 16-bit
 * channel sums, keeping pixels 0..7 and 8..15 of each lane in separate registers, and Marks
 * applies the scalar test to those sums. The halves are then put back in pixel order: the marks by
 * a saturating pack, the own differences by 128-bit permutes.
 */
#include <immintrin.h>

#include "comb_shapes.h"

namespace calmview {

namespace {

// A group is 32 pixels, 96 bytes.  Each 128-bit lane takes 16 pixels: lane 0 bytes 0..47,
// lane 1 bytes 48..95, each as three 16-byte parts.  Byte shuffles move byte 3j + k of pixel j
// into the low byte of 16-bit lane j (the rest zero); the sum over k gives the pixel's sum.
// `First` sums pixels 0..7 of a lane (from parts 0 and 1), `Last` pixels 8..15 (parts 1, 2).
struct Gather {
    __m256i FirstFromPart0[3];
    __m256i FirstFromPart1[3];
    __m256i LastFromPart1[3];
    __m256i LastFromPart2[3];
};

// Builds one shuffle control. For 16-bit lane j of each 128-bit lane it selects byte firstByte +
// 3j of that lane, counted from partStart, or else -128, which makes the shuffle write zero when
// that byte lies in another part.
__attribute__((target("avx2"))) __m256i GatherMask(int firstByte, int partStart) {
    alignas(32) int8_t bytes[32];
    for (int lane = 0; lane < 2; ++lane) {
        for (int j = 0; j < 8; ++j) {
            const int at = firstByte + 3 * j - partStart;
            bytes[lane * 16 + 2 * j] = int8_t(at >= 0 && at < 16 ? at : -128);
            bytes[lane * 16 + 2 * j + 1] = -128; // zero
        }
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i *>(bytes));
}

// For pixel 5 and k = 1 the byte is 16, so FirstFromPart0 zeroes it and FirstFromPart1 takes it as
// byte 0. Adding both masks' results therefore counts each byte once, including pixels 5 and 10,
// which straddle two parts.
__attribute__((target("avx2"))) Gather MakeGather() {
    Gather g;
    for (int k = 0; k < 3; ++k) {
        g.FirstFromPart0[k] = GatherMask(k, 0);
        g.FirstFromPart1[k] = GatherMask(k, 16);
        g.LastFromPart1[k] = GatherMask(24 + k, 16);
        g.LastFromPart2[k] = GatherMask(24 + k, 32);
    }
    return g;
}

struct Parts {
    __m256i P0, P1, P2;
};

__attribute__((target("avx2"))) inline __m256i LoadLanes(const uint8_t *bytes) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 48));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

__attribute__((target("avx2"))) inline Parts LoadGroup(const uint8_t *bytes) {
    return {LoadLanes(bytes), LoadLanes(bytes + 16), LoadLanes(bytes + 32)};
}

__attribute__((target("avx2"))) inline __m256i AbsoluteDifference(__m256i a, __m256i b) {
    // Taking max minus min avoids the wraparound that a plain 8-bit subtraction would give when b
    // is larger.
    return _mm256_sub_epi8(_mm256_max_epu8(a, b), _mm256_min_epu8(a, b));
}

__attribute__((target("avx2"))) inline Parts AbsoluteDifferences(const Parts &a, const Parts &b) {
    return {AbsoluteDifference(a.P0, b.P0), AbsoluteDifference(a.P1, b.P1),
            AbsoluteDifference(a.P2, b.P2)};
}

__attribute__((target("avx2"))) inline void PixelSums(const Parts &p, const Gather &g,
                                                      __m256i &first, __m256i &last) {
    first = _mm256_setzero_si256();
    last = _mm256_setzero_si256();
    // Sums stay within 3 x 255 = 765, so the 16-bit lanes never overflow, and the differences and
    // threefold own sums in Marks also stay within signed 16 bits.
    for (int k = 0; k < 3; ++k) {
        first = _mm256_add_epi16(first, _mm256_shuffle_epi8(p.P0, g.FirstFromPart0[k]));
        first = _mm256_add_epi16(first, _mm256_shuffle_epi8(p.P1, g.FirstFromPart1[k]));
        last = _mm256_add_epi16(last, _mm256_shuffle_epi8(p.P1, g.LastFromPart1[k]));
        last = _mm256_add_epi16(last, _mm256_shuffle_epi8(p.P2, g.LastFromPart2[k]));
    }
}

// kNoComb, kComb or kCombShapedDetail in each 16-bit lane.
__attribute__((target("avx2"))) inline __m256i
Marks(__m256i cur, __m256i up, __m256i down, __m256i ownUp, __m256i ownDown, __m256i strength) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sumUp = _mm256_sub_epi16(cur, up);
    const __m256i sumDown = _mm256_sub_epi16(cur, down);
    // A zero sum on either side fails both sign tests, so that pixel is never shaped, just as in
    // the scalar code.
    const __m256i positive =
        _mm256_and_si256(_mm256_cmpgt_epi16(sumUp, zero), _mm256_cmpgt_epi16(sumDown, zero));
    const __m256i negative =
        _mm256_and_si256(_mm256_cmpgt_epi16(zero, sumUp), _mm256_cmpgt_epi16(zero, sumDown));
    const __m256i smaller = _mm256_min_epi16(_mm256_abs_epi16(sumUp), _mm256_abs_epi16(sumDown));
    const __m256i shaped = _mm256_and_si256(_mm256_or_si256(positive, negative),
                                            _mm256_cmpgt_epi16(smaller, strength));
    const __m256i own = _mm256_min_epi16(ownUp, ownDown);
    const __m256i agrees =
        _mm256_cmpgt_epi16(smaller, _mm256_add_epi16(own, _mm256_add_epi16(own, own)));
    // Shaped alone gives 2; shaped and agreeing 2 ^ 3 = 1.
    return _mm256_xor_si256(
        _mm256_and_si256(shaped, _mm256_set1_epi16(2)),
        _mm256_and_si256(_mm256_and_si256(shaped, agrees), _mm256_set1_epi16(3)));
}

// Stores 16-bit values of pixels 0..7 (lane 0 of `first`), 8..15 (lane 0 of `last`), 16..23
// and 24..31 in pixel order.
__attribute__((target("avx2"))) inline void StoreInPixelOrder(__m256i first, __m256i last,
                                                              uint16_t *to) {
    // Selector 0x20 joins the low lanes of first and last (pixels 0..15), and 0x31 joins the high
    // lanes (pixels 16..31).
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to),
                        _mm256_permute2x128_si256(first, last, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 16),
                        _mm256_permute2x128_si256(first, last, 0x31));
}

} // namespace

__attribute__((target("avx2"))) void MarkCombsAvx2(const CombRows &rows, size_t groups,
                                                   int32_t strength, uint8_t *marks,
                                                   uint16_t *ownDifferences) {
    // Built once, on the first call, and shared by every later call.
    static const Gather gather = MakeGather();
    const __m256i strengthVector = _mm256_set1_epi16(int16_t(strength));
    for (size_t g = 0; g < groups; ++g) {
        // Each step reads 96 bytes from each of the five rows and writes 32 marks and 32 own
        // differences, so the rows must hold groups x 96 bytes.
        const size_t at = g * 96;
        const Parts cur = LoadGroup(rows.Cur + at);
        __m256i curFirst, curLast, upFirst, upLast, downFirst, downLast;
        __m256i ownUpFirst, ownUpLast, ownDownFirst, ownDownLast;
        PixelSums(cur, gather, curFirst, curLast);
        PixelSums(LoadGroup(rows.Up + at), gather, upFirst, upLast);
        PixelSums(LoadGroup(rows.Down + at), gather, downFirst, downLast);
        // Taking the per-byte unsigned difference before summing gives the same sum of absolute
        // channel differences as the scalar loop.
        PixelSums(AbsoluteDifferences(cur, LoadGroup(rows.OwnUp + at)), gather, ownUpFirst,
                  ownUpLast);
        PixelSums(AbsoluteDifferences(cur, LoadGroup(rows.OwnDown + at)), gather, ownDownFirst,
                  ownDownLast);
        const __m256i first =
            Marks(curFirst, upFirst, downFirst, ownUpFirst, ownDownFirst, strengthVector);
        const __m256i last =
            Marks(curLast, upLast, downLast, ownUpLast, ownDownLast, strengthVector);
        StoreInPixelOrder(_mm256_min_epi16(ownUpFirst, ownDownFirst),
                          _mm256_min_epi16(ownUpLast, ownDownLast), ownDifferences + g * 32);
        // Packing the first and last halves of each lane puts the marks in pixel order.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(marks + g * 32),
                            _mm256_packs_epi16(first, last));
    }
}

} // namespace calmview
