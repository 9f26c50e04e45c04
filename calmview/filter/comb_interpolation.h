// Comb-adaptive interpolation: rebuilds, from the field that is kept, the pixels of the other
// field that show a comb, and leaves every other pixel as it was.  Static detail keeps its full
// vertical resolution; only what moved between the two fields is interpolated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "comb_kernels.h"

namespace calmview {

// The two fields of an interlaced frame: the top field holds rows 0, 2, 4, ..., the bottom
// field rows 1, 3, 5, ...
enum class PictureField { Top, Bottom };

// A segment's evidence of movement, each term linear in its sums so that an area's evidence
// is the sum of its segments': the area moved when Combed >= 0 (a quarter of its pixels comb),
// Changed > 0 (Across exceeds Within by more than the flatness allowance) or Shifted > 0
// (7 Still - 10 Shifted exceeds it).  Four 32-bit numbers, so that summing them is one vector
// add.
struct alignas(16) SegmentEvidence {
    int32_t Combed = 0;  // 4 Combs - Pixels
    int32_t Changed = 0; // Across - Within - 2 x channels x Pixels
    int32_t Shifted = 0; // 7 Still - 10 Shifted - 2 x channels x Pixels
    int32_t Combs = 0;   // pixels marked kComb
};

// Works from an unchanged input picture into an output picture that starts as its copy; both
// are width x height pixels of `channels` bytes, rows top-down without padding.  The first and
// last rows and columns are never written.
//
// A pixel of the replaced field is rebuilt when
//   - it combs: it stands out against the kept rows directly above and below in the same
//     direction, the differences summed over its channels, by more than channels x threshold
//     on both sides (the flicker filter's test), and it agrees with its own field: its
//     absolute differences to its own field's rows two above and two below, the smaller of
//     the two per channel, add up to less than a third of that comb strength.  A line one row
//     high differs from both fields and is kept.  Or
//   - its area moved.  Areas are segments of 16 pixels of a row of the replaced field, each
//     judged together with the segments to its left and right, in its own row and in its own
//     field's rows two above and two below.  The area moved when a quarter of its pixels comb,
//     or when its rows differ more from the kept rows next to them than the fields differ
//     within themselves: summed absolute differences to the kept rows above and below,
//     against those between the kept rows above and below plus those to the own-field rows
//     (the smaller per channel), plus 2 per channel and pixel so that flat noise decides
//     nothing.  A still picture changes less from one row to the next than over two rows; a
//     moved one more.  A line one row high on a calm background counts as still.  The area
//     also moved when the mean of the kept rows above and below, shifted by one or two pixels
//     to either side, explains its rows clearly better than where it stands: ten times the
//     smallest shifted sum of absolute differences is below seven times the unshifted one
//     less 2 per channel and pixel.  Something that moved along its own texture leaves few combs
//     but matches the other moment shifted.  Or
//   - the camera moved: at least half of the segments within 45 segments to either side, in
//     the five rows of the replaced field around it, moved.  Then the whole field there is
//     from another moment, flat parts and fine detail included.
// A rebuilt pixel gets, per channel, the average of the kept rows directly above and below
// (a and b), bent like a gentle four-row interpolation only where the kept rows bend alike on
// both sides: with upper = a - (row at -3) and lower = b - (row at +3), the bend is whichever of
// upper + lower, 3 upper and 3 lower is nearest to zero when all three have the same sign, and
// zero otherwise; the value (16 (a + b) + bend + 16) >> 5, rounded half up and held within a
// and b.  Where both sides bend the same way and neither more than twice the other, this is
// the (-1, 17, 17, -1) / 32 interpolation; a line one row high in the kept field bends one
// side only and is not smeared into the rebuilt row.
// Where a row at +-3 is missing, the rounded-up average ((a + b + 1) >> 1).  With `showOnly`
// the pixel is painted black instead.  Everything is integer arithmetic, so results are the
// same on every machine.
class CombInterpolation {
  public:
    CombInterpolation(const uint8_t *input, uint8_t *output, size_t width, int height, int channels,
                      uint32_t threshold, PictureField kept, bool showOnly);

    // Writes output row `row`; a row of the kept field stays as it is.  Rows come one at a
    // time in increasing order, each at most once.
    void Row(int row);

  private:
    bool Replaced(int row) const;
    size_t Slot(int row) const;
    void OwnFieldRows(int row, const uint8_t *&ownUp, const uint8_t *&ownDown) const;
    // Marks the combs of `row` and sums its segments (all zero outside the replaced field).
    void Analyse(int row);
    void CountLinesAsStill(int row, size_t segment, const uint8_t *marks, SegmentSums &sums) const;
    // Decides for every segment of `row` whether its area moved.
    void Decide(int row);
    // Sums the decisions of the rows around `row` for CameraMoved.
    void PrepareCameraTest(int row);
    bool CameraMoved(size_t segment) const;
    // Rebuilds pixels first .. last - 1 of `row`.
    void Rebuild(int row, size_t first, size_t last);

    const uint8_t *Input;
    uint8_t *Output;
    size_t Width;
    int Height;
    int Channels;
    size_t RowLength;
    int32_t CombStrength; // channels x threshold
    int FirstReplaced;    // 1 or 2
    bool ShowOnly;
    size_t Segments;

    // Marks, segment evidence and decisions of the rows of the replaced field around the
    // current one, each in the slot of its row.
    std::vector<uint8_t> Marks;
    std::vector<SegmentEvidence> Evidence;
    std::vector<int32_t> MovedBefore;
    // Work rows: the sums of the row being analysed, the three rows' evidence per segment, and
    // the camera test's counts.
    std::vector<SegmentSums> RowSums;
    std::vector<SegmentEvidence> AreaColumns;
    std::vector<int32_t> CameraColumns;
    std::vector<uint8_t> MeanRow; // the kept rows' mean around the row being analysed
    int32_t CameraRows = 0;
    // InterpolateRun, or its AVX2 form where the processor has it.
    void (*Interpolate)(const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *, size_t,
                        uint8_t *);
    int LastAnalysed = -1000;
    int LastDecided = -1000;
};

} // namespace calmview
