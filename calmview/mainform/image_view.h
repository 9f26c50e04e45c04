#pragma once

#include "filter/picture_view.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <vector>

// The picture control of the main window. It holds a device-independent bitmap (rows bottom-up,
// blue, green, red, each row padded to 4 bytes) that the working image sizes, fills and reads,
// and shows it: without stretch 1:1 from the top-left corner, with stretch filling the control.
// Dragging with the left button reports how far the mouse moved, so the owner can move the
// picture with it.
class ImageView : public QWidget, public calmview::PictureView {
    Q_OBJECT

  public:
    explicit ImageView(QWidget *parent = nullptr);

    // What the control shows, upright; null when it holds no picture.
    const QImage &Picture() const { return PictureImage; }
    // Replaces the bitmap by the picture (a paste) at its own size, unstretched.
    void SetPicture(const QImage &picture);
    void ClearPicture();
    // With no picture, a line that says why, shown in the view's top-left corner.
    void ShowMessage(const QString &message);
    const QString &Message() const { return MessageText; }

    bool Stretch() const { return Stretched; }
    void SetStretch(bool stretch);

    // The bitmap, as the working image sees it.
    void SizeBitmap(int width, int height, int bitsPerPixel) override;
    calmview::BitmapMemory Bitmap() override;
    void Repaint() override;

  signals:
    void MouseDown(QPoint globalPosition);
    void MouseDragged(QPoint globalPosition);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    std::vector<uint8_t> Bits;
    int BitmapWidth = 0;
    int BitmapHeight = 0;
    int BitsPerPixel = 24;
    QImage PictureImage;
    QString MessageText;
    bool Stretched = false;
};
