// The quantised coefficients of a JPEG stream as libjpeg-turbo reads them (through TurboJPEG's
// lossless transform with a custom filter), for checks of Rastrum's coefficients.
#pragma once

#include <cstdint>
#include <vector>

namespace fixtures {

// One component's blocks in raster order over its block grid, coefficients in natural order.
struct ComponentCoefficients {
    int BlocksWide = 0;
    int BlocksHigh = 0;
    std::vector<int16_t> Blocks;
};

std::vector<ComponentCoefficients> ReferenceCoefficients(std::vector<uint8_t> &jpeg);

} // namespace fixtures
