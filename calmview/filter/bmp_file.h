// BMP files, read and written through Qt's image classes (the one place the engine uses Qt).
#pragma once

#include <functional>
#include <string>

#include "picture_view.h"
#include "pixel_buffer.h"

namespace calmview {

enum class BmpReadResult { Read, Unreadable, NoMemory };

struct BmpPicture {
    int Width = 0;
    int Height = 0;
    PixelBuffer Pixels; // GeneralBuffer: blue, green, red, rows top-down, no padding
};

// Reads any BMP file Qt reads, converted to 24 bits.  `rowDone` is called with every row index
// after that row has been copied, top to bottom.
BmpReadResult ReadBmpFile(const std::string &name, BmpPicture &picture,
                          const std::function<void(int)> &rowDone);

// Writes the bitmap as a 24-bit BMP file at `name` (directly; callers that must not leave a
// partial file write to a temporary name).  False when Qt reports a failure.
bool WriteBmpFile(const BitmapMemory &bitmap, const std::string &name);

} // namespace calmview
