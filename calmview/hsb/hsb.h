#pragma once

#include <cstdint>

// One colour as the RGB <> HSB checker shows it: bytes for RGB; hue in degrees and
// saturation and brightness in percent for HSB.
struct RgbColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};

struct HsbColour {
    double Hue = 0.0;
    double Saturation = 0.0;
    double Brightness = 0.0;
};

// Limits hsb to 0..360, 0..100, 0..100 (writing the limited values back) and converts it.
void HsbToRgb(HsbColour &hsb, RgbColour &rgb);

void RgbToHsb(const RgbColour &rgb, HsbColour &hsb);
