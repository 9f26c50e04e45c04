// PerfectFilter and PerfectFilter3: the de-grain row filters.  Each sample becomes a weighted
// mean of the samples of its 3 x 3 neighbourhood that lie close to it, but only where those
// samples span little, so grain goes and edges stay.  Both exports compute the same result.
#include <cstddef>
#include <cstdint>

#include "rastrum.h"

namespace rastrum {

namespace {

struct Limits {
    int Dark;   // a neighbour more than this below the centre is left out
    int Bright; // a neighbour more than this above the centre is left out
    int Range;  // smoothing only when the kept values span less than this
};

uint8_t FilterSample(const uint8_t *centre, ptrdiff_t rowLength, ptrdiff_t step,
                     const Limits &limits) {
    const int c = *centre;
    const uint8_t *neighbours[8] = {centre - rowLength - step,
                                    centre - rowLength,
                                    centre - rowLength + step,
                                    centre - step,
                                    centre + step,
                                    centre + rowLength - step,
                                    centre + rowLength,
                                    centre + rowLength + step};
    int kept[8];
    int distance[8];
    int count = 0;
    int smallest = c;
    int largest = c;
    for (const uint8_t *neighbour : neighbours) {
        const int n = *neighbour;
        const int difference = c - n;
        if (difference < -limits.Bright || difference > limits.Dark) {
            continue;
        }
        kept[count] = n;
        distance[count] = difference < 0 ? -difference : difference;
        ++count;
        smallest = n < smallest ? n : smallest;
        largest = n > largest ? n : largest;
    }
    const int range = static_cast<uint8_t>(largest - smallest);
    if (range >= limits.Range) {
        return static_cast<uint8_t>(c);
    }
    // The centre weighs `range`, each kept neighbour `range` less its distance to the centre.
    int weightTotal = range;
    int weightedSum = range * c;
    for (int i = 0; i < count; ++i) {
        const int weight = range - distance[i];
        weightTotal += weight;
        weightedSum += weight * kept[i];
    }
    return static_cast<uint8_t>(weightTotal > 0 ? weightedSum / weightTotal : c);
}

int32_t FilterRow(int32_t width, int32_t channels, int32_t darkLimit, int32_t brightLimit,
                  int32_t rangeLimit, const uint8_t *source, uint8_t *target) {
    // The arguments are 16-bit quantities in 32-bit slots.  Row length and positions are
    // computed at full width, so rows longer than 65535 bytes work.
    const int pixelsPerRow = static_cast<uint16_t>(width);
    const int bytesPerPixel = static_cast<uint16_t>(channels);
    const Limits limits{static_cast<int16_t>(darkLimit), static_cast<int16_t>(brightLimit),
                        static_cast<int16_t>(rangeLimit)};
    const ptrdiff_t rowLength = ptrdiff_t(pixelsPerRow) * bytesPerPixel;
    for (int k = 0; k < bytesPerPixel; ++k) {
        for (int x = 1; x <= pixelsPerRow - 2; ++x) {
            const ptrdiff_t at = ptrdiff_t(x) * bytesPerPixel + k;
            target[at] = FilterSample(source + at, rowLength, bytesPerPixel, limits);
        }
    }
    return bytesPerPixel;
}

} // namespace

} // namespace rastrum

extern "C" RASTRUM_API int32_t PerfectFilter(int32_t width, int32_t, int32_t channels,
                                             int32_t darkLimit, int32_t brightLimit,
                                             int32_t rangeLimit, const uint8_t *source,
                                             uint8_t *target) {
    return rastrum::FilterRow(width, channels, darkLimit, brightLimit, rangeLimit, source, target);
}

extern "C" RASTRUM_API int32_t PerfectFilter3(int32_t width, int32_t, int32_t channels,
                                              int32_t darkLimit, int32_t brightLimit,
                                              int32_t rangeLimit, const uint8_t *source,
                                              uint8_t *target) {
    return rastrum::FilterRow(width, channels, darkLimit, brightLimit, rangeLimit, source, target);
}
