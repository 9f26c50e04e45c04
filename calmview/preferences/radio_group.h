#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

// A framed group of radio buttons, one per item, of which one is selected.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

  public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    int ItemIndex() const { return Buttons.checkedId(); }
    void SetItemIndex(int index);
    QAbstractButton *Button(int index) const { return Buttons.button(index); }

  signals:
    // The user chose an item (by mouse or keyboard); not raised by SetItemIndex.
    void Clicked(int index);

  private:
    QButtonGroup Buttons;
};
