// The flicker filter's check of a run: pixels walked on the assumption that each is treated
// and the carry stays on its side, checked afterwards from the sums the walk left.
#pragma once

#include <cstddef>
#include <cstdint>

namespace calmview {

struct RunCheck {
    const double *CarryIn; // per pixel, the carry it starts from
    const double *Carried; // per pixel, the sum on the carry's side
    const int32_t *Other;  // per pixel, the other side's sum, or 0 when not beyond C x T
    double Strength;       // C x T
    bool TiesStay;         // the carry is on the side of the row above
};

// The pixels from `from` on that pass the decisions of a run: sums of one sign, neither zero
// (their product is positive), the carried sum without its carry beyond C x T, and the carried
// sum the farther one (ties count as farther for the row above).  Returns the first pixel that
// does not, or `to`.
size_t CheckRun(const RunCheck &check, size_t from, size_t to);

} // namespace calmview
