// A PictureView that is only memory: the bitmap of tests and of calmview-batch.
#pragma once

#include <vector>

#include "picture_view.h"

namespace calmview {

class MemoryView : public PictureView {
  public:
    void SizeBitmap(int width, int height, int bitsPerPixel) override;
    BitmapMemory Bitmap() override;
    void Repaint() override { ++Repaints; }

    // How often the view was repainted.
    int Repaints = 0;

  private:
    std::vector<uint8_t> Bits;
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 24;
};

} // namespace calmview
