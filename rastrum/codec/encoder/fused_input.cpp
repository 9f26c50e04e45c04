// The fused MCU input routines: whole MCUs go to the layout's kernel slot, MCUs cut by the
// picture's border to the pixel-by-pixel path with the same per-pixel formulas.
#include "dispatch_table.h"
#include "input_routines.h"
#include "mcu_input.h"

namespace rastrum::encoder {

namespace {

using KernelSlot = InputKernel DispatchTable::*;

// Finds the MCU at (column, row) with PlaceMcu, stepping by the format's bytes per pixel. A whole
// MCU goes to the kernel chosen by the pointer-to-member `kernel`, read from the stream's dispatch
// table. Any other MCU goes to PixelByPixelIn with `format`. Either way, the result lands in
// state.WorkArea and CODEC_SUCCESS is returned.
int32_t FusedIn(CodecState &state, int32_t column, int32_t row, KernelSlot kernel,
                const PixelFormat &format) {
    const McuPlacement place = PlaceMcu(state, column, row, format.BytesPerPixel);
    // The kernel is given only the pixel pointer and stride, with no visible width or height. So
    // only whole MCUs can go to it; MCUs cut by the border need the placement-aware path.
    if (place.Whole()) {
        (state.Stream.Dispatch->*kernel)(place.Pixels, place.Stride, state.WorkArea);
    } else {
        // Uses the same per-pixel formulas as the kernels, so border MCUs match the rest of the
        // picture.
        PixelByPixelIn(state, place, format, state.WorkArea);
    }
    return CODEC_SUCCESS;
}

// Each format gives the pixel rule, the bytes per pixel and the pixel byte for each of the four
// components.
constexpr PixelFormat kGrey{PixelRule::Grey, 1, {0, 1, 2, 3}};
constexpr PixelFormat kRgb{PixelRule::YccFromRgb, 3, {0, 1, 2, 3}};
constexpr PixelFormat kBgr{PixelRule::YccFromBgr, 3, {0, 1, 2, 3}};
constexpr PixelFormat kRgba{PixelRule::YccFromRgba, 4, {0, 1, 2, 3}};
// The fourth component has no pixel byte (-1), as in ChannelFormat, because each pixel holds only
// three channels.
constexpr PixelFormat kThreeChannels{PixelRule::Channels, 3, {0, 1, 2, -1}};
constexpr PixelFormat kFourChannels{PixelRule::Channels, 4, {0, 1, 2, 3}};
// Two bytes per pixel, with the Packed422 rule reading the packed layout.
constexpr PixelFormat kPacked{PixelRule::Packed422, 2, {0, 1, 2, 3}};

} // namespace

int32_t GreyIn(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::GreyInKernel, kGrey);
}
// The 444, 422 and 420 routines of one pixel layout share a single format and differ only in the
// kernel slot.
int32_t Rgb444In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Rgb444InKernel, kRgb);
}
int32_t Rgb422In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Rgb422InKernel, kRgb);
}
int32_t Rgb420In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Rgb420InKernel, kRgb);
}
int32_t Bgr444In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Bgr444InKernel, kBgr);
}
int32_t Bgr422In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Bgr422InKernel, kBgr);
}
int32_t Bgr420In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Bgr420InKernel, kBgr);
}
int32_t Copy444In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Copy444InKernel, kThreeChannels);
}
int32_t Copy422In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Copy422InKernel, kThreeChannels);
}
int32_t Copy420In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Copy420InKernel, kThreeChannels);
}
int32_t Packed422In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Packed422InKernel, kPacked);
}
int32_t Rgba444In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Rgba444InKernel, kRgba);
}
int32_t Rgba422In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Rgba422InKernel, kRgba);
}
int32_t Rgba420In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Rgba420InKernel, kRgba);
}
// Four channels copied as they stand, with only one kernel slot and no subsampled variants.
int32_t Copy4In(CodecState &state, int32_t column, int32_t row) {
    return FusedIn(state, column, row, &DispatchTable::Copy4InKernel, kFourChannels);
}

} // namespace rastrum::encoder
