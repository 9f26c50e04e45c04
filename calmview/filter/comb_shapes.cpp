/*
 * Marks each pixel of a replaced-field row from sums over its channels: signed differences against
 * the kept rows above and below, and absolute differences against its own field's rows, the
 * smaller of which is also stored per pixel.
 */
#include "comb_shapes.h"

#include <algorithm>
#include <cstdlib>

namespace calmview {

void MarkCombs(const CombRows &rows, size_t count, int channels, int32_t strength, uint8_t *marks,
               uint16_t *ownDifferences) {
    for (size_t x = 0; x < count; ++x) {
        const size_t p = x * size_t(channels);
        int32_t sumUp = 0;
        int32_t sumDown = 0;
        int32_t ownUp = 0;
        int32_t ownDown = 0;
        for (int k = 0; k < channels; ++k) {
            const int c = rows.Cur[p + k];
            sumUp += c - rows.Up[p + k];
            sumDown += c - rows.Down[p + k];
            ownUp += std::abs(c - rows.OwnUp[p + k]);
            ownDown += std::abs(c - rows.OwnDown[p + k]);
        }
        ownDifferences[x] = uint16_t(std::min(ownUp, ownDown));
        const bool sameSide = (sumUp > 0 && sumDown > 0) || (sumUp < 0 && sumDown < 0);
        const int32_t smaller = std::min(std::abs(sumUp), std::abs(sumDown));
        if (!sameSide || smaller <= strength) {
            marks[x] = kNoComb;
        } else {
            // With smaller 40, own 10 gives 30 < 40 and kComb; own 14 gives 42 and
            // kCombShapedDetail.
            marks[x] = 3 * std::min(ownUp, ownDown) < smaller ? kComb : kCombShapedDetail;
        }
    }
}

} // namespace calmview
