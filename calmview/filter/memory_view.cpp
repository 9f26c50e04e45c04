/*
 * Keeps the picture as a zeroed byte vector sized from width, height and bits per pixel, and hands
 * out its memory as a bitmap.
 */
#include "memory_view.h"

namespace calmview {

void MemoryView::SizeBitmap(int width, int height, int bitsPerPixel) {
    Width = width > 0 ? width : 0;
    Height = height > 0 ? height : 0;
    BitsPerPixel = bitsPerPixel;
    Bits.assign(BitmapStride(Width, BitsPerPixel) * size_t(Height), 0);
}

BitmapMemory MemoryView::Bitmap() {
    if (Bits.empty()) {
        return {};
    }
    return {Bits.data(), Width, Height, BitsPerPixel, Bits.size()};
}

} // namespace calmview
