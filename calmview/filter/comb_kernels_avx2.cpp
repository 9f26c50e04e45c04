#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "comb_kernels.h"

namespace calmview {

namespace {

// A group is 32 pixels, 96 bytes.  Each 128-bit lane takes 16 pixels: lane 0 bytes 0..47,
// lane 1 bytes 48..95, each as three 16-byte parts.
struct Parts {
    __m256i P0, P1, P2;
};

// Lane 1 reads from `secondLane` bytes on: 48 for the next segment, 0 to repeat the first.
__attribute__((target("avx2"))) inline __m256i LoadLanes(const uint8_t *bytes, size_t secondLane) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + secondLane));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

__attribute__((target("avx2"))) inline Parts LoadGroup(const uint8_t *bytes, size_t secondLane) {
    if (secondLane == 48) {
        // Two neighbouring segments: three whole loads, rearranged by 128-bit halves.
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 64));
        return {_mm256_blend_epi32(a, b, 0xF0), _mm256_permute2x128_si256(a, c, 0x21),
                _mm256_blend_epi32(b, c, 0xF0)};
    }
    return {LoadLanes(bytes, secondLane), LoadLanes(bytes + 16, secondLane),
            LoadLanes(bytes + 32, secondLane)};
}

__attribute__((target("avx2"))) inline __m256i AbsoluteDifference(__m256i a, __m256i b) {
    return _mm256_sub_epi8(_mm256_max_epu8(a, b), _mm256_min_epu8(a, b));
}

__attribute__((target("avx2"))) inline Parts AbsoluteDifferences(const Parts &a, const Parts &b) {
    return {AbsoluteDifference(a.P0, b.P0), AbsoluteDifference(a.P1, b.P1),
            AbsoluteDifference(a.P2, b.P2)};
}

// Per byte the smaller of two differences.
__attribute__((target("avx2"))) inline Parts Nearer(const Parts &a, const Parts &b) {
    return {_mm256_min_epu8(a.P0, b.P0), _mm256_min_epu8(a.P1, b.P1), _mm256_min_epu8(a.P2, b.P2)};
}

// The channel sums of the 16 pixels of each lane as 16-bit numbers: pixels 0..7 in `first`,
// 8..15 in `last`.  Byte shuffles spread four pixels at a time into (b, g, r, 0) quads; a
// multiply-add by ones sums the pairs in them, and a horizontal add the two pairs of a pixel.
__attribute__((target("avx2"))) inline void PixelSums(const Parts &p, __m256i &first,
                                                      __m256i &last) {
    const __m256i spread =
        _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2,
                         -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    const __m256i spreadLast =
        _mm256_setr_epi8(4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128, 4, 5, 6,
                         -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128);
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i pixels0 = _mm256_shuffle_epi8(p.P0, spread); // bytes 0..11
    const __m256i pixels4 = _mm256_shuffle_epi8(_mm256_alignr_epi8(p.P1, p.P0, 12), spread);
    const __m256i pixels8 = _mm256_shuffle_epi8(_mm256_alignr_epi8(p.P2, p.P1, 8), spread);
    const __m256i pixels12 = _mm256_shuffle_epi8(p.P2, spreadLast); // bytes 36..47
    first =
        _mm256_hadd_epi16(_mm256_maddubs_epi16(pixels0, ones), _mm256_maddubs_epi16(pixels4, ones));
    last = _mm256_hadd_epi16(_mm256_maddubs_epi16(pixels8, ones),
                             _mm256_maddubs_epi16(pixels12, ones));
}

// All ones in each 16-bit lane whose pixel stands out against both kept rows in the same
// direction by more than `strength`; `smaller` gets the smaller of the two sums' sizes.
__attribute__((target("avx2"))) inline __m256i CombShaped(__m256i cur, __m256i up, __m256i down,
                                                          __m256i strength, __m256i &smaller) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sumUp = _mm256_sub_epi16(cur, up);
    const __m256i sumDown = _mm256_sub_epi16(cur, down);
    const __m256i positive =
        _mm256_and_si256(_mm256_cmpgt_epi16(sumUp, zero), _mm256_cmpgt_epi16(sumDown, zero));
    const __m256i negative =
        _mm256_and_si256(_mm256_cmpgt_epi16(zero, sumUp), _mm256_cmpgt_epi16(zero, sumDown));
    smaller = _mm256_min_epi16(_mm256_abs_epi16(sumUp), _mm256_abs_epi16(sumDown));
    return _mm256_and_si256(_mm256_or_si256(positive, negative),
                            _mm256_cmpgt_epi16(smaller, strength));
}

