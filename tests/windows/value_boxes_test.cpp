/*
 * Qt Test cases for the two value boxes. Most cases build a TComboBoxSavingItems, watch its
 * ValueChanged signal with a QSignalSpy, drive it by simulated keys or direct calls, and then
 * check the shown text, the remembered Items list and the signal count. Together they pin down the
 * order the box must follow: typing alone stays quiet, while Enter or EnterText limits and
 * normalises the number, reports it once and stores it. An opened list arms one report for the
 * next change. The last case checks that a TZimoBox keeps its caption label on its parent, just to
 * its left.
 */
#include "value_boxes/combo_box_saving_items.h"
#include "value_boxes/zimo_box.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class ValueBoxesTest : public QObject {
    Q_OBJECT

  private:
    // Types text into the box and presses Enter, as a person would.
    static void TypeAndEnter(TComboBoxSavingItems &box, const QString &text) {
        // Selecting everything first makes the typed text replace what the box shows instead of
        // being inserted into it.
        box.lineEdit()->selectAll();
        QTest::keyClicks(box.lineEdit(), text);
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    }

  private slots:
    void EnterConfirmsLimitedNormalValues_data() {
        QTest::addColumn<bool>("intOnly");
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Each row gives the box's settings, the typed text and the text the box must show and
        // remember after Enter.
        QTest::newRow("byte above max") << true << 255.0 << "300"
                                        << "255";
        // No minimum is set here, yet -5 becomes 0, so the box's default minimum is 0.
        QTest::newRow("byte below default min") << true << 255.0 << "-5"
                                                << "0";
        QTest::newRow("byte cuts fraction") << true << 255.0 << "12.9"
                                            << "12";
        QTest::newRow("fraction kept") << false << 1.0 << "0.75"
                                       << "0.75";
        QTest::newRow("fraction limited") << false << 1.0 << "2"
                                          << "1";
        QTest::newRow("fraction normal form") << false << 1.0 << "1.0"
                                              << "1";
        // Even with a max of 1e40, 100000 is expected to come back as 32000, so whole numbers stay
        // capped there whatever the max.
        QTest::newRow("whole without max") << true << 1e40 << "100000"
                                           << "32000";
    }
    void EnterConfirmsLimitedNormalValues() {
        QFETCH(bool, intOnly);
        QFETCH(double, max);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TComboBoxSavingItems box;
        box.SetIntOnly(intOnly);
        box.SetMax(max);
        // The spy must exist before typing, or the single report from Enter would not be counted.
        QSignalSpy changes(&box, &TComboBoxSavingItems::ValueChanged);
        TypeAndEnter(box, typed);
        QCOMPARE(box.currentText(), kept);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(box.Items(), QStringList{kept});
        // After the value is rewritten the cursor must sit after its last character, e.g. position
        // 3 for "255".
        QCOMPARE(box.lineEdit()->cursorPosition(), kept.size());
    }

    void TypingAloneReportsNothing() {
        TComboBoxSavingItems box;
        QSignalSpy changes(&box, &TComboBoxSavingItems::ValueChanged);
        QTest::keyClicks(box.lineEdit(), "42");
        // A programmatic setEditText is expected to be as quiet as typed keys, and neither one
        // stores an item.
        box.setEditText(QStringLiteral("17"));
        QCOMPARE(changes.count(), 0);
        QVERIFY(box.Items().isEmpty());
    }

    void NotANumberIsSelectedAndNotReported() {
        TComboBoxSavingItems box;
        box.SetItems({"5"});
        QSignalSpy changes(&box, &TComboBoxSavingItems::ValueChanged);
        TypeAndEnter(box, QStringLiteral("abc"));
        QCOMPARE(box.currentText(), QStringLiteral("abc"));
        // Text that is not a number stays in place fully selected, so the next keys replace it,
        // and the stored "5" is left alone.
        QCOMPARE(box.lineEdit()->selectedText(), QStringLiteral("abc"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(box.Items(), QStringList{"5"});
    }

    void RemembersEachValueOnceInOrder() {
        TComboBoxSavingItems box;
        box.SetItems({"100", "5", "30"});
        // Items are ordered by numeric value, not as text: as strings "100" would sort before
        // "30".
        QCOMPARE(box.Items(), (QStringList{"5", "30", "100"}));
        TypeAndEnter(box, QStringLiteral("50"));
        // Confirming 50 a second time adds no duplicate, and 7 is inserted between 5 and 30.
        TypeAndEnter(box, QStringLiteral("50"));
        TypeAndEnter(box, QStringLiteral("7"));
        QCOMPARE(box.Items(), (QStringList{"5", "7", "30", "50", "100"}));
        QCOMPARE(box.currentText(), QStringLiteral("7"));
    }

    void SaveItemsOffRemembersNothing() {
        TComboBoxSavingItems box;
        // With saving off the value is still reported once, but nothing is added to Items.
        box.SetSaveItems(false);
        QSignalSpy changes(&box, &TComboBoxSavingItems::ValueChanged);
        TypeAndEnter(box, QStringLiteral("50"));
        QVERIFY(box.Items().isEmpty());
        QCOMPARE(changes.count(), 1);
    }

    void EnterTextConfirmsLikeEnter() {
        TComboBoxSavingItems box;
        box.SetMax(100);
        QSignalSpy changes(&box, &TComboBoxSavingItems::ValueChanged);
        // EnterText goes through the same limiting as a real Enter: 150 with a max of 100 gives
        // 100.
        box.EnterText(QStringLiteral("150"));
        QCOMPARE(box.currentText(), QStringLiteral("100"));
        QCOMPARE(changes.count(), 1);
    }

    void OpenedListMakesTheNextChangeCount() {
        TComboBoxSavingItems box;
        box.SetItems({"1", "2"});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy changes(&box, &TComboBoxSavingItems::ValueChanged);
        // Opening and closing the list without picking arms exactly one report, which the first
        // setEditText below uses up.
        box.showPopup();
        box.hidePopup();
        box.setEditText(QStringLiteral("9"));
        box.setEditText(QStringLiteral("8"));
        QCOMPARE(changes.count(), 1); // reported once, then quiet again
    }

    void PickingFromTheListIsReported() {
        TComboBoxSavingItems box;
        box.SetItems({"1", "2"});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy changes(&box, &TComboBoxSavingItems::ValueChanged);
        box.showPopup();
        // Changing the index while the list is open counts as a pick and is reported once.
        box.setCurrentIndex(1);
        box.hidePopup();
        QCOMPARE(box.currentText(), QStringLiteral("2"));
        QCOMPARE(changes.count(), 1);
    }

    void EnterDoesNotPressTheDialogsDefaultButton() {
        QDialog dialog;
        auto *box = new TComboBoxSavingItems(&dialog);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(box);
        layout->addWidget(ok);
        QSignalSpy pressed(ok, &QPushButton::clicked);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // If the Return reached the dialog, the default OK button would be clicked and the dialog
        // would close; the checks below expect the box to consume it.
        box->setFocus();
        TypeAndEnter(*box, QStringLiteral("3"));
        QCOMPARE(pressed.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    void ZimoBoxKeepsItsCaptionToTheLeft() {
        QWidget form;
        form.resize(400, 200);
        auto *box = new TZimoBox(&form);
        // Before SetCaption the label already has this default text and the object name "Label".
        QCOMPARE(box->Label()->text(), QStringLiteral("?Value:"));
        QCOMPARE(box->Label()->objectName(), QStringLiteral("Label"));
        box->SetCaption(QStringLiteral("Saturation:"));
        box->setGeometry(200, 50, 120, 24);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect label = box->Label()->geometry();
        // The label is a child of the form, not of the box, so it can be drawn outside the box's
        // rectangle.
        QCOMPARE(box->Label()->parentWidget(), &form);
        // The box's left edge is at x 200; QRect::right() is the last pixel, so the label ends at
        // 195 and leaves a 4-pixel gap.
        QCOMPARE(label.right() + 1, 200 - 4);
        QCOMPARE(label.center().y(), box->geometry().center().y());
        QCOMPARE(box->GetCaption(), QStringLiteral("Saturation:"));
        box->move(250, 100);
        // Moving the box must move the label with it, keeping the same 4-pixel gap.
        QCOMPARE(box->Label()->geometry().right() + 1, 250 - 4);
        box->hide();
        // Hiding the box must hide its label too, since the label lives on the form.
        QVERIFY(!box->Label()->isVisible());
    }
};

QTEST_MAIN(ValueBoxesTest)
#include "value_boxes_test.moc"
