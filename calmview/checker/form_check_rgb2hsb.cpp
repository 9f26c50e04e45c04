/*
 * A modal dialog that converts a colour between HSB and RGB in either direction. Two groups of
 * three value boxes sit on either side of two arrow buttons. Pressing a button, or changing a
 * value in one group, reads all of that group, converts it and writes the result into the other
 * group's boxes. Text that does not parse throws, and the ReportingErrors wrapper hands the error
 * to the application.
 */
#include "checker/form_check_rgb2hsb.h"

#include "error_display/error_display.h"
#include "hsb/hsb.h"
#include "value_boxes/decimal_separator.h"
#include "value_boxes/number_text.h"
#include "value_boxes/zimo_box.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Caption, limit and the whole-number flag are set before the starting text; the minimum contents
// length keeps at least ten characters visible.
TZimoBox *NewBox(QGroupBox *group, const QString &caption, const QString &text, double max,
                 bool intOnly) {
    auto *box = new TZimoBox(group);
    box->SetCaption(caption);
    box->SetMax(max);
    box->SetIntOnly(intOnly);
    box->setEditText(text);
    box->setMinimumContentsLength(10);
    return box;
}

// Each box takes a row, with its label right-aligned in column 0 and the box in column 1; made
// with the group as parent, the grid becomes the group's layout.
void LayOut(QGroupBox *group, std::initializer_list<TZimoBox *> boxes) {
    auto *grid = new QGridLayout(group);
    int row = 0;
    for (TZimoBox *box : boxes) {
        grid->addWidget(box->Label(), row, 0, Qt::AlignRight);
        grid->addWidget(box, row, 1);
        ++row;
    }
}

// Parses with the current decimal separator; text that does not parse throws, which ends the
// conversion before any box is written.
double DecimalOf(const TZimoBox *box) {
    const QString text = box->currentText();
    const std::optional<double> value = TryParseDecimal(text.toStdString(), DecimalSeparator());
    if (!value) {
        ThrowNotADecimal(text);
    }
    return *value;
}

// Whole numbers outside 0..255 are clamped rather than refused: 300 becomes 255 and -4 becomes 0.
std::uint8_t ByteOf(const TZimoBox *box) {
    const QString text = box->currentText();
    const std::optional<int> value = TryParseInteger(text.toStdString());
    if (!value) {
        ThrowNotAnInteger(text);
    }
    return static_cast<std::uint8_t>(std::clamp(*value, 0, 255));
}

// Formats with the same separator that DecimalOf reads, so written values parse back.
QString DecimalText(double value) {
    return QString::fromStdString(FormatGeneral(value, DecimalSeparator()));
}

} // namespace

TFormCheckRGB2HSB::TFormCheckRGB2HSB(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormCheckRGB2HSB"));
    setWindowTitle(QStringLiteral("Convert RGB <> HSB"));
    setModal(true);

    GroupHSB = new QGroupBox(QStringLiteral("HSB"), this);
    // HSB starts at 180/50/50 while RGB starts at 0/0/0, so the groups disagree until a conversion
    // runs.
    BoxH = NewBox(GroupHSB, QStringLiteral("Hue:"), QStringLiteral("180"), 360, false);
    BoxS = NewBox(GroupHSB, QStringLiteral("Saturation:"), QStringLiteral("50.0"), 100, false);
    BoxB = NewBox(GroupHSB, QStringLiteral("Brightness:"), QStringLiteral("50.0"), 100, false);
    LayOut(GroupHSB, {BoxH, BoxS, BoxB});

    GroupRGB = new QGroupBox(QStringLiteral("RGB"), this);
    BoxRed = NewBox(GroupRGB, QStringLiteral("Red:"), QStringLiteral("0"), 255, true);
    BoxGreen = NewBox(GroupRGB, QStringLiteral("Green:"), QStringLiteral("0"), 255, true);
    BoxBlue = NewBox(GroupRGB, QStringLiteral("Blue:"), QStringLiteral("0"), 255, true);
    LayOut(GroupRGB, {BoxRed, BoxGreen, BoxBlue});

    ButtonHSB2RGB = new QPushButton(QStringLiteral(">>"), this);
    ButtonRGB2HSB = new QPushButton(QStringLiteral("<<"), this);
    // With autoDefault off, a button does not become the default when focused, so Enter in a box
    // does not press it.
    ButtonHSB2RGB->setAutoDefault(false);
    ButtonRGB2HSB->setAutoDefault(false);

    // Errors of the conversions are shown by the application, as for any command.
    const auto hsbToRgb = ReportingErrors([this] { ButtonHSB2RGBClick(); });
    const auto rgbToHsb = ReportingErrors([this] { ButtonRGB2HSBClick(); });
    connect(ButtonHSB2RGB, &QPushButton::clicked, this, hsbToRgb);
    connect(ButtonRGB2HSB, &QPushButton::clicked, this, rgbToHsb);
    // Any change in an HSB box converts toward RGB, and any change in an RGB box converts toward
    // HSB.
    for (TZimoBox *box : {BoxH, BoxS, BoxB}) {
        connect(box, &TComboBoxSavingItems::ValueChanged, this, hsbToRgb);
    }
    for (TZimoBox *box : {BoxRed, BoxGreen, BoxBlue}) {
        connect(box, &TComboBoxSavingItems::ValueChanged, this, rgbToHsb);
    }

    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonHSB2RGB);
    buttons->addWidget(ButtonRGB2HSB);
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(GroupHSB);
    layout->addLayout(buttons);
    layout->addWidget(GroupRGB);
    // The dialog is fixed at the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// All three values are read before converting, so one bad entry leaves the RGB boxes unchanged.
void TFormCheckRGB2HSB::ButtonHSB2RGBClick() {
    HsbColour hsb;
    hsb.Hue = DecimalOf(BoxH);
    hsb.Saturation = DecimalOf(BoxS);
    hsb.Brightness = DecimalOf(BoxB);
    RgbColour rgb;
    HsbToRgb(hsb, rgb);
    BoxRed->setEditText(QString::number(rgb.Red));
    BoxGreen->setEditText(QString::number(rgb.Green));
    BoxBlue->setEditText(QString::number(rgb.Blue));
}

// Mirrors the HSB-to-RGB conversion: bytes are read, clamped, converted, and the results written
// with the decimal separator.
void TFormCheckRGB2HSB::ButtonRGB2HSBClick() {
    RgbColour rgb;
    rgb.Red = ByteOf(BoxRed);
    rgb.Green = ByteOf(BoxGreen);
    rgb.Blue = ByteOf(BoxBlue);
    HsbColour hsb;
    RgbToHsb(rgb, hsb);
    BoxH->setEditText(DecimalText(hsb.Hue));
    BoxS->setEditText(DecimalText(hsb.Saturation));
    BoxB->setEditText(DecimalText(hsb.Brightness));
}
