// The first stage of encoding: each MCU's pixels read from the caller's buffer, converted from
// RGB or BGR to YCbCr where the colour codes ask for it, downsampled, padded at the picture's
// right and bottom border, level-shifted by -128 and stored as 16-bit samples in the work area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rastrum.h"

namespace rastrum::encoder {

// Chooses the MCU input routine for the current write (McuInput slot and OutputLayout).
// -14 for a component count outside 1..255; -8 when no routine fits the colour codes (only a
// caller filling the inner record can ask for such a write).
int32_t ChooseMcuInput(CodecState &state);

// MCU input routines: (record, MCU column, MCU row) -> 0.  The fused ones give whole MCUs to
// their kernel slot and MCUs cut by the border to the edge code.
int32_t GreyIn(CodecState &state, int32_t column, int32_t row);
int32_t Rgb444In(CodecState &state, int32_t column, int32_t row);
int32_t Rgb422In(CodecState &state, int32_t column, int32_t row);
int32_t Rgb420In(CodecState &state, int32_t column, int32_t row);
int32_t Bgr444In(CodecState &state, int32_t column, int32_t row);
int32_t Bgr422In(CodecState &state, int32_t column, int32_t row);
int32_t Bgr420In(CodecState &state, int32_t column, int32_t row);
int32_t Copy444In(CodecState &state, int32_t column, int32_t row);
int32_t Copy422In(CodecState &state, int32_t column, int32_t row);
int32_t Copy420In(CodecState &state, int32_t column, int32_t row);
int32_t Packed422In(CodecState &state, int32_t column, int32_t row);
int32_t Rgba444In(CodecState &state, int32_t column, int32_t row);
int32_t Rgba422In(CodecState &state, int32_t column, int32_t row);
int32_t Rgba420In(CodecState &state, int32_t column, int32_t row);
int32_t Copy4In(CodecState &state, int32_t column, int32_t row);
// The general routines, which take every MCU pixel by pixel.
int32_t GeneralIn(CodecState &state, int32_t column, int32_t row);
int32_t GreyFromColourIn(CodecState &state, int32_t column, int32_t row);
int32_t ResampleIn(CodecState &state, int32_t column, int32_t row);
int32_t CopyIn(CodecState &state, int32_t column, int32_t row);

// Kernels (the plain routines of the input kernel slots): one whole MCU from the pixel rows at
// `pixels`, `stride` bytes apart, into the work area's blocks.
void GreyInKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Rgb444InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Rgb422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Rgb420InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Bgr444InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Bgr422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Bgr420InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Copy444InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Copy422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Copy420InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Packed422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Rgba444InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Rgba422InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Rgba420InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Copy4InKernel(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);

// AVX2 forms of the 4:2:0 colour kernels, for records whose processor class gets the AVX2
// routines.
void Rgb420InKernelAvx2(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);
void Bgr420InKernelAvx2(const uint8_t *pixels, ptrdiff_t stride, int16_t *mcu);

} // namespace rastrum::encoder
