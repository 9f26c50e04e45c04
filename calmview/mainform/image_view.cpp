/*
 * Keeps a bottom-up blue-green-red bitmap in a byte vector. The working image sizes, writes and
 * reads that bitmap through SizeBitmap and Bitmap. Repaint turns it into an upright QImage, and
 * paintEvent draws that image. A paste travels the other way: SetPicture writes a QImage into the
 * bitmap and then calls Repaint. Mouse presses and left-button drags are passed on as signals
 * carrying global screen positions.
 */
#include "mainform/image_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <new>

ImageView::ImageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image"));
    setCursor(Qt::OpenHandCursor);
}

void ImageView::SizeBitmap(int width, int height, int bitsPerPixel) {
    // Negative sizes are clamped to zero, so the buffer size worked out below can never be
    // negative.
    BitmapWidth = std::max(width, 0);
    BitmapHeight = std::max(height, 0);
    BitsPerPixel = bitsPerPixel;
    try {
        // Every byte starts at zero; with rows padded to 4 bytes, a 10-pixel-wide, 2-row picture
        // at 24 bits takes 30 bytes padded to 32 per row, 64 bytes in all.
        Bits.assign(calmview::BitmapStride(BitmapWidth, BitsPerPixel) * size_t(BitmapHeight), 0);
    } catch (const std::bad_alloc &) {
        // Without memory for the bitmap the control stays empty; the working image then has
        // nowhere to draw and draws nothing.
        Bits.clear();
        // clear alone would keep the old capacity; shrink_to_fit asks for that memory to be
        // released as well.
        Bits.shrink_to_fit();
    }
    // The control takes the requested size even when the allocation failed, so the scroll area
    // still matches the picture's dimensions.
    resize(BitmapWidth, BitmapHeight);
}

calmview::BitmapMemory ImageView::Bitmap() {
    if (Bits.empty()) {
        // With no buffer, a default-constructed BitmapMemory is returned rather than one that
        // points into an empty vector.
        return {};
    }
    return {Bits.data(), BitmapWidth, BitmapHeight, BitsPerPixel, Bits.size()};
}

void ImageView::Repaint() {
    // The bitmap's rows run bottom-up; the picture shown is built upright from them.
    const calmview::BitmapMemory bitmap = Bitmap();
    if (!bitmap.Usable()) {
        PictureImage = QImage();
        update();
        return;
    }
    QImage upright(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
    if (!upright.isNull()) {
        // 24 bits gives a step of 3 bytes per pixel; rows are moved by Stride(), not by Width
        // times step, because of the row padding.
        const size_t step = size_t(bitmap.BitsPerPixel / 8);
        for (int y = 0; y < bitmap.Height; ++y) {
            // Output row y reads stored row Height-1-y: with Height 4, output row 0 comes from
            // stored row 3.
            const uint8_t *from = bitmap.Bits + size_t(bitmap.Height - 1 - y) * bitmap.Stride();
            auto *to = reinterpret_cast<QRgb *>(upright.scanLine(y));
            for (int x = 0; x < bitmap.Width; ++x, from += step) {
                // Pixels are stored blue, green, red, hence the reversed order of the bytes passed
                // to qRgb.
                to[x] = qRgb(from[2], from[1], from[0]);
            }
        }
    }
    // If the QImage could not be allocated, a null image is kept and paintEvent draws nothing,
    // because the message is also cleared below.
    PictureImage = upright;
    // A message is shown only while there is no picture, so it is dropped once one arrives.
    MessageText.clear();
    update();
}

void ImageView::SetPicture(const QImage &picture) {
    // Converting first gives every source pixel as a 32-bit QRgb, whatever format the pasted
    // picture had.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    Stretched = false;
    // A paste is always held at 24 bits, which matches the 3-byte step written below.
    SizeBitmap(rgb.width(), rgb.height(), 24);
    const calmview::BitmapMemory bitmap = Bitmap();
    if (bitmap.Usable()) {
        for (int y = 0; y < bitmap.Height; ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            // Written bottom-up, the mirror of Repaint: source row 0 lands in the last stored row.
            uint8_t *to = bitmap.Bits + size_t(bitmap.Height - 1 - y) * bitmap.Stride();
            for (int x = 0; x < bitmap.Width; ++x, to += 3) {
                to[0] = static_cast<uint8_t>(qBlue(from[x]));
                to[1] = static_cast<uint8_t>(qGreen(from[x]));
                to[2] = static_cast<uint8_t>(qRed(from[x]));
            }
        }
    }
    Repaint();
}

// Frees the buffer and zeroes the size, but keeps BitsPerPixel and the stretch setting for the
// next picture.
void ImageView::ClearPicture() {
    Bits.clear();
    Bits.shrink_to_fit();
    BitmapWidth = 0;
    BitmapHeight = 0;
    PictureImage = QImage();
    MessageText.clear();
    update();
}

void ImageView::ShowMessage(const QString &message) {
    MessageText = message;
    update();
}

void ImageView::SetStretch(bool stretch) {
    Stretched = stretch;
    update();
}

void ImageView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (PictureImage.isNull()) {
        if (!MessageText.isEmpty()) {
            constexpr int Margin = 12;
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(rect().adjusted(Margin, Margin, -Margin, -Margin),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, MessageText);
        }
        return;
    }
    if (!Stretched) {
        painter.drawImage(QPoint(0, 0), PictureImage);
        return;
    }
    // Enlarged pictures keep their pixels square and sharp, so the rows of a comb stay visible;
    // reduced ones are smoothed, or every other row would simply drop out.
    const bool reduced = width() < PictureImage.width() || height() < PictureImage.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, reduced);
    painter.drawImage(rect(), PictureImage);
}

void ImageView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        setCursor(Qt::ClosedHandCursor);
    }
    // MouseDown is sent for any button, while only the left button changes the cursor.
    emit MouseDown(event->globalPosition().toPoint());
}

void ImageView::mouseMoveEvent(QMouseEvent *event) {
    // buttons() holds the buttons that are down right now, so moving without the left button
    // reports nothing.
    if (event->buttons() & Qt::LeftButton) {
        emit MouseDragged(event->globalPosition().toPoint());
    }
}

void ImageView::mouseReleaseEvent(QMouseEvent *) {
    setCursor(Qt::OpenHandCursor);
}
