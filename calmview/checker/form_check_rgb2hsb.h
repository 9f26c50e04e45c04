#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class TZimoBox;

// A small tool window that converts one colour between hue, saturation and brightness and
// red, green and blue. The boxes' texts are its only state.
class TFormCheckRGB2HSB : public QDialog {
    Q_OBJECT

  public:
    explicit TFormCheckRGB2HSB(QWidget *parent = nullptr);

    // Convert the texts of one group into the other. A text that is not a number throws a
    // ConversionError and leaves the other group as it was.
    void ButtonHSB2RGBClick();
    void ButtonRGB2HSBClick();

    QGroupBox *GroupHSB = nullptr;
    QGroupBox *GroupRGB = nullptr;
    TZimoBox *BoxH = nullptr;
    TZimoBox *BoxS = nullptr;
    TZimoBox *BoxB = nullptr;
    TZimoBox *BoxRed = nullptr;
    TZimoBox *BoxGreen = nullptr;
    TZimoBox *BoxBlue = nullptr;
    QPushButton *ButtonHSB2RGB = nullptr;
    QPushButton *ButtonRGB2HSB = nullptr;
};
