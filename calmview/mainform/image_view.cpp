#include "mainform/image_view.h"

#include <QMouseEvent>
#include <QPainter>

ImageView::ImageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image"));
    setCursor(Qt::OpenHandCursor);
}

void ImageView::SetPicture(const QImage &picture) {
    PictureImage = picture;
    update();
}

void ImageView::ClearPicture() {
    PictureImage = QImage();
    update();
}

void ImageView::SetStretch(bool stretch) {
    Stretched = stretch;
    update();
}

void ImageView::paintEvent(QPaintEvent *) {
    if (PictureImage.isNull()) {
        return;
    }
    QPainter painter(this);
    // Enlarged pictures keep their pixels square and sharp, so the rows of a comb stay visible.
    if (Stretched) {
        painter.drawImage(rect(), PictureImage);
    } else {
        painter.drawImage(QPoint(0, 0), PictureImage);
    }
}

void ImageView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        setCursor(Qt::ClosedHandCursor);
    }
    emit MouseDown(event->globalPosition().toPoint());
}

void ImageView::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton) {
        emit MouseDragged(event->globalPosition().toPoint());
    }
}

void ImageView::mouseReleaseEvent(QMouseEvent *) {
    setCursor(Qt::OpenHandCursor);
}
