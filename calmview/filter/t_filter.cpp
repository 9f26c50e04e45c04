// TFilter's loads, saves, display, undo and redo.  The flicker filter is t_filter_apply.cpp.
#include "t_filter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "bmp_file.h"
#include "progress_text.h"
#include "rastrum.h"
#include "safe_file_write.h"

namespace calmview {

namespace {

// Only a regular file counts; a folder or a missing path gives false, which the loaders report as
// -1.
bool FileExists(const std::string &name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The picture's size in bytes, computed wide: 65535 x 65535 x 3 does not fit 32 bits.
size_t PictureBytes(int32_t width, int32_t height, int32_t channels) {
    // A zero or negative size gives 0, so callers see an empty picture instead of a wrapped
    // product.
    if (width <= 0 || height <= 0 || channels <= 0) {
        return 0;
    }
    return size_t(width) * size_t(height) * size_t(channels);
}

// Rastrum's results as the working image hands them on: the low 8 bits, sign-extended.
int32_t LowByte(int32_t code) {
    // For example, 0x1FE keeps 0xFE and becomes -2; any low byte of 0x80 or more counts as a
    // failure.
    return static_cast<int8_t>(code & 0xFF);
}

} // namespace

// CurrentPixels is cleared with the owned buffers so it never points into freed memory; the sizes
// are left as they are.
void TFilter::Release() {
    CurrentPixels = nullptr;
    ResultPixels.reset();
    PreviousPixels.reset();
}

int TFilter::LoadJpeg(const std::string &name) {
    if (ApplyRunning) {
        return kLoadBusy;
    }
    Release();
    // This runs after Release, so a failed load leaves the empty state.
    if (!FileExists(name)) {
        return -1;
    }
    Width = Height = Channels = 0;
    uint8_t *pixels = nullptr;
    // This call gets a null buffer, and only the sizes and code it writes are used. A buffer of
    // that size is then allocated, and the file is decoded a second time into it.
    CodecResult = DecodeJPGFileToGeneralBuffer(name.c_str(), &Width, &Height, &Channels, &pixels);
    const size_t bytes = PictureBytes(Width, Height, Channels);
    if (bytes == 0) {
        return -1;
    }
    // The size is checked first, so a decoder failure that reports no size gives -1, not -2.
    if (LowByte(CodecResult) < 0) {
        return -2;
    }
    PreviousPixels = AllocatePixels(bytes);
    if (!PreviousPixels) {
        return -3;
    }
    pixels = PreviousPixels.release();
    CodecResult = DecodeJPGFileToGeneralBuffer(name.c_str(), &Width, &Height, &Channels, &pixels);
    PreviousPixels.reset(pixels); // null after a failed fill, which released it
    CurrentPixels = PreviousPixels.get();
    return LowByte(CodecResult);
}

int TFilter::LoadBmp(const std::string &name) {
    if (ApplyRunning) {
        return kLoadBusy;
    }
    Release();
    if (!FileExists(name)) {
        return -1;
    }
    BmpPicture picture;
    // Progress is reported per row read, against the picture's height.
    const BmpReadResult result = ReadBmpFile(name, picture, [this, &picture](int row) {
        ReportProgress(ProgressPanel, row, picture.Height);
    });
    if (result != BmpReadResult::Read) {
        return result == BmpReadResult::NoMemory ? -3 : -2;
    }
    Width = picture.Width;
    Height = picture.Height;
    // The BMP reader's pixels are stored as three bytes each.
    Channels = 3;
    PreviousPixels = std::move(picture.Pixels);
    CurrentPixels = PreviousPixels.get();
    return 0;
}

PixelBuffer TFilter::ReadViewPixels(const BitmapMemory &bitmap) const {
    const size_t rowLength = size_t(bitmap.Width) * 3;
    PixelBuffer pixels = AllocatePixels(rowLength * size_t(bitmap.Height));
    if (!pixels) {
        return pixels;
    }
    // 24-bit bitmaps step 3 bytes and 32-bit ones 4; only the first three bytes are copied, so a
    // fourth byte is dropped.
    const size_t step = size_t(bitmap.BitsPerPixel / 8);
    for (int row = 0; row < bitmap.Height; ++row) {
        // The bitmap is bottom-up: buffer row 0 comes from the bitmap's last row.
        const uint8_t *from = bitmap.Bits + size_t(bitmap.Height - 1 - row) * bitmap.Stride();
        uint8_t *to = pixels.get() + size_t(row) * rowLength;
        for (int x = 0; x < bitmap.Width; ++x, from += step, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
        ReportProgress(ProgressPanel, row, bitmap.Height);
    }
    return pixels;
}

int TFilter::LoadFromView(PictureView *view) {
    if (ApplyRunning) {
        return kLoadBusy;
    }
    Release();
    // View is set before the null check, so a null view also unbinds the old one.
    View = view;
    if (view == nullptr) {
        return -1;
    }
    const BitmapMemory bitmap = view->Bitmap();
    if (!bitmap.Usable()) {
        return -1;
    }
    PixelBuffer pixels = ReadViewPixels(bitmap);
    if (!pixels) {
        return -3;
    }
    Width = bitmap.Width;
    Height = bitmap.Height;
    Channels = 3;
    PreviousPixels = std::move(pixels);
    CurrentPixels = PreviousPixels.get();
    view->Repaint();
    return 0;
}

int TFilter::SaveJpeg(const std::string &name) {
    // A temporary file that cannot be made is reported as CODEC_INVALID_FILE_NAME, and a failed
    // rename as CODEC_FILE_ERROR.
    return WriteThroughTemporary(name,
                                 [this](const std::string &temporary) {
                                     // A local copy goes to the encoder's pointer-to-pointer
                                     // parameter, so CurrentPixels itself is never written through
                                     // it.
                                     uint8_t *pixels = CurrentPixels;
                                     CodecResult = EncodeJPGFileFromGeneralBuffer(
                                         temporary.c_str(), &Width, &Height, &Channels,
                                         &JpegQuality, &pixels);
                                     return int(LowByte(CodecResult));
                                 },
                                 {CODEC_INVALID_FILE_NAME, CODEC_FILE_ERROR});
}

int TFilter::SaveBmp(const std::string &name) {
    // Without a view there is no bitmap to write; this is the same 1 as the other failures.
    if (View == nullptr) {
        return 1;
    }
    const BitmapMemory bitmap = View->Bitmap();
    return WriteThroughTemporary(
        name,
        [&bitmap](const std::string &temporary) { return WriteBmpFile(bitmap, temporary) ? 0 : 1; },
        {1, 1});
}

void TFilter::AttachView(PictureView *view) {
    View = view;
    if (view == nullptr || CurrentPixels == nullptr) {
        return;
    }
    // Four channels get a 32-bit bitmap; any other count gets 24 bits.
    view->SizeBitmap(Width, Height, Channels == 4 ? 32 : 24);
}

void TFilter::ShowCurrent() {
    if (View == nullptr || CurrentPixels == nullptr) {
        return;
    }
    const BitmapMemory bitmap = View->Bitmap();
    if (!bitmap.Usable()) {
        return;
    }
    // The stride comes from the bitmap.  A bitmap smaller than the picture (the view was
    // resized by someone else) receives what fits rather than being overrun.
    const size_t rowLength = size_t(Width) * size_t(Channels);
    // For example, Width 100 with 3 channels gives 300 bytes per row; a bitmap stride of 240
    // copies only 240 of them.
    const size_t copied = std::min(rowLength, bitmap.Stride());
    const int rows = std::min(Height, bitmap.Height);
    for (int i = 0; i < rows; ++i) {
        // Picture row i goes to bitmap row Height-1-i, matching the bottom-up order that
        // ReadViewPixels reads.
        std::memcpy(bitmap.Bits + size_t(bitmap.Height - 1 - i) * bitmap.Stride(),
                    CurrentPixels + size_t(i) * rowLength, copied);
        // Progress is measured against the picture's height, even when fewer rows fit.
        ReportProgress(ProgressPanel, i, Height);
    }
    View->Repaint();
}

bool TFilter::Undo() {
    // Undo only repoints CurrentPixels and leaves both buffers alone, so a later Redo can return
    // to the result.
    if (!PreviousPixels) {
        return false;
    }
    CurrentPixels = PreviousPixels.get();
    ShowCurrent();
    return true;
}

bool TFilter::Redo() {
    if (!ResultPixels) {
        return false;
    }
    CurrentPixels = ResultPixels.get();
    ShowCurrent();
    return true;
}

} // namespace calmview
