// Where an MCU's pixels are in the caller's buffer and how much of it the picture covers.
#include <cstdlib>

#include "encoder.h"
#include "input_routines.h"

namespace rastrum::encoder {

// A PixelHeight below -1 puts the picture's top row last in memory: for -4 with a stride of ±100
// the top row starts at PixelBuffer + 300.
uint8_t *TopPixelRow(const CodecState &state) {
    if (state.PixelHeight >= -1) {
        return state.PixelBuffer;
    }
    const ptrdiff_t rows = std::abs(static_cast<ptrdiff_t>(state.PixelHeight)) - 1;
    return state.PixelBuffer + rows * std::abs(static_cast<ptrdiff_t>(state.PixelRowStride));
}

McuPlacement PlaceMcu(CodecState &state, int32_t column, int32_t row, int32_t bytesPerPixel) {
    McuPlacement place;
    place.Width = state.McuWidth;
    place.Height = state.McuHeight;
    place.Stride = state.PixelRowStride;
    // The stride is used with its sign, so a negative stride steps from the top row towards lower
    // addresses.
    const ptrdiff_t rowStart = static_cast<ptrdiff_t>(row) * place.Height * place.Stride;
    const ptrdiff_t x = static_cast<ptrdiff_t>(column) * place.Width;
    place.Pixels = TopPixelRow(state) + rowStart + x * bytesPerPixel;
    // Pixels left in the buffer's row from the MCU's left edge.
    place.BufferWidth = state.PixelWidth - static_cast<int32_t>(x);

    const bool lastColumn = column + 1 == state.McusPerRow;
    const bool lastRow = row + 1 == state.McusPerColumn;
    // Only the last column or row can be partial: width 100 with 16-pixel MCUs leaves 100 % 16 = 4
    // visible columns, and a remainder of 0 keeps the full width.
    const int32_t restWidth = state.JpegWidth % place.Width;
    const int32_t restHeight = state.JpegHeight % place.Height;
    place.VisibleWidth = lastColumn && restWidth != 0 ? restWidth : place.Width;
    place.VisibleHeight = lastRow && restHeight != 0 ? restHeight : place.Height;

    // Records the MCU's first pixel in the stream as a side effect of placing it.
    state.Stream.PixelCursor = const_cast<uint8_t *>(place.Pixels);
    return place;
}

} // namespace rastrum::encoder
