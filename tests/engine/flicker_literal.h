// The flicker filter written down step by step as its description reads, in double precision,
// with no shortcut: the reference the engine's fast filter must match byte for byte.
#pragma once

#include <cstdint>
#include <vector>

namespace engine_test {

void RemoveFlickerRowLiteral(int width, int channels, double threshold, double domination,
                             bool showOnly, uint8_t *row);

// A whole filter run on a GeneralBuffer: the result buffer.
std::vector<uint8_t> ApplyLiteral(const std::vector<uint8_t> &input, int width, int height,
                                  int channels, int kind, int threshold, double domination,
                                  bool showOnly);

} // namespace engine_test
