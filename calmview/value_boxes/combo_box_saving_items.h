#pragma once

#include "value_boxes/value_box_rules.h"

#include <QComboBox>

// An editable combo box for one number. Enter confirms the typed text: it is limited, written
// back in its normal form and remembered in the drop-down list. The owner hears of a change
// (ValueChanged) only for confirmed values and for values picked from the list, never for
// typing alone or for text set from code.
class TComboBoxSavingItems : public QComboBox {
    Q_OBJECT

  public:
    explicit TComboBoxSavingItems(QWidget *parent = nullptr);

    bool SaveItems() const { return SavingItems; }
    void SetSaveItems(bool save) { SavingItems = save; }
    bool IntOnly() const { return Limits.IntOnly; }
    void SetIntOnly(bool intOnly) { Limits.IntOnly = intOnly; }
    double Min() const { return Limits.Min; }
    void SetMin(double min) { Limits.Min = min; }
    double Max() const { return Limits.Max; }
    void SetMax(double max) { Limits.Max = max; }

    // Replaces the remembered list; it is kept in ascending order.
    void SetItems(const QStringList &items);
    QStringList Items() const;

    // Confirms the current text; false (with the text selected) when it is not a number.
    bool AddValue();

    // Sets the text and confirms it as if the user had pressed Enter.
    void EnterText(const QString &text);

    void showPopup() override;

  signals:
    void ValueChanged();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void DoOnKeyPressed(int key);
    void Change();

  private:
    ValueBoxLimits Limits;
    bool SavingItems = true;
    bool Confirmed = false;
};
