// The per-pixel comb test of the comb-adaptive interpolation, plain and for processors with AVX2.
// Both give the same marks.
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
    // the nearer of its own field's rows by less than a third of that.
    kComb = 1,
    // Stands out like a comb but differs as much from its own field: a line or fine detail.
    kCombShapedDetail = 2,
};

// Marks pixels 0 .. count - 1 of the rows (offsets in pixels of `channels` bytes), and gives
// for each the summed absolute difference to the nearer own-field row in `ownDifferences`.
void MarkCombs(const CombRows &rows, size_t count, int channels, int32_t strength, uint8_t *marks,
               uint16_t *ownDifferences);

// The same for three-byte pixels, `groups` x 32 pixels, on a processor with AVX2; `strength`
// at most 765.
void MarkCombsAvx2(const CombRows &rows, size_t groups, int32_t strength, uint8_t *marks,
                   uint16_t *ownDifferences);

} // namespace calmview
