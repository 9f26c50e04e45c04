#include "bmp_file.h"

#include <QImage>
#include <QImageReader>

#include <cstring>
#include <mutex>

namespace calmview {

namespace {

// 96 dots per inch.  Written explicitly so that the file does not depend on the screen of the
// process that writes it: the window and calmview-batch write the same bytes.
constexpr int kDotsPerMeter = 3780;

void AllowLargePictures() {
    // Qt refuses pictures above 128 MB by default; a 65535 x 65535 BMP is 12 GB, so keep a
    // limit, but one that real frames and scans stay far below.
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(4096); });
}

} // namespace

BmpReadResult ReadBmpFile(const std::string &name, BmpPicture &picture,
                          const std::function<void(int)> &rowDone) {
    AllowLargePictures();
    QImageReader reader(QString::fromLocal8Bit(name.c_str()), "bmp");
    QImage image = reader.read();
    if (image.isNull()) {
        return BmpReadResult::Unreadable;
    }
    image = image.convertToFormat(QImage::Format_BGR888);
    if (image.isNull()) {
        return BmpReadResult::NoMemory;
    }
    picture.Width = image.width();
    picture.Height = image.height();
    const size_t rowLength = size_t(picture.Width) * 3;
    picture.Pixels = AllocatePixels(rowLength * size_t(picture.Height));
    if (!picture.Pixels) {
        return BmpReadResult::NoMemory;
    }
    for (int row = 0; row < picture.Height; ++row) {
        std::memcpy(picture.Pixels.get() + size_t(row) * rowLength, image.constScanLine(row),
                    rowLength);
        rowDone(row);
    }
    return BmpReadResult::Read;
}

bool WriteBmpFile(const BitmapMemory &bitmap, const std::string &name) {
    if (!bitmap.Usable()) {
        return false;
    }
    // Qt's BMP writer takes 32-bit pixels as they are and writes them as 24-bit rows; any
    // other format it would first convert.  The bitmap's rows run bottom-up, Qt's top-down.
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
    if (image.isNull()) {
        return false;
    }
    const size_t step = size_t(bitmap.BitsPerPixel / 8);
    for (int row = 0; row < bitmap.Height; ++row) {
        const uint8_t *from = bitmap.Bits + size_t(bitmap.Height - 1 - row) * bitmap.Stride();
        uint8_t *to = image.scanLine(row);
        for (int x = 0; x < bitmap.Width; ++x, from += step, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0xFF;
        }
    }
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return image.save(QString::fromLocal8Bit(name.c_str()), "BMP");
}

} // namespace calmview
