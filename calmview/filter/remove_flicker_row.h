// The per-row work of the flicker filter.
#pragma once

#include <cstddef>
#include <cstdint>

namespace calmview {

// Finds the pixels of one row that stand out against both vertical neighbours (a comb) by more
// than `threshold` per channel, pairs each with the neighbour closer in value and pulls the two
// to within `threshold` of each other, keeping their mean weighted by `domination` (the current
// row's weight).  With `showOnly` the pixel and the one above it are painted black instead.
// A decision leans on the pixel before it through a carry of a tenth of the difference towards
// the farther neighbour.
//
// `row` points at the first byte of a picture row of width x channels bytes (channels 1..255;
// other counts leave the rows as they are); the rows directly before and after it belong to the
// same buffer.  All three rows may change.  `flickL` is
// accepted for the callers' sake and has no effect.
void RemoveFlickerRow(size_t width, int channels, uint32_t threshold, uint32_t flickL,
                      double domination, bool showOnly, uint8_t *row);

} // namespace calmview
