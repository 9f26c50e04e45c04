/*
 * Wraps a QButtonGroup of radio buttons in a framed box, so that ItemIndex, SetItemIndex and
 * Clicked all use item positions as ids.
 */
#include "preferences/radio_group.h"

#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent) {
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        // Each button's id is its position in the list, so item 0 has id 0.
        Buttons.addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    connect(&Buttons, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

void TRadioGroup::SetItemIndex(int index) {
    // An index with no button, such as -1, leaves the current selection unchanged.
    if (QAbstractButton *button = Buttons.button(index)) {
        button->setChecked(true);
    }
}
