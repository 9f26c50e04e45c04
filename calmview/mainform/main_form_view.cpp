// The picture view: actual size, centring, zooming and dragging.
#include "mainform/main_form.h"

#include "mainform/image_view.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>

void TMainForm::SetImageSize(int width, int height) {
    Image->resize(width, height);
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TMainForm::ImageZoom100Execute() {
    Image->SetStretch(false);
    if (HasPicture()) {
        WorkImage.AttachView(Image);
        WorkImage.ShowCurrent();
    }
    SetImageSize(Image->width(), Image->height());
    Action(Command::ImageCenter)->trigger();
}

void TMainForm::ImageCenterExecute() {
    // The scroll area keeps the picture's corner at its origin, so centring is done by the
    // scroll bars alone.
    QScrollBar *horizontal = ScrollBox1->horizontalScrollBar();
    QScrollBar *vertical = ScrollBox1->verticalScrollBar();
    horizontal->setValue(horizontal->maximum() / 2);
    vertical->setValue(vertical->maximum() / 2);
}

void TMainForm::ImageZoomInExecute() {
    // A widget cannot grow past QWIDGETSIZE_MAX; beyond that the picture stays as it is.
    if (Image->width() > QWIDGETSIZE_MAX / 2 || Image->height() > QWIDGETSIZE_MAX / 2) {
        return;
    }
    Image->SetStretch(true);
    SetImageSize(2 * Image->width(), 2 * Image->height());
}

void TMainForm::ImageZoomOutExecute() {
    Image->SetStretch(true);
    SetImageSize(Image->width() / 2, Image->height() / 2);
}

void TMainForm::ImageMouseDown(QPoint globalPosition) {
    DragX = globalPosition.x();
    DragY = globalPosition.y();
}

void TMainForm::ImageMouseMove(QPoint globalPosition) {
    // The picture follows the mouse: the scroll bars move the other way.
    QScrollBar *horizontal = ScrollBox1->horizontalScrollBar();
    QScrollBar *vertical = ScrollBox1->verticalScrollBar();
    horizontal->setValue(horizontal->value() - (globalPosition.x() - DragX));
    vertical->setValue(vertical->value() - (globalPosition.y() - DragY));
    DragX = globalPosition.x();
    DragY = globalPosition.y();
}
