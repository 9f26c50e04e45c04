// The per-row work of the comb-adaptive interpolation: judging a row of the replaced field and
// rebuilding runs of its pixels.  Each has a plain form and a form for processors with AVX2;
// both give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace calmview {

// Five rows of one picture: a row of the replaced field, the kept rows directly above and below
// it, and its own field's rows two above and two below.
struct CombRows {
    const uint8_t *Cur;
    const uint8_t *Up;
    const uint8_t *Down;
    const uint8_t *OwnUp;
    const uint8_t *OwnDown;
};

enum CombMark : uint8_t {
    kNoComb = 0,
    // The pixel stands out against both kept neighbours in the same direction, by more than
    // `strength` on the smaller side (differences summed over the channels), and differs from
    // its own field's rows (per channel the nearer one, summed) by less than a third of that.
    kComb = 1,
    // Stands out like a comb but differs as much from its own field: a line or fine detail.
    kCombShapedDetail = 2,
};

// A row is judged in segments of this many pixels.
constexpr size_t kSegmentPixels = 16;

struct SegmentSums {
    int64_t Across = 0; // summed absolute differences to the kept rows above and below
    int64_t Within = 0; // those between the kept rows, plus those to the own-field rows (per
                        // channel the smaller)
    int32_t Combs = 0;  // pixels marked kComb
    int32_t Pixels = 0;
    bool Detail = false; // some pixel marked kCombShapedDetail
    // How far the row is from the mean of the kept rows above and below: summed absolute
    // differences to (up + down + 1) >> 1 where they stand, and the smallest such sum with
    // the kept rows shifted by 1 or 2 pixels to either side (Still when no shift fits).
    int64_t Still = 0;
    int64_t Shifted = 0;
};

// Marks `count` pixels of the rows (pixels of `channels` bytes) and sums them into
// ceil(count / kSegmentPixels) segments.
void JudgeRow(const CombRows &rows, size_t count, int channels, int32_t strength, uint8_t *marks,
              SegmentSums *segments);

// The same for three-byte pixels on a processor with AVX2; `strength` at most 765.
void JudgeRowAvx2(const CombRows &rows, size_t count, int32_t strength, uint8_t *marks,
                  SegmentSums *sums);

// The rounded-up mean (up + down + 1) >> 1 of two rows, byte by byte.
void MeanOfRows(const uint8_t *up, const uint8_t *down, size_t bytes, uint8_t *mean);
void MeanOfRowsAvx2(const uint8_t *up, const uint8_t *down, size_t bytes, uint8_t *mean);

// Fills Still and Shifted of the segments of a row `width` pixels wide, whose segments start
// at pixel 1 and end before pixel width - 1, from the row and the MeanOfRows of the kept rows
// above and below it.  A shift counts where it stays within the row.
void MatchShifts(const uint8_t *cur, const uint8_t *mean, size_t width, int channels,
                 SegmentSums *sums);

// One segment of MatchShifts.
void MatchShiftsOfSegment(const uint8_t *cur, const uint8_t *mean, size_t width, int channels,
                          size_t segment, SegmentSums &sums);

// The same for three-byte pixels on a processor with AVX2.
void MatchShiftsAvx2(const uint8_t *cur, const uint8_t *mean, size_t width, SegmentSums *sums);

// Bytes 0 .. bytes - 1 of a rebuilt run: per byte the kept rows' interpolation
// (16 (a + b) + bend + 16) >> 5, held between a and b, where bend is the one of upper + lower,
// 3 upper and 3 lower (upper = a - farAbove, lower = b - farBelow) nearest to zero when all
// three have the same sign, else zero.
void InterpolateRun(const uint8_t *farAbove, const uint8_t *above, const uint8_t *below,
                    const uint8_t *farBelow, size_t bytes, uint8_t *target);

// The same on a processor with AVX2.
void InterpolateRunAvx2(const uint8_t *farAbove, const uint8_t *above, const uint8_t *below,
                        const uint8_t *farBelow, size_t bytes, uint8_t *target);

} // namespace calmview