// kNoComb, kComb or kCombShapedDetail in each 16-bit lane.
__attribute__((target("avx2"))) inline __m256i Marks(__m256i shaped, __m256i smaller, __m256i own) {
    const __m256i agrees =
        _mm256_cmpgt_epi16(smaller, _mm256_add_epi16(own, _mm256_add_epi16(own, own)));
    // Shaped alone gives 2; shaped and agreeing 2 ^ 3 = 1.
    return _mm256_xor_si256(
        _mm256_and_si256(shaped, _mm256_set1_epi16(2)),
        _mm256_and_si256(_mm256_and_si256(shaped, agrees), _mm256_set1_epi16(3)));
}

// The sum of the 64-bit elements of each 128-bit lane: lane 0 in `low`, lane 1 in `high`.
__attribute__((target("avx2"))) inline void LaneSums64(__m256i v, int64_t &low, int64_t &high) {
    low = _mm256_extract_epi64(v, 0) + _mm256_extract_epi64(v, 1);
    high = _mm256_extract_epi64(v, 2) + _mm256_extract_epi64(v, 3);
}

__attribute__((target("avx2"))) inline __m256i Sad(const Parts &a, const Parts &b) {
    return _mm256_add_epi64(
        _mm256_add_epi64(_mm256_sad_epu8(a.P0, b.P0), _mm256_sad_epu8(a.P1, b.P1)),
        _mm256_sad_epu8(a.P2, b.P2));
}

__attribute__((target("avx2"))) inline __m256i LoadWide(const uint8_t *from) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
}

} // namespace

__attribute__((target("avx2"))) static void JudgeSegmentsAvx2(const CombRows rows, size_t segments,
                                                              int32_t strength, uint8_t *marks,
                                                              SegmentSums *sums) {
    const __m256i strengthVector = _mm256_set1_epi16(int16_t(strength));
    // Two segments at a time; a last single one fills both lanes and keeps the first.
    for (size_t segment = 0; segment < segments; segment += 2) {
        const bool single = segment + 1 == segments;
        const size_t second = single ? 0 : 48;
        const size_t at = segment * 48;
        const Parts cur = LoadGroup(rows.Cur + at, second);
        const Parts up = LoadGroup(rows.Up + at, second);
        const Parts down = LoadGroup(rows.Down + at, second);
        const Parts own = Nearer(AbsoluteDifferences(cur, LoadGroup(rows.OwnUp + at, second)),
                                 AbsoluteDifferences(cur, LoadGroup(rows.OwnDown + at, second)));
        __m256i curFirst, curLast, upFirst, upLast, downFirst, downLast;
        PixelSums(cur, curFirst, curLast);
        PixelSums(up, upFirst, upLast);
        PixelSums(down, downFirst, downLast);
        __m256i smallerFirst, smallerLast;
        const __m256i shapedFirst =
            CombShaped(curFirst, upFirst, downFirst, strengthVector, smallerFirst);
        const __m256i shapedLast =
            CombShaped(curLast, upLast, downLast, strengthVector, smallerLast);
        // Packing the first and last halves of each lane puts the marks in pixel order:
        // lane 0 holds the first segment, lane 1 the second.  Without a comb-shaped pixel, as
        // in most of a still picture, the own field's sums are not needed.
        __m256i marked = _mm256_setzero_si256();
        if (!_mm256_testz_si256(_mm256_or_si256(shapedFirst, shapedLast),
                                _mm256_or_si256(shapedFirst, shapedLast))) {
            __m256i ownFirst, ownLast;
            PixelSums(own, ownFirst, ownLast);
            marked = _mm256_packs_epi16(Marks(shapedFirst, smallerFirst, ownFirst),
                                        Marks(shapedLast, smallerLast, ownLast));
        }
        if (single) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(marks + segment * 16),
                             _mm256_castsi256_si128(marked));
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(marks + segment * 16), marked);
        }

        const auto combs =
            uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(marked, _mm256_set1_epi8(kComb))));
        const auto details = uint32_t(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(marked, _mm256_set1_epi8(kCombShapedDetail))));
        int64_t acrossLow = 0, acrossHigh = 0, withinLow = 0, withinHigh = 0;
        const Parts zero{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
        LaneSums64(_mm256_add_epi64(Sad(cur, up), Sad(cur, down)), acrossLow, acrossHigh);
        LaneSums64(_mm256_add_epi64(Sad(up, down), Sad(own, zero)), withinLow, withinHigh);
        sums[segment] = {acrossLow, withinLow, __builtin_popcount(combs & 0xFFFFu),
                         int32_t(kSegmentPixels), (details & 0xFFFFu) != 0};
        if (!single) {
            sums[segment + 1] = {acrossHigh, withinHigh, __builtin_popcount(combs >> 16),
                                 int32_t(kSegmentPixels), (details >> 16) != 0};
        }
    }
}

