#include "comb_interpolation.h"

#include <algorithm>
#include <cstdlib>

#include "comb_kernels.h"
#include "cpu_features.h"

namespace calmview {

namespace {

// An area moved when its Across sum exceeds its Within sum by more than this per channel and
// pixel, so that noise in flat parts decides nothing.
constexpr int64_t kFlatness = 2;
// The camera test looks this many rows of the replaced field up and down, and this many
// segments to each side.
constexpr int kCameraRows = 2;
constexpr size_t kCameraSegments = 45;
// Rows whose marks and sums are kept: the camera test's rows, each with the rows next to it
// for its area test, and one more for the look-ahead.
constexpr int kSlots = 2 * kCameraRows + 4;

void Add(SegmentEvidence &sum, const SegmentEvidence &more) {
    sum.Combed += more.Combed;
    sum.Changed += more.Changed;
    sum.Shifted += more.Shifted;
    sum.Combs += more.Combs;
}

void Subtract(SegmentEvidence &sum, const SegmentEvidence &less) {
    sum.Combed -= less.Combed;
    sum.Changed -= less.Changed;
    sum.Shifted -= less.Shifted;
    sum.Combs -= less.Combs;
}

} // namespace

CombInterpolation::CombInterpolation(const uint8_t *input, uint8_t *output, size_t width,
                                     int height, int channels, uint32_t threshold,
                                     PictureField kept, bool showOnly)
    : Input(input), Output(output), Width(width), Height(height), Channels(channels),
      RowLength(width * size_t(channels)),
      // No pixel sum exceeds 255 per channel, so a higher threshold means the same.
      CombStrength(int32_t(std::min<uint32_t>(threshold, 255)) * channels),
      FirstReplaced(kept == PictureField::Top ? 1 : 2), ShowOnly(showOnly),
      Segments(width >= 3 ? (width - 2 + kSegmentPixels - 1) / kSegmentPixels : 0),
      Marks(kSlots * width), Evidence(kSlots * Segments), MovedBefore(kSlots * (Segments + 1)),
      RowSums(Segments), AreaColumns(Segments), CameraColumns(Segments + 1), MeanRow(RowLength),
      Interpolate(Avx2Available() ? InterpolateRunAvx2 : InterpolateRun) {}

bool CombInterpolation::Replaced(int row) const {
    return row >= 1 && row <= Height - 2 && (row - FirstReplaced) % 2 == 0;
}

size_t CombInterpolation::Slot(int row) const {
    // Rows two apart take neighbouring slots; rows down to -2 kSlots stay positive.
    return size_t(((row + 4 * kSlots) / 2) % kSlots);
}

// The rows beside `row` in its own field, where they exist.  A missing one is replaced by
// the other; with neither, by the row itself, which then agrees with its own field.
void CombInterpolation::OwnFieldRows(int row, const uint8_t *&ownUp,
                                     const uint8_t *&ownDown) const {
    const uint8_t *cur = Input + size_t(row) * RowLength;
    ownUp = row >= 2 ? cur - 2 * RowLength : nullptr;
    ownDown = row + 2 <= Height - 1 ? cur + 2 * RowLength : nullptr;
    ownUp = ownUp != nullptr ? ownUp : ownDown != nullptr ? ownDown : cur;
    ownDown = ownDown != nullptr ? ownDown : ownUp;
}

void CombInterpolation::Analyse(int row) {
    uint8_t *marks = Marks.data() + Slot(row) * Width;
    SegmentEvidence *evidence = Evidence.data() + Slot(row) * Segments;
    if (!Replaced(row)) {
        std::fill(marks, marks + Width, uint8_t(kNoComb));
        std::fill(evidence, evidence + Segments, SegmentEvidence{});
        return;
    }
    SegmentSums *sums = RowSums.data();
    const uint8_t *cur = Input + size_t(row) * RowLength;
    const uint8_t *ownUp = nullptr;
    const uint8_t *ownDown = nullptr;
    OwnFieldRows(row, ownUp, ownDown);
    // The first and last columns are never rebuilt and take no part: segments start at
    // column 1.
    marks[0] = marks[Width - 1] = kNoComb;
    const size_t c = size_t(Channels);
    const CombRows rows{cur + c, cur - RowLength + c, cur + RowLength + c, ownUp + c, ownDown + c};
    if (Channels == 3 && Avx2Available()) {
        JudgeRowAvx2(rows, Width - 2, CombStrength, marks + 1, sums);
        MeanOfRowsAvx2(cur - RowLength, cur + RowLength, RowLength, MeanRow.data());
        MatchShiftsAvx2(cur, MeanRow.data(), Width, sums);
    } else {
        JudgeRow(rows, Width - 2, Channels, CombStrength, marks + 1, sums);
        MeanOfRows(cur - RowLength, cur + RowLength, RowLength, MeanRow.data());
        MatchShifts(cur, MeanRow.data(), Width, Channels, sums);
    }
    const int64_t flat = kFlatness * Channels;
    for (size_t segment = 0; segment < Segments; ++segment) {
        SegmentSums &sum = sums[segment];
        if (sum.Detail) {
            CountLinesAsStill(row, segment, marks, sum);
        }
        // At most 16 pixels of 3 x 255 per channel, times 10: far within 32 bits.
        evidence[segment] = {
            4 * sum.Combs - sum.Pixels, int32_t(sum.Across - sum.Within - flat * sum.Pixels),
            int32_t(7 * sum.Still - 10 * sum.Shifted - flat * sum.Pixels), sum.Combs};
    }
}

void CombInterpolation::CountLinesAsStill(int row, size_t segment, const uint8_t *marks,
                                          SegmentSums &sums) const {
    // A line one row high on a calm background (its own field's rows next to it look like the
    // kept rows) is detail, and no evidence of movement: its Across sum is replaced by its
    // Within sum.
    const size_t c = size_t(Channels);
    const uint8_t *cur = Input + size_t(row) * RowLength;
    const uint8_t *up = cur - RowLength;
    const uint8_t *down = cur + RowLength;
    const uint8_t *ownUp = nullptr;
    const uint8_t *ownDown = nullptr;
    OwnFieldRows(row, ownUp, ownDown);
    const size_t first = 1 + segment * kSegmentPixels;
    const size_t last = std::min(Width - 1, first + kSegmentPixels);
    for (size_t x = first; x < last; ++x) {
        if (marks[x] != kCombShapedDetail) {
            continue;
        }
        int32_t sumUp = 0, sumDown = 0, across = 0, within = 0, ownUpDiff = 0, ownDownDiff = 0,
                fieldsApart = 0;
        for (size_t k = x * c; k < (x + 1) * c; ++k) {
            sumUp += cur[k] - up[k];
            sumDown += cur[k] - down[k];
            across += std::abs(cur[k] - up[k]) + std::abs(cur[k] - down[k]);
            within += std::abs(up[k] - down[k]);
            ownUpDiff += std::abs(cur[k] - ownUp[k]);
            ownDownDiff += std::abs(cur[k] - ownDown[k]);
            fieldsApart += std::abs(ownUp[k] - up[k]) + std::abs(ownDown[k] - down[k]);
        }
        if (2 * fieldsApart < std::min(std::abs(sumUp), std::abs(sumDown))) {
            sums.Across += within + std::min(ownUpDiff, ownDownDiff) - across;
        }
    }
}

void CombInterpolation::Decide(int row) {
    // MovedBefore[s] = how many of segments 0 .. s - 1 moved, so that the camera test can
    // count any span of segments at once.
    int32_t *movedBefore = MovedBefore.data() + Slot(row) * (Segments + 1);
    movedBefore[0] = 0;
    if (!Replaced(row)) {
        std::fill(movedBefore, movedBefore + Segments + 1, 0);
        return;
    }
    const SegmentEvidence *above = Evidence.data() + Slot(row - 2) * Segments;
    const SegmentEvidence *here = Evidence.data() + Slot(row) * Segments;
    const SegmentEvidence *below = Evidence.data() + Slot(row + 2) * Segments;
    for (size_t s = 0; s < Segments; ++s) {
        // Summed in a local, so that the stores cannot alias the rows read.
        SegmentEvidence column = above[s];
        Add(column, here[s]);
        Add(column, below[s]);
        AreaColumns[s] = column;
    }
    // The area of segment s: columns s - 1, s and s + 1, summed as a sliding window.
    SegmentEvidence area = AreaColumns[0];
    for (size_t s = 0; s < Segments; ++s) {
        if (s + 1 < Segments) {
            Add(area, AreaColumns[s + 1]);
        }
        if (s >= 2) {
            Subtract(area, AreaColumns[s - 2]);
        }
        // Without short circuits: the outcome flips from segment to segment, and the three
        // comparisons are cheaper than a mispredicted branch.
        const int moved = int(area.Combed >= 0) | int(area.Changed > 0) | int(area.Shifted > 0);
        movedBefore[s + 1] = movedBefore[s] + moved;
    }
}

void CombInterpolation::PrepareCameraTest(int row) {
    std::fill(CameraColumns.begin(), CameraColumns.end(), 0);
    CameraRows = 0;
    for (int near = row - 2 * kCameraRows; near <= row + 2 * kCameraRows; near += 2) {
        if (!Replaced(near)) {
            continue;
        }
        const int32_t *movedBefore = MovedBefore.data() + Slot(near) * (Segments + 1);
        for (size_t s = 0; s <= Segments; ++s) {
            CameraColumns[s] += movedBefore[s];
        }
        ++CameraRows;
    }
}

bool CombInterpolation::CameraMoved(size_t segment) const {
    const size_t first = segment > kCameraSegments ? segment - kCameraSegments : 0;
    const size_t end = std::min(Segments, segment + kCameraSegments + 1);
    const int32_t moved = CameraColumns[end] - CameraColumns[first];
    return 2 * moved >= CameraRows * int32_t(end - first);
}

void CombInterpolation::Rebuild(int row, size_t first, size_t last) {
    uint8_t *target = Output + size_t(row) * RowLength;
    const size_t c = size_t(Channels);
    if (ShowOnly) {
        std::fill(target + first * c, target + last * c, uint8_t(0));
        return;
    }
    const uint8_t *above = Input + size_t(row - 1) * RowLength;
    const uint8_t *below = above + 2 * RowLength;
    if (row >= 3 && row + 3 <= Height - 1) {
        const size_t at = first * c;
        Interpolate(above - 2 * RowLength + at, above + at, below + at, below + 2 * RowLength + at,
                    (last - first) * c, target + at);
    } else {
        for (size_t i = first * c; i < last * c; ++i) {
            target[i] = uint8_t((above[i] + below[i] + 1) >> 1);
        }
    }
}

void CombInterpolation::Row(int row) {
    if (!Replaced(row) || Width < 3) {
        return;
    }
    // Each row is analysed once, as soon as a decision needs it: deciding a row needs the
    // rows next to it, and the camera test needs the decisions kCameraRows rows ahead.
    const int reach = 2 * kCameraRows;
    for (int near = std::max(LastAnalysed + 2, row - reach - 2); near <= row + reach + 2;
         near += 2) {
        Analyse(near);
        LastAnalysed = near;
    }
    for (int near = std::max(LastDecided + 2, row - reach); near <= row + reach; near += 2) {
        Decide(near);
        LastDecided = near;
    }
    PrepareCameraTest(row);
    const uint8_t *marks = Marks.data() + Slot(row) * Width;
    const int32_t *movedBefore = MovedBefore.data() + Slot(row) * (Segments + 1);
    const SegmentEvidence *evidence = Evidence.data() + Slot(row) * Segments;
    // Whole segments to rebuild are gathered into one run from pixel `pending` on (0: none,
    // since segments start at pixel 1).
    size_t pending = 0;
    for (size_t segment = 0; segment < Segments; ++segment) {
        const size_t first = 1 + segment * kSegmentPixels;
        const size_t last = std::min(Width - 1, first + kSegmentPixels);
        if (movedBefore[segment + 1] > movedBefore[segment] || CameraMoved(segment)) {
            pending = pending != 0 ? pending : first;
            continue;
        }
        if (pending != 0) {
            Rebuild(row, pending, first);
            pending = 0;
        }
        if (evidence[segment].Combs == 0) {
            continue;
        }
        for (size_t x = first; x < last;) {
            if (marks[x] != kComb) {
                ++x;
                continue;
            }
            size_t end = x + 1;
            while (end < last && marks[end] == kComb) {
                ++end;
            }
            Rebuild(row, x, end);
            x = end;
        }
    }
    if (pending != 0) {
        Rebuild(row, pending, Width - 1);
    }
}

} // namespace calmview
