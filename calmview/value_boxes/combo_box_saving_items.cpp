/*
 * An editable number box that confirms on Enter. Key presses in the line edit are filtered so that
 * Return and Enter run DoOnKeyPressed. That calls AddValue, which checks the text against Limits,
 * writes its normal form back and inserts it into the sorted list. Change emits ValueChanged only
 * when the Confirmed flag was set, and it clears the flag on every call, so plain typing through
 * editTextChanged never reports. showPopup sets the flag so that a value picked from the list is
 * reported.
 */
#include "value_boxes/combo_box_saving_items.h"

#include "value_boxes/decimal_separator.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <vector>

TComboBoxSavingItems::TComboBoxSavingItems(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    // The box keeps its own list: Qt must neither insert typed texts nor complete them inline
    // (typing 9 must not turn into 90).
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Key presses land in the line edit, not in the combo box, so the filter has to watch the line
    // edit.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::editTextChanged, this, &TComboBoxSavingItems::Change);
    connect(this, &QComboBox::textActivated, this, &TComboBoxSavingItems::Change);
}

void TComboBoxSavingItems::SetItems(const QStringList &items) {
    // The text is saved first because clear() and setCurrentIndex(-1) reset the edit text; it is
    // restored at the end.
    const QString text = currentText();
    const char separator = DecimalSeparator();
    std::vector<std::string> sorted;
    for (const QString &item : items) {
        const std::string entry = item.toStdString();
        // Each item goes in at the position SortedPosition returns for the list built so far,
        // compared with the locale separator.
        sorted.insert(sorted.begin() +
                          static_cast<std::ptrdiff_t>(SortedPosition(sorted, entry, separator)),
                      entry);
    }
    // With signals blocked, rebuilding the list emits nothing and so never reaches Change.
    const QSignalBlocker blocker(this);
    clear();
    for (const std::string &entry : sorted) {
        addItem(QString::fromStdString(entry));
    }
    // No item is selected, so the box shows only the restored text.
    setCurrentIndex(-1);
    setEditText(text);
}

QStringList TComboBoxSavingItems::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i) {
        items << itemText(i);
    }
    return items;
}

bool TComboBoxSavingItems::AddValue() {
    const char separator = DecimalSeparator();
    const std::optional<std::string> normal =
        ConfirmedText(currentText().toStdString(), Limits, separator);
    if (!normal) {
        // Selecting the whole text lets the next keystroke replace it.
        lineEdit()->setSelection(0, static_cast<int>(currentText().size()));
        return false;
    }
    const QString text = QString::fromStdString(*normal);
    setEditText(text);
    lineEdit()->setCursorPosition(static_cast<int>(text.size()));

    // The exact match keeps duplicates out of the list; with SaveItems off, nothing is added at
    // all.
    if (SavingItems && findText(text, Qt::MatchExactly) < 0) {
        const std::vector<std::string> items = [this] {
            std::vector<std::string> list;
            for (int i = 0; i < count(); ++i) {
                list.push_back(itemText(i).toStdString());
            }
            return list;
        }();
        // Signals stay blocked during the insertion, so it does not pass through Change and
        // consume Confirmed.
        const QSignalBlocker blocker(this);
        const int position = static_cast<int>(SortedPosition(items, *normal, separator));
        insertItem(position, text);
        // Inserting into an empty list makes Qt select the new item; the box's text stays.
        setEditText(text);
        lineEdit()->setCursorPosition(static_cast<int>(text.size()));
    }
    return true;
}

void TComboBoxSavingItems::EnterText(const QString &text) {
    setEditText(text);
    // Takes the same path as a real Enter, so ValueChanged is emitted if the text confirms.
    DoOnKeyPressed(Qt::Key_Return);
}

void TComboBoxSavingItems::showPopup() {
    // A value picked from the list is as good as a confirmed one.
    Confirmed = true;
    QComboBox::showPopup();
}

bool TComboBoxSavingItems::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DoOnKeyPressed(key);
            // Enter belongs to the box: it must not also press a dialog's default button.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TComboBoxSavingItems::DoOnKeyPressed(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Confirmed = AddValue();
        Change();
    }
}

void TComboBoxSavingItems::Change() {
    const bool report = Confirmed;
    Confirmed = false;
    if (report) {
        emit ValueChanged();
    }
}