__attribute__((target("avx2"))) void JudgeRowAvx2(const CombRows &rows, size_t count,
                                                  int32_t strength, uint8_t *marks,
                                                  SegmentSums *sums) {
    const size_t whole = count / kSegmentPixels;
    JudgeSegmentsAvx2(rows, whole, strength, marks, sums);
    const size_t rest = count - whole * kSegmentPixels;
    if (rest == 0) {
        return;
    }
    // The last, partial segment from copies padded with black: a black pixel in all five rows
    // is no comb and adds nothing to any sum.
    const size_t at = whole * kSegmentPixels * 3;
    uint8_t padded[5][kSegmentPixels * 3] = {};
    const uint8_t *from[5] = {rows.Cur, rows.Up, rows.Down, rows.OwnUp, rows.OwnDown};
    for (int r = 0; r < 5; ++r) {
        std::memcpy(padded[r], from[r] + at, rest * 3);
    }
    uint8_t paddedMarks[kSegmentPixels];
    JudgeSegmentsAvx2({padded[0], padded[1], padded[2], padded[3], padded[4]}, 1, strength,
                      paddedMarks, sums + whole);
    std::memcpy(marks + whole * kSegmentPixels, paddedMarks, rest);
    sums[whole].Pixels = int32_t(rest);
}

__attribute__((target("avx2"))) void MeanOfRowsAvx2(const uint8_t *up, const uint8_t *down,
                                                    size_t bytes, uint8_t *mean) {
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        _mm256_storeu_si256(
            reinterpret_cast<__m256i *>(mean + i),
            _mm256_avg_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(up + i)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(down + i))));
    }
    MeanOfRows(up + i, down + i, bytes - i, mean + i);
}

// Summed |cur - mean| over two neighbouring segments (96 bytes), the mean read `offset` bytes
// further on: the first segment's sum in the low 64 bits, the second's in the high.  Each
// 32-byte SAD gives four sums of 8 bytes; bytes 32..47 belong to the first segment, 48..63 to
// the second.
__attribute__((target("avx2"))) inline __m128i
PairMeanDistances(const uint8_t *cur, const uint8_t *mean, ptrdiff_t offset) {
    __m256i sads[3];
    for (int part = 0; part < 3; ++part) {
        sads[part] = _mm256_sad_epu8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cur + 32 * part)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mean + offset + 32 * part)));
    }
    const __m128i firstSums = _mm_add_epi64(
        _mm_add_epi64(_mm256_castsi256_si128(sads[0]), _mm256_extracti128_si256(sads[0], 1)),
        _mm256_castsi256_si128(sads[1]));
    const __m128i secondSums = _mm_add_epi64(
        _mm_add_epi64(_mm256_castsi256_si128(sads[2]), _mm256_extracti128_si256(sads[2], 1)),
        _mm256_extracti128_si256(sads[1], 1));
    return _mm_add_epi64(_mm_unpacklo_epi64(firstSums, secondSums),
                         _mm_unpackhi_epi64(firstSums, secondSums));
}

