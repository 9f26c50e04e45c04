/*
 * Drives the preferences dialog through Qt Test: it checks the defaults, then shows the dialog
 * modally with RunModal, and a queued callback edits controls and closes it with OK, Cancel, the
 * close box or Escape. The public fields are what the tests read back. Showing the dialog writes
 * the fields into the controls. OK copies the controls back, clamped to ranges, and stops at the
 * first text that is not a number. The radio groups change their fields at once, even if the
 * dialog is then cancelled. One dialog object is often shown several times to check what carries
 * over between showings.
 */
#include "preferences/preferenses_dlg.h"
#include "preferences/radio_group.h"
#include "value_boxes/zimo_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Shows the dialog modally and lets act() work on it before it is closed by the act itself.
void RunModal(TPreferensesDlg &dialog, const std::function<void()> &act) {
    // The zero-delay timer fires only after exec() has started the dialog's own event loop, so act
    // sees the dialog shown. act must close the dialog, or exec() never returns and the test
    // hangs. The dialog is the timer's context, so the callback is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, &dialog, act);
    dialog.exec();
}

} // namespace

class PreferencesTest : public QObject {
    Q_OBJECT

  private slots:
    void StartsWithTheDefaults() {
        TPreferensesDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferenses"));
        QCOMPARE(dialog.JpegQuality, 96);
        QCOMPARE(dialog.FileType, 0);
        QCOMPARE(dialog.NewDir, QStringLiteral("NoFlick/"));
        QCOMPARE(dialog.Threshold, 10);
        QCOMPARE(dialog.FlickL, 5);
        QCOMPARE(dialog.RepeatCount, 3);
        QCOMPARE(dialog.Accepted, false);
        QCOMPARE(dialog.FilterKind, 10);
        QCOMPARE(dialog.Domination, 0.5);
        QVERIFY(dialog.LabelError->text().isEmpty());
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        // Tab index 2 holds the filter kind's own box and stays hidden, so users reach FilterKind
        // only through the method choice, as MethodChoiceSetsTheFilterKind checks.
        QVERIFY(!dialog.PageControlPref->isTabVisible(2));
        QCOMPARE(dialog.PageControlPref->currentWidget(), dialog.TabSheetSave);
        QCOMPARE(dialog.RadioGroup->ItemIndex(), 2);
        QCOMPARE(dialog.RadioGroupType->ItemIndex(), 2);
        QCOMPARE(dialog.RadioGroupMethod->ItemIndex(), 0);
        // The drop-down lists are already filled at construction, before any showing: three target
        // choices and nineteen quality values.
        QCOMPARE(dialog.BoxNewDir->count(), 3);
        QCOMPARE(dialog.BoxNewDir->itemText(2), QStringLiteral("NoFlick/NF"));
        QCOMPARE(dialog.BoxJpegQuality->count(), 19);
        QCOMPARE(dialog.BoxDomination->Items(), (QStringList{"0.0", "0.25", "0.5", "0.75", "1.0"}));
    }

    void ShowingWritesTheFieldsIntoTheControls() {
        TPreferensesDlg dialog;
        dialog.Domination = 1.0;
        // Both the field change and the stray edit happen before showing; the checks inside
        // RunModal prove the show step overwrites the edit text from the fields.
        dialog.BoxJpegQuality->setEditText(QStringLiteral("unsaved edit"));
        RunModal(dialog, [&] {
            QCOMPARE(dialog.BoxJpegQuality->currentText(), QStringLiteral("96"));
            QCOMPARE(dialog.BoxFlickL->currentText(), QStringLiteral("5"));
            // Domination 1.0 comes back as "1", not as the list item's "1.0".
            QCOMPARE(dialog.BoxDomination->currentText(), QStringLiteral("1"));
            QCOMPARE(dialog.BoxNewDir->currentText(), QStringLiteral("NoFlick/"));
            dialog.CancelBtn->click();
        });
    }

    // Each row gives four edit texts and the values OK must keep. Quality is clamped to 1..100,
    // repeat to 1..10, threshold to 0..255 and domination to 0..1; for example, quality "250"
    // becomes 100 and "-5" becomes 1.
    void OkLimitsEveryValue_data() {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("domination");
        QTest::addColumn<int>("keptQuality");
        QTest::addColumn<int>("keptRepeat");
        QTest::addColumn<int>("keptThreshold");
        QTest::addColumn<double>("keptDomination");
        QTest::newRow("low") << "0"
                             << "0"
                             << "-3"
                             << "-0.5" << 1 << 1 << 0 << 0.0;
        QTest::newRow("high") << "250"
                              << "20"
                              << "300"
                              << "7" << 100 << 10 << 255 << 1.0;
        QTest::newRow("negative quality") << "-5"
                                          << "4"
                                          << "12"
                                          << "0.25" << 1 << 4 << 12 << 0.25;
    }
    void OkLimitsEveryValue() {
        QFETCH(QString, quality);
        QFETCH(QString, repeat);
        QFETCH(QString, threshold);
        QFETCH(QString, domination);
        TPreferensesDlg dialog;
        RunModal(dialog, [&] {
            dialog.BoxJpegQuality->setEditText(quality);
            dialog.BoxRepeat->setEditText(repeat);
            dialog.BoxTreshold->setEditText(threshold);
            dialog.BoxDomination->setEditText(domination);
            dialog.OKBtn->click();
        });
        // QTEST compares the field with the named column of the current data row.
        QTEST(dialog.JpegQuality, "keptQuality");
        QTEST(dialog.RepeatCount, "keptRepeat");
        QTEST(dialog.Threshold, "keptThreshold");
        QTEST(dialog.Domination, "keptDomination");
        QVERIFY(dialog.Accepted);
        QVERIFY(dialog.LabelError->text().isEmpty());
    }

