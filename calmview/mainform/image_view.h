#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

// The picture control of the main window. Without stretch the picture is drawn 1:1 from the
// top-left corner; with stretch it fills the control. Dragging with the left button reports
// how far the mouse moved, so the owner can move the picture with it.
class ImageView : public QWidget {
    Q_OBJECT

  public:
    explicit ImageView(QWidget *parent = nullptr);

    const QImage &Picture() const { return PictureImage; }
    void SetPicture(const QImage &picture);
    void ClearPicture();

    bool Stretch() const { return Stretched; }
    void SetStretch(bool stretch);

  signals:
    void MouseDown(QPoint globalPosition);
    void MouseDragged(QPoint globalPosition);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    QImage PictureImage;
    bool Stretched = false;
};
