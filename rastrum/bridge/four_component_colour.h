// Turning a decoded four-component picture (cyan, magenta, yellow and black, one byte each)
// into the blue, green, red pixels of a GeneralBuffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rastrum {

// Adobe applications store CMYK with every sample inverted (255 means no ink) and mark such
// files with an APP14 segment; files without that segment store the amount of ink.
enum class InkStorage { Inverted, Plain };

// Converts `pixels` four-byte C, M, Y, K samples (as the codec hands them out for colour codes 5
// and 6) into three-byte B, G, R pixels.  Source and target must not overlap.
void FourComponentToBgr(const uint8_t *cmyk, uint8_t *bgr, size_t pixels, InkStorage storage);

} // namespace rastrum
