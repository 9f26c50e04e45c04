#pragma once

#include "value_boxes/combo_box_saving_items.h"

#include <QLabel>
#include <QPointer>

// A value box with its caption label to the left. The label is a sibling of the box; when the
// form does not lay it out itself, the box keeps it beside its left edge.
class TZimoBox : public TComboBoxSavingItems {
    Q_OBJECT

  public:
    explicit TZimoBox(QWidget *parent = nullptr);

    QLabel *Label() const { return CaptionLabel; }
    QString Caption() { return GetCaption(); }
    void SetCaption(const QString &text);
    QString GetCaption();

    // Gives the label the box's parent and puts it 4 pixels left of the box, centred on it.
    void PosLabel();

  protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    bool LabelLaidOutByForm() const;

    QPointer<QLabel> CaptionLabel;
};