// Summed |cur - mean| over 64 bytes, the bytes outside the masks left out of the mean (and
// zero in cur).
__attribute__((target("avx2"))) static int64_t MaskedDistance(__m256i curLow, __m256i curHigh,
                                                              __m256i maskLow, __m256i maskHigh,
                                                              const uint8_t *mean) {
    const __m256i meanLow = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mean));
    const __m256i meanHigh = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mean + 32));
    const __m256i sad =
        _mm256_add_epi64(_mm256_sad_epu8(curLow, _mm256_and_si256(maskLow, meanLow)),
                         _mm256_sad_epu8(curHigh, _mm256_and_si256(maskHigh, meanHigh)));
    int64_t low = 0, high = 0;
    LaneSums64(sad, low, high);
    return low + high;
}

// MatchShiftsOfSegment for three-byte pixels, from copies of the segment and of the mean
// around it, padded with zeros; the bytes past the segment's end are masked out.
__attribute__((target("avx2"))) void MatchShiftsOfSegmentAvx2(const uint8_t *cur,
                                                              const uint8_t *mean, size_t width,
                                                              size_t segment, SegmentSums &sums) {
    constexpr ptrdiff_t kReach = 6; // two pixels
    const size_t first = 1 + segment * kSegmentPixels;
    const size_t last = std::min(width - 1, first + kSegmentPixels);
    const size_t bytes = (last - first) * 3;
    alignas(32) uint8_t curBytes[64] = {};
    alignas(32) uint8_t meanBytes[kReach + 64 + kReach] = {};
    std::memcpy(curBytes, cur + first * 3, bytes);
    // The mean from two pixels before the segment to two after, as far as the row goes.
    const ptrdiff_t from = std::max<ptrdiff_t>(ptrdiff_t(first * 3) - kReach, 0);
    const ptrdiff_t to = std::min<ptrdiff_t>(ptrdiff_t(last * 3) + kReach, ptrdiff_t(width * 3));
    std::memcpy(meanBytes + kReach + from - ptrdiff_t(first * 3), mean + from, size_t(to - from));
    const __m256i count = _mm256_set1_epi8(int8_t(bytes));
    const __m256i index =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i maskLow = _mm256_cmpgt_epi8(count, index);
    const __m256i maskHigh = _mm256_cmpgt_epi8(count, _mm256_add_epi8(index, _mm256_set1_epi8(32)));
    const __m256i curLow = _mm256_load_si256(reinterpret_cast<const __m256i *>(curBytes));
    const __m256i curHigh = _mm256_load_si256(reinterpret_cast<const __m256i *>(curBytes + 32));
    sums.Still = MaskedDistance(curLow, curHigh, maskLow, maskHigh, meanBytes + kReach);
    sums.Shifted = sums.Still;
    bool any = false;
    for (ptrdiff_t shift : {-2, -1, 1, 2}) {
        if (ptrdiff_t(first) + shift < 0 || ptrdiff_t(last) + shift > ptrdiff_t(width)) {
            continue;
        }
        const int64_t d =
            MaskedDistance(curLow, curHigh, maskLow, maskHigh, meanBytes + kReach + shift * 3);
        sums.Shifted = any ? std::min(sums.Shifted, d) : d;
        any = true;
    }
}

