#include "four_component_colour.h"

namespace rastrum {

namespace {

// (a * b) / 255 rounded to the nearest integer, exact for all byte values.
uint8_t ScaleByte(unsigned a, unsigned b) {
    const unsigned product = a * b + 128;
    return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

} // namespace

void FourComponentToBgr(const uint8_t *cmyk, uint8_t *bgr, size_t pixels, InkStorage storage) {
    // With inverted storage each sample already is the light that the ink lets through, so a
    // colour is that sample scaled by the light the black ink lets through.
    const unsigned flip = storage == InkStorage::Inverted ? 0u : 255u;
    for (size_t i = 0; i < pixels; ++i, cmyk += 4, bgr += 3) {
        const unsigned black = cmyk[3] ^ flip;
        bgr[0] = ScaleByte(cmyk[2] ^ flip, black);
        bgr[1] = ScaleByte(cmyk[1] ^ flip, black);
        bgr[2] = ScaleByte(cmyk[0] ^ flip, black);
    }
}

} // namespace rastrum
