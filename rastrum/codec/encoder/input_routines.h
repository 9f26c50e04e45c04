// What the MCU input routines share: the placement of an MCU in the caller's pixel rows and
// the pixel-by-pixel path that takes MCUs cut by the border (and every MCU of the general
// routines).
#pragma once

#include <cstddef>
#include <cstdint>

#include "rastrum.h"

namespace rastrum::encoder {

// An MCU's pixels: its first pixel, and how much of it lies inside the picture.
struct McuPlacement {
    const uint8_t *Pixels = nullptr;
    ptrdiff_t Stride = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t VisibleWidth = 0;
    int32_t VisibleHeight = 0;
    // Pixels of the buffer row from the MCU's first pixel to the row's end (for packed pixels,
    // whose last pair may be incomplete).
    int32_t BufferWidth = 0;
    bool Whole() const { return VisibleWidth == Width && VisibleHeight == Height; }
};

// Places the MCU (column, row) of McuWidth x McuHeight pixels of `bytesPerPixel` bytes; its
// first pixel becomes PixelCursor.  Positions are computed from the MCU's place rather than
// carried from MCU to MCU, so a write resumed after a stop starts exactly where it stopped.
// The visible part is what lies inside the frame (JpegWidth x JpegHeight), which the caller's
// buffer holds.
McuPlacement PlaceMcu(CodecState &state, int32_t column, int32_t row, int32_t bytesPerPixel);

// How each pixel becomes component values on the pixel-by-pixel path.
enum class PixelRule {
    Grey,        // byte - 128
    YccFromRgb,  // Y, Cb, Cr of bytes R, G, B
    YccFromBgr,  // Y, Cb, Cr of bytes B, G, R
    YccFromRgba, // Y, Cb, Cr of the complemented R, G, B, then the fourth byte - 128
    YFromRgb,    // Y only
    YFromBgr,
    Channels,  // component k from byte Channel[k] - 128, 0 where Channel[k] is -1
    Packed422, // Y0, Cb, Y1, Cr per pixel pair
};

struct PixelFormat {
    PixelRule Rule = PixelRule::Grey;
    int32_t BytesPerPixel = 1;
    int32_t Channel[4] = {0, 1, 2, 3};
};

// Fills the work area with the placed MCU: the visible pixels converted one by one, each row
// padded to the MCU's width by repeating its last visible value and the rows below the last
// visible one copied from it; components with smaller sampling factors then take the rounded
// mean of the 2 or 4 values they cover.
void PixelByPixelIn(const CodecState &state, const McuPlacement &place, const PixelFormat &format,
                    int16_t *mcu);

} // namespace rastrum::encoder