__attribute__((target("avx2"))) void MatchShiftsAvx2(const uint8_t *cur, const uint8_t *mean,
                                                     size_t width, SegmentSums *sums) {
    const size_t segments = width >= 3 ? (width - 2 + kSegmentPixels - 1) / kSegmentPixels : 0;
    // Two segments at a time where their shifted reads stay within the row: not the first
    // segment, which starts at pixel 1, nor the last ones; those go through padded copies.
    for (size_t segment = 0; segment < segments; ++segment) {
        const size_t first = 1 + segment * kSegmentPixels;
        const bool pairFits = first >= 2 && first + 2 * kSegmentPixels + 2 <= width;
        if (!pairFits) {
            MatchShiftsOfSegmentAvx2(cur, mean, width, segment, sums[segment]);
            continue;
        }
        const size_t at = first * 3;
        const __m128i still = PairMeanDistances(cur + at, mean + at, 0);
        // A segment's sum is below 2^32, so the smaller of two is the smaller of their low 32
        // bits (the high ones are zero).
        __m128i shifted = PairMeanDistances(cur + at, mean + at, -6);
        for (ptrdiff_t offset : {-3, 3, 6}) {
            shifted = _mm_min_epu32(shifted, PairMeanDistances(cur + at, mean + at, offset));
        }
        sums[segment].Still = _mm_cvtsi128_si64(still);
        sums[segment + 1].Still = _mm_extract_epi64(still, 1);
        sums[segment].Shifted = _mm_cvtsi128_si64(shifted);
        sums[segment + 1].Shifted = _mm_extract_epi64(shifted, 1);
        ++segment;
    }
}

__attribute__((target("avx2"))) static inline __m256i Load32(const uint8_t *from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
}

// InterpolateRun on 16-bit lanes, before the pack.
__attribute__((target("avx2"))) static inline __m256i InterpolateWide(__m256i farAbove, __m256i a,
                                                                      __m256i b, __m256i farBelow) {
    const __m256i upper = _mm256_sub_epi16(a, farAbove);
    const __m256i lower = _mm256_sub_epi16(b, farBelow);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sum = _mm256_add_epi16(upper, lower);
    const __m256i upper3 = _mm256_add_epi16(upper, _mm256_add_epi16(upper, upper));
    const __m256i lower3 = _mm256_add_epi16(lower, _mm256_add_epi16(lower, lower));
    const __m256i bend = _mm256_add_epi16(
        _mm256_max_epi16(_mm256_min_epi16(sum, _mm256_min_epi16(upper3, lower3)), zero),
        _mm256_min_epi16(_mm256_max_epi16(sum, _mm256_max_epi16(upper3, lower3)), zero));
    // 16 (a + b) + bend + 16 fits 16 bits: at most 8160 + 510 + 16.
    __m256i value = _mm256_add_epi16(_mm256_slli_epi16(_mm256_add_epi16(a, b), 4), bend);
    value = _mm256_srai_epi16(_mm256_add_epi16(value, _mm256_set1_epi16(16)), 5);
    return _mm256_max_epi16(_mm256_min_epi16(value, _mm256_max_epi16(a, b)),
                            _mm256_min_epi16(a, b));
}

__attribute__((target("avx2"))) void InterpolateRunAvx2(const uint8_t *farAbove,
                                                        const uint8_t *above, const uint8_t *below,
                                                        const uint8_t *farBelow, size_t bytes,
                                                        uint8_t *target) {
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
    // 32 bytes at a time: unpacking each lane's low and high halves and packing them again
    // keeps the bytes in place.
    for (; i + 32 <= bytes; i += 32) {
        const __m256i farA = Load32(farAbove + i);
        const __m256i a = Load32(above + i);
        const __m256i b = Load32(below + i);
        const __m256i farB = Load32(farBelow + i);
        const __m256i low =
            InterpolateWide(_mm256_unpacklo_epi8(farA, zero), _mm256_unpacklo_epi8(a, zero),
                            _mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(farB, zero));
        const __m256i high =
            InterpolateWide(_mm256_unpackhi_epi8(farA, zero), _mm256_unpackhi_epi8(a, zero),
                            _mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(farB, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(target + i),
                            _mm256_packus_epi16(low, high));
    }
    for (; i + 16 <= bytes; i += 16) {
        const __m256i value = InterpolateWide(LoadWide(farAbove + i), LoadWide(above + i),
                                              LoadWide(below + i), LoadWide(farBelow + i));
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(target + i),
            _mm_packus_epi16(_mm256_castsi256_si128(value), _mm256_extracti128_si256(value, 1)));
    }
    InterpolateRun(farAbove + i, above + i, below + i, farBelow + i, bytes - i, target + i);
}

} // namespace calmview
