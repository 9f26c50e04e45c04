/*
 * Qt Test cases for the RGB <> HSB conversion window: its starting texts, both conversion buttons,
 * Enter in a box, and how unparseable input is reported. Each case builds its own window. init
 * swaps in an error reporter that collects messages into Errors, and cleanup puts the earlier
 * reporter back, so each case sees only its own messages.
 */
#include "checker/form_check_rgb2hsb.h"
#include "error_display/error_display.h"
#include "value_boxes/zimo_box.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class CheckerTest : public QObject {
    Q_OBJECT

  private:
    QStringList Errors;
    ErrorReporter Previous;

    // Current texts of the given boxes in order, so a whole row can be compared with its expected
    // values at once.
    static QStringList Texts(std::initializer_list<TZimoBox *> boxes) {
        QStringList texts;
        for (TZimoBox *box : boxes) {
            texts << box->currentText();
        }
        return texts;
    }

  private slots:
    void init() {
        Errors.clear();
        // The returned reporter is kept so cleanup can restore it after each case.
        Previous = SetErrorReporter([this](const QString &message) { Errors << message; });
    }
    void cleanup() { SetErrorReporter(Previous); }

    void StartsWithItsInitialTexts() {
        TFormCheckRGB2HSB checker;
        QCOMPARE(checker.windowTitle(), QStringLiteral("Convert RGB <> HSB"));
        QCOMPARE(Texts({checker.BoxH, checker.BoxS, checker.BoxB}),
                 (QStringList{"180", "50.0", "50.0"}));
        QCOMPARE(Texts({checker.BoxRed, checker.BoxGreen, checker.BoxBlue}),
                 (QStringList{"0", "0", "0"}));
        QCOMPARE(checker.BoxH->Caption(), QStringLiteral("Hue:"));
        QCOMPARE(checker.BoxBlue->Caption(), QStringLiteral("Blue:"));
        QCOMPARE(checker.ButtonHSB2RGB->text(), QStringLiteral(">>"));
        QCOMPARE(checker.ButtonRGB2HSB->text(), QStringLiteral("<<"));
    }

    void HsbToRgbButton() {
        TFormCheckRGB2HSB checker;
        QTest::mouseClick(checker.ButtonHSB2RGB, Qt::LeftButton);
        // H 180, S 50, B 50: the top value 255 × 0.5 = 127.5 rounds to 128 for green and blue, and
        // red is 127.5 × (1 − 0.5) = 63.75, rounded to 64.
        QCOMPARE(Texts({checker.BoxRed, checker.BoxGreen, checker.BoxBlue}),
                 (QStringList{"64", "128", "128"}));
        // The HSB boxes keep their texts.
        QCOMPARE(Texts({checker.BoxH, checker.BoxS, checker.BoxB}),
                 (QStringList{"180", "50.0", "50.0"}));
    }

    void RgbToHsbButton_data() {
        QTest::addColumn<QStringList>("rgb");
        QTest::addColumn<QStringList>("hsb");
        // Red is highest and green lowest, so hue is 360 − 60 × 128/255 = 329.88…, with saturation
        // and brightness 100.
        QTest::newRow("pink") << QStringList{"255", "0", "128"}
                              << QStringList{"329.882352941176", "100", "100"};
        // An out-of-range red gives the same hue, saturation and brightness as 255, 0, 0.
        QTest::newRow("typed 300 is 255")
            << QStringList{"300", "0", "0"} << QStringList{"0", "100", "100"};
        QTest::newRow("grey") << QStringList{"128", "128", "128"} << QStringList{"0", "0", "50"};
        // Saturation (128 − 127)/128 = 0.78125 %, brightness 128/255 = 50.196… %, and hue 60
        // because red and green share the top value.
        QTest::newRow("near grey")
            << QStringList{"128", "128", "127"} << QStringList{"60", "0.78125", "50.1960784313725"};
    }
    void RgbToHsbButton() {
        QFETCH(QStringList, rgb);
        QFETCH(QStringList, hsb);
        TFormCheckRGB2HSB checker;
        checker.BoxRed->setEditText(rgb[0]);
        checker.BoxGreen->setEditText(rgb[1]);
        checker.BoxBlue->setEditText(rgb[2]);
        QTest::mouseClick(checker.ButtonRGB2HSB, Qt::LeftButton);
        QCOMPARE(Texts({checker.BoxH, checker.BoxS, checker.BoxB}), hsb);
        QVERIFY(Errors.isEmpty());
    }

    void EnterInABoxConverts() {
        TFormCheckRGB2HSB checker;
        checker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&checker));
        checker.BoxGreen->lineEdit()->selectAll();
        QTest::keyClicks(checker.BoxGreen->lineEdit(), "255");
        QCOMPARE(checker.BoxH->currentText(), QStringLiteral("180")); // typing alone: nothing
        // Return in the line edit runs the RGB to HSB conversion; 0, 255, 0 gives pure green, hue
        // 120.
        QTest::keyClick(checker.BoxGreen->lineEdit(), Qt::Key_Return);
        QCOMPARE(Texts({checker.BoxH, checker.BoxS, checker.BoxB}),
                 (QStringList{"120", "100", "100"}));
    }

    void NotANumberIsReportedAndChangesNothing() {
        TFormCheckRGB2HSB checker;
        checker.BoxS->setEditText(QStringLiteral("much"));
        QTest::mouseClick(checker.ButtonHSB2RGB, Qt::LeftButton);
        QCOMPARE(Errors, QStringList{"'much' is not a valid floating point value"});
        QCOMPARE(Texts({checker.BoxRed, checker.BoxGreen, checker.BoxBlue}),
                 (QStringList{"0", "0", "0"}));

        // The integer RGB boxes refuse a fraction, and the HSB boxes keep their texts.
        checker.BoxBlue->setEditText(QStringLiteral("1.5"));
        QTest::mouseClick(checker.ButtonRGB2HSB, Qt::LeftButton);
        QCOMPARE(Errors.size(), 2);
        QCOMPARE(Errors[1], QStringLiteral("'1.5' is not a valid integer value"));
        QCOMPARE(checker.BoxH->currentText(), QStringLiteral("180"));
        // Called directly, the handler throws ConversionError, while the clicks above turned the
        // same failures into messages.
        QVERIFY_THROWS_EXCEPTION(ConversionError, checker.ButtonRGB2HSBClick());
    }
};

QTEST_MAIN(CheckerTest)
#include "checker_test.moc"
