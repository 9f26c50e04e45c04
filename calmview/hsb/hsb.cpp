#include "hsb/hsb.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The byte of a channel is round((c*S + 255*(100-S)) * B / 10000), halves away from zero.
// Saturation and brightness are folded into one numerator so that the only inexact step is
// the final division; the quotient and remainder are then settled exactly, so a value that is
// mathematically 127.5 is never seen as 127.4999... and always goes up.
std::uint8_t ChannelByte(long double ramp, long double saturation, long double brightness) {
    const long double numerator = (ramp * saturation + 255.0L * (100.0L - saturation)) * brightness;
    long double quotient = std::floor(numerator / 10000.0L);
    long double remainder = numerator - quotient * 10000.0L;
    if (remainder < 0.0L) {
        quotient -= 1.0L;
        remainder += 10000.0L;
    } else if (remainder >= 10000.0L) {
        quotient += 1.0L;
        remainder -= 10000.0L;
    }
    if (remainder * 2.0L >= 10000.0L) {
        quotient += 1.0L;
    }
    return static_cast<std::uint8_t>(std::clamp(quotient, 0.0L, 255.0L));
}

// A ramp of the hue wheel, limited to 60..120 and stretched to 0..255.
long double RampValue(double ramp) {
    return (static_cast<long double>(std::clamp(ramp, 60.0, 120.0)) - 60.0L) * 4.25L;
}

double RoundHalfAwayFromZero(double value) {
    const double magnitude = std::fabs(value);
    double whole = std::trunc(magnitude);
    if (magnitude - whole >= 0.5) {
        whole += 1.0;
    }
    return value < 0.0 ? -whole : whole;
}

} // namespace

void HsbToRgb(HsbColour &hsb, RgbColour &rgb) {
    hsb.Hue = std::clamp(hsb.Hue, 0.0, 360.0);
    hsb.Saturation = std::clamp(hsb.Saturation, 0.0, 100.0);
    hsb.Brightness = std::clamp(hsb.Brightness, 0.0, 100.0);

    const double h = hsb.Hue;
    const long double s = hsb.Saturation;
    const long double b = hsb.Brightness;
    rgb.Red = ChannelByte(RampValue(std::fabs(h - 180.0)), s, b);
    rgb.Green = ChannelByte(RampValue(180.0 - std::fabs(h - 120.0)), s, b);
    rgb.Blue = ChannelByte(RampValue(180.0 - std::fabs(h - 240.0)), s, b);
}

void RgbToHsb(const RgbColour &rgb, HsbColour &hsb) {
    const std::array<double, 3> value{static_cast<double>(rgb.Red), static_cast<double>(rgb.Green),
                                      static_cast<double>(rgb.Blue)};
    if (value[0] == value[1] && value[1] == value[2]) {
        hsb.Hue = 0.0;
        hsb.Saturation = 0.0;
        hsb.Brightness = RoundHalfAwayFromZero(value[0] * 0.39215686274509803);
        return;
    }

    const double max = std::max({value[0], value[1], value[2]});
    const double min = std::min({value[0], value[1], value[2]});
    hsb.Saturation = (max - min) / max * 100.0;
    hsb.Brightness = max / 255.0 * 100.0;

    // When two channels are equal the last one wins, which decides the side of the wheel.
    int iMax = 0;
    for (int i = 0; i < 3; ++i) {
        if (value[i] == max) {
            iMax = i;
        }
    }
    int iMin = -1;
    for (int i = 0; i < 3; ++i) {
        if (i != iMax && value[i] == min) {
            iMin = i;
        }
    }
    const int iMid = 3 - iMax - iMin;

    const double f = 60.0 * (1.0 - (max - value[iMid]) / (max - min));
    double h = 120.0 * iMax + 360.0;
    if ((iMax + 1) % 3 == iMid) {
        h += f;
    } else {
        h -= f;
    }
    hsb.Hue = std::fmod(h, 360.0);
}
