// The view the working image draws its picture into: in the window a picture control with a
// device-independent bitmap, in tests and calmview-batch a MemoryView.
#pragma once

#include <cstddef>
#include <cstdint>

namespace calmview {

// The pixel memory of a view's bitmap.  Rows run from the bottom of the picture to the top
// (Bits points at the bottom row) and each row is padded to a multiple of 4 bytes; pixels are
// blue, green, red (24 bits) or blue, green, red, unused (32 bits).
struct BitmapMemory {
    uint8_t *Bits = nullptr;
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 24;
    size_t ImageSize = 0; // bytes of all rows, padding included

    size_t Stride() const { return Height > 0 ? ImageSize / size_t(Height) : 0; }
    bool Empty() const { return Bits == nullptr || Width <= 0 || Height <= 0; }
    // A picture whose rows fit its stride, in one of the two pixel formats.
    bool Usable() const {
        return !Empty() && (BitsPerPixel == 24 || BitsPerPixel == 32) &&
               Stride() >= size_t(Width) * size_t(BitsPerPixel / 8);
    }
};

// Row stride of a device-independent bitmap: whole 32-bit words per row.
inline size_t BitmapStride(int width, int bitsPerPixel) {
    return (size_t(width) * size_t(bitsPerPixel) + 31) / 32 * 4;
}

class PictureView {
  public:
    virtual ~PictureView() = default;

    // Hides the control, gives its bitmap width x height pixels of bitsPerPixel (24, or 32 for
    // four-channel pictures), sets the control to the same size and shows it again.  The
    // bitmap's previous content need not survive.
    virtual void SizeBitmap(int width, int height, int bitsPerPixel) = 0;

    // The bitmap's pixel memory as it is now: after SizeBitmap, after a paste, or empty when
    // the control holds no picture.  The working image writes into it (ShowCurrent) and reads
    // from it (LoadFromView, SaveBmp); the memory stays valid until the next SizeBitmap or paste.
    virtual BitmapMemory Bitmap() = 0;

    // Shows what the bitmap now holds.
    virtual void Repaint() = 0;
};

} // namespace calmview
