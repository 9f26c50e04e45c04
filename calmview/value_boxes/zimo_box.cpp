/*
 * A combo box that keeps its caption label as a sibling in its own parent widget. Moves, resizes,
 * parent changes, shows and caption changes all go through PosLabel, which reparents the label and
 * places it left of the box unless a layout in the parent already holds it. The label's enabled
 * state and visibility follow the box's.
 */
#include "value_boxes/zimo_box.h"

#include <QEvent>
#include <QLayout>

TZimoBox::TZimoBox(QWidget *parent) : TComboBoxSavingItems(parent) {
    CaptionLabel = new QLabel(QStringLiteral("?Value:"), parent);
    CaptionLabel->setObjectName(QStringLiteral("Label"));
    CaptionLabel->setBuddy(this);
    // The label's parent is not the box, so the box's destruction would not delete it. The label
    // is deleted here instead, and the QPointer becomes null if the label goes first, which is why
    // the later calls test it.
    connect(this, &QObject::destroyed, CaptionLabel.data(), &QObject::deleteLater);
    PosLabel();
}

void TZimoBox::SetCaption(const QString &text) {
    if (CaptionLabel) {
        CaptionLabel->setText(text);
        CaptionLabel->adjustSize();
    }
    PosLabel();
}

QString TZimoBox::GetCaption() {
    PosLabel();
    return CaptionLabel ? CaptionLabel->text() : QString();
}

namespace {

// Searches nested layouts recursively. A null layout holds nothing.
bool LayoutHolds(const QLayout *layout, const QWidget *widget) {
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || LayoutHolds(item->layout(), widget)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool TZimoBox::LabelLaidOutByForm() const {
    const QWidget *owner = CaptionLabel ? CaptionLabel->parentWidget() : nullptr;
    return owner && LayoutHolds(owner->layout(), CaptionLabel);
}

void TZimoBox::PosLabel() {
    if (!CaptionLabel) {
        return;
    }
    // Qt hides a widget when its parent changes, so the box's visibility is copied back onto the
    // label.
    if (CaptionLabel->parentWidget() != parentWidget()) {
        CaptionLabel->setParent(parentWidget());
        CaptionLabel->setVisible(isVisibleTo(parentWidget()));
    }
    // A form's layout places the label itself, and moving the label by hand would conflict with
    // it.
    if (LabelLaidOutByForm()) {
        return;
    }
    CaptionLabel->adjustSize();
    const QRect box = geometry();
    // A box at (100, 50) of size 80x24 with a label of size 40x16 puts the label at (56, 54).
    CaptionLabel->move(box.left() - CaptionLabel->width() - 4,
                       box.top() + (box.height() - CaptionLabel->height()) / 2);
}

void TZimoBox::moveEvent(QMoveEvent *event) {
    TComboBoxSavingItems::moveEvent(event);
    PosLabel();
}

void TZimoBox::resizeEvent(QResizeEvent *event) {
    TComboBoxSavingItems::resizeEvent(event);
    PosLabel();
}

void TZimoBox::changeEvent(QEvent *event) {
    TComboBoxSavingItems::changeEvent(event);
    if (event->type() == QEvent::ParentChange) {
        PosLabel();
    } else if (event->type() == QEvent::EnabledChange && CaptionLabel) {
        CaptionLabel->setEnabled(isEnabled());
    }
}

void TZimoBox::showEvent(QShowEvent *event) {
    TComboBoxSavingItems::showEvent(event);
    if (CaptionLabel) {
        CaptionLabel->show();
    }
    PosLabel();
}

void TZimoBox::hideEvent(QHideEvent *event) {
    TComboBoxSavingItems::hideEvent(event);
    // The label is hidden only when the box itself is hidden. When the parent is the one that
    // hides, the label goes with it anyway.
    if (CaptionLabel && !isVisibleTo(parentWidget())) {
        CaptionLabel->hide();
    }
}