    void NotANumberStopsTheCopyAndShowsTheError() {
        TPreferensesDlg dialog;
        RunModal(dialog, [&] {
            dialog.BoxNewDir->setEditText(QStringLiteral("  NF-  "));
            dialog.BoxFilter->setEditText(QStringLiteral("3"));
            dialog.BoxJpegQuality->setEditText(QStringLiteral("good"));
            dialog.BoxRepeat->setEditText(QStringLiteral("5"));
            dialog.RadioFileType->SetItemIndex(1);
            dialog.OKBtn->click();
        });
        // The copy runs field by field. The trimmed NewDir and FilterKind are taken, then the
        // unreadable quality stops it, so FileType and RepeatCount keep their old values although
        // their controls changed. Accepted is still set, and the label shows the error.
        QCOMPARE(dialog.NewDir, QStringLiteral("NF-"));
        QCOMPARE(dialog.FilterKind, 3);
        QCOMPARE(dialog.JpegQuality, 96);
        QCOMPARE(dialog.FileType, 0);
        QCOMPARE(dialog.RepeatCount, 3);
        QCOMPARE(dialog.LabelError->text(), QStringLiteral("Errors were detected!!!"));
        QVERIFY(dialog.Accepted);
        // The error stays on later showings.
        RunModal(dialog, [&] { dialog.CancelBtn->click(); });
        QCOMPARE(dialog.LabelError->text(), QStringLiteral("Errors were detected!!!"));
    }

    void RadioGroupsActAtOnce() {
        TPreferensesDlg dialog;
        RunModal(dialog, [&] {
            dialog.PageControlPref->setCurrentWidget(dialog.TabSheetFilter);
            dialog.RadioGroup->Button(3)->click();
            dialog.RadioGroupType->Button(4)->click();
            QCOMPARE(dialog.BoxTreshold->currentText(), QStringLiteral("15"));
            QCOMPARE(dialog.BoxDomination->currentText(), QStringLiteral("0"));
            dialog.CancelBtn->click();
        });
        // Cancel does not undo the radio choices: the groups wrote Threshold and Domination when
        // clicked. The next showing starts from them, with the type group still on button 4.
        QCOMPARE(dialog.Threshold, 15);
        QCOMPARE(dialog.Domination, 0.0);
        QVERIFY(!dialog.Accepted);
        RunModal(dialog, [&] {
            QCOMPARE(dialog.BoxDomination->currentText(), QStringLiteral("0"));
            QCOMPARE(dialog.RadioGroupType->ItemIndex(), 4);
            dialog.CancelBtn->click();
        });
    }

    // The kind's own box is on the hidden page: the method choice is the user's way to kind 3.
    void MethodChoiceSetsTheFilterKind() {
        TPreferensesDlg dialog;
        RunModal(dialog, [&] {
            dialog.PageControlPref->setCurrentWidget(dialog.TabSheetFilter);
            // Button 1 sets FilterKind to 3 at once and writes 3 into the hidden BoxFilter.
            dialog.RadioGroupMethod->Button(1)->click();
            QCOMPARE(dialog.BoxFilter->currentText(), QStringLiteral("3"));
            dialog.OKBtn->click();
        });
        QCOMPARE(dialog.FilterKind, 3);
        RunModal(dialog, [&] {
            QCOMPARE(dialog.RadioGroupMethod->ItemIndex(), 1);
            // Button 0 puts FilterKind back to 10 at once, so Cancel keeps that value.
            dialog.RadioGroupMethod->Button(0)->click();
            dialog.CancelBtn->click();
        });
        QCOMPARE(dialog.FilterKind, 10);
        // Setting the field before showing makes the show step map kind 3 back to method 1 and to
        // the text in BoxFilter.
        dialog.FilterKind = 3;
        RunModal(dialog, [&] {
            QCOMPARE(dialog.RadioGroupMethod->ItemIndex(), 1);
            QCOMPARE(dialog.BoxFilter->currentText(), QStringLiteral("3"));
            dialog.CancelBtn->click();
        });
    }

    void ClosingWaysSetAccepted() {
        TPreferensesDlg dialog;
        // Each showing reuses the same object, so Accepted carries over unless the way of closing
        // sets it.
        RunModal(dialog, [&] { dialog.OKBtn->click(); });
        QVERIFY(dialog.Accepted);
        RunModal(dialog, [&] { dialog.close(); });
        QVERIFY(dialog.Accepted); // the close box leaves it as it was
        RunModal(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        QVERIFY(!dialog.Accepted); // Escape is Cancel
    }
};

// Builds a main that creates the application and runs every private slot as a test.
QTEST_MAIN(PreferencesTest)
#include "preferences_test.moc"
