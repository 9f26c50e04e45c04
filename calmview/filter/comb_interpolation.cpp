#include "comb_interpolation.h"

#include <algorithm>
#include <cstdlib>

#include "comb_shapes.h"
#include "cpu_features.h"

namespace calmview {

namespace {

constexpr size_t kSegmentPixels = 16;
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

int32_t AbsoluteDifferences(const uint8_t *a, const uint8_t *b, size_t bytes) {
    int32_t sum = 0;
    for (size_t i = 0; i < bytes; ++i) {
        sum += std::abs(int(a[i]) - int(b[i]));
    }
    return sum;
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
      Segments((width + kSegmentPixels - 1) / kSegmentPixels), Marks(kSlots * width),
      OwnDifferences(kSlots * width), Sums(kSlots * Segments),
      MovedBefore(kSlots * (Segments + 1)) {}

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
    uint16_t *own = OwnDifferences.data() + Slot(row) * Width;
    AreaSums *sums = Sums.data() + Slot(row) * Segments;
    std::fill(marks, marks + Width, uint8_t(kNoComb));
    std::fill(own, own + Width, uint16_t(0));
    std::fill(sums, sums + Segments, AreaSums{});
    if (!Replaced(row)) {
        return;
    }
    const uint8_t *cur = Input + size_t(row) * RowLength;
    const uint8_t *ownUp = nullptr;
    const uint8_t *ownDown = nullptr;
    OwnFieldRows(row, ownUp, ownDown);
    // The first and last columns are never rebuilt: their marks stay kNoComb.
    const size_t c = size_t(Channels);
    const size_t inner = Width - 2;
    size_t done = 0;
    if (Channels == 3 && Avx2Available()) {
        const size_t groups = inner / 32;
        MarkCombsAvx2({cur + c, cur - RowLength + c, cur + RowLength + c, ownUp + c, ownDown + c},
                      groups, CombStrength, marks + 1, own + 1);
        done = groups * 32;
    }
    const size_t at = (1 + done) * c;
    MarkCombs({cur + at, cur - RowLength + at, cur + RowLength + at, ownUp + at, ownDown + at},
              inner - done, Channels, CombStrength, marks + 1 + done, own + 1 + done);
    for (size_t segment = 0; segment < Segments; ++segment) {
        SumSegment(row, segment, marks, own, sums[segment]);
    }
}

void CombInterpolation::SumSegment(int row, size_t segment, const uint8_t *marks,
                                   const uint16_t *own, AreaSums &sums) const {
    const size_t first = segment * kSegmentPixels;
    const size_t last = std::min(Width, first + kSegmentPixels);
    const size_t c = size_t(Channels);
    const uint8_t *cur = Input + size_t(row) * RowLength + first * c;
    const uint8_t *up = cur - RowLength;
    const uint8_t *down = cur + RowLength;
    const uint8_t *ownUp = nullptr;
    const uint8_t *ownDown = nullptr;
    OwnFieldRows(row, ownUp, ownDown);
    ownUp += first * c;
    ownDown += first * c;
    const size_t bytes = (last - first) * c;
    sums.Pixels = int32_t(last - first);
    sums.Across = AbsoluteDifferences(cur, up, bytes) + AbsoluteDifferences(cur, down, bytes);
    sums.Within = AbsoluteDifferences(up, down, bytes);
    for (size_t x = first; x < last; ++x) {
        sums.Within += own[x];
        if (marks[x] == kComb) {
            ++sums.Combs;
        }
        if (marks[x] != kCombShapedDetail) {
            continue;
        }
        // A line one row high on a calm background (its own field's rows next to it look like
        // the kept rows) is detail, and no evidence of movement: it counts as still.
        const size_t p = (x - first) * c;
        int32_t sumUp = 0, sumDown = 0, across = 0, within = 0, fieldsApart = 0;
        for (size_t k = p; k < p + c; ++k) {
            sumUp += cur[k] - up[k];
            sumDown += cur[k] - down[k];
            across += std::abs(cur[k] - up[k]) + std::abs(cur[k] - down[k]);
            within += std::abs(up[k] - down[k]);
            fieldsApart += std::abs(ownUp[k] - up[k]) + std::abs(ownDown[k] - down[k]);
        }
        if (2 * fieldsApart < std::min(std::abs(sumUp), std::abs(sumDown))) {
            sums.Across += within + own[x] - across;
        }
    }
}

bool CombInterpolation::AreaMoved(int row, size_t segment) const {
    AreaSums area;
    const size_t first = segment > 0 ? segment - 1 : 0;
    const size_t last = std::min(Segments - 1, segment + 1);
    for (int near = row - 2; near <= row + 2; near += 2) {
        const AreaSums *sums = Sums.data() + Slot(near) * Segments;
        for (size_t s = first; s <= last; ++s) {
            area.Across += sums[s].Across;
            area.Within += sums[s].Within;
            area.Combs += sums[s].Combs;
            area.Pixels += sums[s].Pixels;
        }
    }
    return 4 * area.Combs >= area.Pixels ||
           area.Across > area.Within + kFlatness * Channels * area.Pixels;
}

void CombInterpolation::Decide(int row) {
    // MovedBefore[s] = how many of segments 0 .. s - 1 moved, so that the camera test can
    // count any span of segments at once.
    int32_t *movedBefore = MovedBefore.data() + Slot(row) * (Segments + 1);
    movedBefore[0] = 0;
    for (size_t segment = 0; segment < Segments; ++segment) {
        const bool moved = Replaced(row) && AreaMoved(row, segment);
        movedBefore[segment + 1] = movedBefore[segment] + (moved ? 1 : 0);
    }
}

bool CombInterpolation::CameraMoved(int row, size_t segment) const {
    const size_t first = segment > kCameraSegments ? segment - kCameraSegments : 0;
    const size_t end = std::min(Segments, segment + kCameraSegments + 1);
    int32_t moved = 0;
    int32_t counted = 0;
    for (int near = row - 2 * kCameraRows; near <= row + 2 * kCameraRows; near += 2) {
        if (!Replaced(near)) {
            continue;
        }
        const int32_t *movedBefore = MovedBefore.data() + Slot(near) * (Segments + 1);
        moved += movedBefore[end] - movedBefore[first];
        counted += int32_t(end - first);
    }
    return 2 * moved >= counted;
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
        const uint8_t *farAbove = above - 2 * RowLength;
        const uint8_t *farBelow = below + 2 * RowLength;
        for (size_t i = first * c; i < last * c; ++i) {
            const int a = above[i];
            const int b = below[i];
            // An arithmetic shift floors, so + 16 rounds halves up, negative sums included.
            const int value = (17 * (a + b) - farAbove[i] - farBelow[i] + 16) >> 5;
            target[i] = uint8_t(std::clamp(value, std::min(a, b), std::max(a, b)));
        }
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
    const uint8_t *marks = Marks.data() + Slot(row) * Width;
    const int32_t *movedBefore = MovedBefore.data() + Slot(row) * (Segments + 1);
    for (size_t segment = 0; segment < Segments; ++segment) {
        const size_t first = std::max<size_t>(1, segment * kSegmentPixels);
        const size_t last = std::min(Width - 1, (segment + 1) * kSegmentPixels);
        if (first >= last) {
            continue;
        }
        if (movedBefore[segment + 1] > movedBefore[segment] || CameraMoved(row, segment)) {
            Rebuild(row, first, last);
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
}

} // namespace calmview
