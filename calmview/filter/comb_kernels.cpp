/*
 * Plain per-byte forms of the comb kernels. JudgeRow marks each pixel of a replaced-field row and
 * sums its evidence per segment of kSegmentPixels pixels. MeanOfRows and MatchShifts measure how
 * well the kept rows' mean explains each segment, where it stands or shifted by one or two pixels.
 * CombInterpolation turns these sums into movement decisions and calls InterpolateRun for the runs
 * it rebuilds.
 */
#include "comb_kernels.h"

#include <algorithm>
#include <cstdlib>

namespace calmview {

void JudgeRow(const CombRows &rows, size_t count, int channels, int32_t strength, uint8_t *marks,
              SegmentSums *segments) {
    // Segments count from the first pixel the rows point at; the last may be short, and Pixels
    // holds its true count, e.g. count 30 gives 16 and 14.
    for (size_t first = 0, segment = 0; first < count; first += kSegmentPixels, ++segment) {
        SegmentSums sums;
        const size_t last = std::min(count, first + kSegmentPixels);
        sums.Pixels = int32_t(last - first);
        for (size_t x = first; x < last; ++x) {
            const size_t p = x * size_t(channels);
            int32_t sumUp = 0;
            int32_t sumDown = 0;
            int32_t own = 0;
            for (int k = 0; k < channels; ++k) {
                const int c = rows.Cur[p + k];
                const int up = rows.Up[p + k];
                const int down = rows.Down[p + k];
                sumUp += c - up;
                sumDown += c - down;
                own += std::min(std::abs(c - rows.OwnUp[p + k]), std::abs(c - rows.OwnDown[p + k]));
                sums.Across += std::abs(c - up) + std::abs(c - down);
                sums.Within += std::abs(up - down);
            }
            // own is already the per-channel smaller difference to the own-field rows, summed, so
            // it joins Within once per pixel.
            sums.Within += own;
            // A zero difference on either side is neither sign, so such a pixel never combs.
            const bool sameSide = (sumUp > 0 && sumDown > 0) || (sumUp < 0 && sumDown < 0);
            const int32_t smaller = std::min(std::abs(sumUp), std::abs(sumDown));
            if (!sameSide || smaller <= strength) {
                marks[x] = kNoComb;
            } else if (3 * own < smaller) {
                marks[x] = kComb;
                ++sums.Combs;
            } else {
                marks[x] = kCombShapedDetail;
                sums.Detail = true;
            }
        }
        segments[segment] = sums;
    }
}

namespace {

// Summed |cur - mean| of pixels first .. last - 1, the mean read `shift` pixels further on.
int64_t MeanDistance(const uint8_t *cur, const uint8_t *mean, size_t first, size_t last,
                     int channels, ptrdiff_t shift) {
    int64_t sum = 0;
    const ptrdiff_t offset = shift * channels;
    for (size_t i = first * size_t(channels); i < last * size_t(channels); ++i) {
        // Only the mean is read shifted; cur stays at its own pixels.
        sum += std::abs(int(cur[i]) - int(mean[ptrdiff_t(i) + offset]));
    }
    return sum;
}

} // namespace

void MeanOfRows(const uint8_t *up, const uint8_t *down, size_t bytes, uint8_t *mean) {
    for (size_t i = 0; i < bytes; ++i) {
        mean[i] = uint8_t((up[i] + down[i] + 1) >> 1);
    }
}

void MatchShiftsOfSegment(const uint8_t *cur, const uint8_t *mean, size_t width, int channels,
                          size_t segment, SegmentSums &sums) {
    const size_t first = 1 + segment * kSegmentPixels;
    const size_t last = std::min(width - 1, first + kSegmentPixels);
    sums.Still = MeanDistance(cur, mean, first, last, channels, 0);
    sums.Shifted = sums.Still;
    bool any = false;
    for (ptrdiff_t shift : {-2, -1, 1, 2}) {
        // Segment 0 starts at pixel 1, so shift -2 is skipped there; a segment ending at width - 1
        // skips +2.
        if (ptrdiff_t(first) + shift < 0 || ptrdiff_t(last) + shift > ptrdiff_t(width)) {
            continue;
        }
        const int64_t distance = MeanDistance(cur, mean, first, last, channels, shift);
        // The first shift that fits replaces the copy of Still, so Shifted stays Still only when
        // no shift fits.
        sums.Shifted = any ? std::min(sums.Shifted, distance) : distance;
        any = true;
    }
}

void MatchShifts(const uint8_t *cur, const uint8_t *mean, size_t width, int channels,
                 SegmentSums *sums) {
    // Fewer than 3 pixels leave no pixel between the first and last columns, hence no segments.
    const size_t segments = width >= 3 ? (width - 2 + kSegmentPixels - 1) / kSegmentPixels : 0;
    for (size_t segment = 0; segment < segments; ++segment) {
        MatchShiftsOfSegment(cur, mean, width, channels, segment, sums[segment]);
    }
}

void InterpolateRun(const uint8_t *farAbove, const uint8_t *above, const uint8_t *below,
                    const uint8_t *farBelow, size_t bytes, uint8_t *target) {
    for (size_t i = 0; i < bytes; ++i) {
        const int a = above[i];
        const int b = below[i];
        // The bend on each side.  Where both bend alike, upper + lower is the four-row
        // interpolation's correction of the average; it is held to three times the smaller
        // bend, so a line one row high, which bends one side only, is not smeared into the
        // rebuilt row.
        const int upper = a - farAbove[i];
        const int lower = b - farBelow[i];
        const int sum = upper + lower;
        // Example: upper 4 and lower 6 give 10, 12 and 18, so bend 10; upper 4 and lower -2 give
        // 2, 12 and -6, mixed signs, so both terms are 0.
        const int bend = std::max(std::min({sum, 3 * upper, 3 * lower}), 0) +
                         std::min(std::max({sum, 3 * upper, 3 * lower}), 0);
        // An arithmetic shift floors, so + 16 rounds halves up, negative sums included.
        const int value = (16 * (a + b) + bend + 16) >> 5;
        // Example: a 100, b 110, bend 10 give (3360 + 26) >> 5 = 105, already within 100 .. 110.
        target[i] = uint8_t(std::clamp(value, std::min(a, b), std::max(a, b)));
    }
}

} // namespace calmview
