/*
 * Builds the settings dialog and keeps two copies of every setting in step: the public fields hold
 * accepted values and the controls hold what is being edited. showEvent runs FormActivate to copy
 * the fields into the controls. OK runs ApplyControls to copy the controls back, each limited to
 * its range, and then closes the dialog. The Strength, Type and Method radio groups have no fields
 * of their own: a click writes a table value into a field and into the matching box on the hidden
 * Advanced page, which ApplyControls later reads. FormActivate does not set the Strength and Type
 * groups, so they keep whatever was last clicked.
 */
#include "preferences/preferenses_dlg.h"

#include "preferences/radio_group.h"
#include "value_boxes/decimal_separator.h"
#include "value_boxes/number_text.h"
#include "value_boxes/zimo_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Threshold per item of "Filter Strength:" and domination per item of "Filter Type".
constexpr std::array<int, 5> StrengthThreshold{0, 5, 10, 15, 20};
// Item 2, "normal (average)", maps to 0.5, which is the default Domination.
constexpr std::array<double, 5> TypeDomination{1.0, 0.75, 0.5, 0.25, 0.0};
// Filter kind per item of "Filter Method": the flicker filter, then the rebuilding of combed
// pixels of the lower field.
constexpr std::array<int, 2> MethodFilterKind{10, 3};

// The "Filter Method" item that runs `kind`; -1 (no change of the selection) for kinds only the
// hidden box can set.
int MethodItemOf(int kind) {
    // Returns the first item whose kind matches: 10 gives 0, 3 gives 1, and any other kind gives
    // -1.
    const auto found = std::find(MethodFilterKind.begin(), MethodFilterKind.end(), kind);
    return found == MethodFilterKind.end() ? -1
                                           : static_cast<int>(found - MethodFilterKind.begin());
}

// The list never grows and is never completed inline, so its items are only suggestions; any text
// can be typed and is checked only by ApplyControls.
QComboBox *NewEditableComboBox(const QStringList &items, const QString &text, QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->addItems(items);
    box->setEditText(text);
    return box;
}

// Uses the locale separator so that ApplyControls can read the text back with TryParseDecimal:
// 0.75 shows as "0,75" where ',' is the separator.
QString DecimalText(double value) {
    return QString::fromStdString(FormatGeneral(value, DecimalSeparator()));
}

// Gives a trimmed 32-bit integer or nothing: "96.5" and "" both give nothing.
std::optional<int> IntegerOf(const QComboBox *box) {
    return TryParseInteger(box->currentText().toStdString());
}

} // namespace

TPreferensesDlg::TPreferensesDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PreferensesDlg"));
    setWindowTitle(QStringLiteral("Preferenses"));
    // Stays above other windows and, being modal, blocks the rest of the application while it is
    // open.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);

    PageControlPref = new QTabWidget(this);
    // Each Build function creates a parentless page with its controls; addTab then reparents the
    // page into the tab widget.
    TabSheetSave = BuildSavePage();
    TabSheetFilter = BuildFilterPage();
    TabSheetAdvanced = BuildAdvancedPage();
    PageControlPref->addTab(TabSheetSave, QStringLiteral("Save"));
    PageControlPref->addTab(TabSheetFilter, QStringLiteral("Filter"));
    PageControlPref->addTab(TabSheetAdvanced, QStringLiteral("Advanced"));
    // The advanced values are set through the two radio groups; the page only carries them.
    PageControlPref->setTabVisible(PageControlPref->indexOf(TabSheetAdvanced), false);
    PageControlPref->setCurrentWidget(TabSheetSave);

    LabelError = new QLabel(this);
    QFont errorFont = LabelError->font();
    errorFont.setBold(true);
    errorFont.setPixelSize(16);
    LabelError->setFont(errorFont);
    QPalette errorPalette = LabelError->palette();
    errorPalette.setColor(QPalette::WindowText, Qt::red);
    LabelError->setPalette(errorPalette);
    // Starts empty; ApplyControls writes its message at the first text it cannot read.
    LabelError->clear();

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK is pressed by Enter from any control that does not consume the key
    // itself.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    connect(OKBtn, &QPushButton::clicked, this, &TPreferensesDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPreferensesDlg::CancelBtnClick);
    // Help only emits a signal; the dialog stays open.
    connect(HelpBtn, &QPushButton::clicked, this, &TPreferensesDlg::HelpRequested);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControlPref);
    layout->addWidget(LabelError);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *TPreferensesDlg::BuildSavePage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetSave"));
    RadioFileType = new TRadioGroup(QStringLiteral("Save as"),
                                    {QStringLiteral("JPEG"), QStringLiteral("BMP")}, page);
    // JPEG is selected at the start, matching the FileType default of 0.
    RadioFileType->SetItemIndex(0);

    // Any integer is accepted here; ApplyControls clamps it to 1..100, so "150" is stored as 100
    // and "0" as 1.
    BoxJpegQuality =
        NewEditableComboBox({"10", "30", "50", "60", "70", "75", "80", "85", "90", "91", "92", "93",
                             "94", "95", "96", "97", "98", "99", "100"},
                            QStringLiteral("96"), page);
    // The starting text matches the NewDir default.
    BoxNewDir =
        NewEditableComboBox({"NoFlick/", "NF-", "NoFlick/NF"}, QStringLiteral("NoFlick/"), page);
    auto *label1 = new QLabel(QStringLiteral("JPEG Quality (1..100):"), page);
    auto *label2 = new QLabel(QStringLiteral("Create new file in subfolder:"), page);
    label1->setBuddy(BoxJpegQuality);
    label2->setBuddy(BoxNewDir);

    auto *grid = new QGridLayout;
    grid->addWidget(label1, 0, 0);
    grid->addWidget(BoxJpegQuality, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(BoxNewDir, 1, 1);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(RadioFileType);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

QWidget *TPreferensesDlg::BuildFilterPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetFilter"));
    RadioGroup =
        new TRadioGroup(QStringLiteral("Filter Strength:"),
                        {QStringLiteral("min (minimal distortion)"), QStringLiteral("weak"),
                         QStringLiteral("normal"), QStringLiteral("strong"),
                         QStringLiteral("max blur (max distortion)")},
                        page);
    // Item 2, "normal", has threshold 10, which is the Threshold default.
    RadioGroup->SetItemIndex(2);
    RadioGroupType =
        new TRadioGroup(QStringLiteral("Filter Type"),
                        {QStringLiteral("double lines"), QStringLiteral("line dominated"),
                         QStringLiteral("normal (average)"), QStringLiteral("background dominated"),
                         QStringLiteral("remove lines")},
                        page);
    // Item 2 gives domination 0.5, which is the Domination default.
    RadioGroupType->SetItemIndex(2);
    // The filter kind's own box sits on the hidden page, so this is where a user picks the kind.
    RadioGroupMethod = new TRadioGroup(
        QStringLiteral("Filter Method"),
        {QStringLiteral("pull flicker rows together"), QStringLiteral("rebuild combed pixels")},
        page);
    // Item 0 matches the default FilterKind of 10.
    RadioGroupMethod->SetItemIndex(0);
    // Clicked fires only on a user choice, so the SetItemIndex calls above and in FormActivate
    // never write fields through these handlers.
    connect(RadioGroup, &TRadioGroup::Clicked, this, &TPreferensesDlg::RadioGroupClick);
    connect(RadioGroupType, &TRadioGroup::Clicked, this, &TPreferensesDlg::RadioGroupTypeClick);
    connect(RadioGroupMethod, &TRadioGroup::Clicked, this, &TPreferensesDlg::RadioGroupMethodClick);

    // The starting "3" matches RepeatCount; ApplyControls clamps the value to 1..10.
    BoxRepeat = NewEditableComboBox({"1", "2", "3", "4", "5", "10"}, QStringLiteral("3"), page);
    auto *label6 = new QLabel(QStringLiteral("Repeat in Batch mode:"), page);
    auto *label7 = new QLabel(QStringLiteral("times"), page);
    label6->setBuddy(BoxRepeat);

    auto *groups = new QHBoxLayout;
    groups->addWidget(RadioGroup);
    groups->addWidget(RadioGroupType);
    groups->addWidget(RadioGroupMethod);
    auto *repeat = new QHBoxLayout;
    repeat->addWidget(label6);
    repeat->addWidget(BoxRepeat);
    repeat->addWidget(label7);
    repeat->addStretch(1);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(groups);
    layout->addLayout(repeat);
    layout->addStretch(1);
    return page;
}

QWidget *TPreferensesDlg::BuildAdvancedPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetAdvanced"));
    auto *threshold = new QGroupBox(QStringLiteral("Threshold (0..100%)"), page);
    threshold->setToolTip(
        QStringLiteral("Low values keep the image sharpe;  hight values blur the picture"));

    // ApplyControls reads this box's current text through IntegerOf, so a fraction such as "10.5"
    // stops the apply at this box.
    BoxTreshold = new TZimoBox(threshold);
    BoxTreshold->SetCaption(QStringLiteral("NoFlick:"));
    BoxTreshold->SetIntOnly(true);
    BoxTreshold->SetMax(100);
    // "10" matches the Threshold default and the threshold of the "normal" strength item.
    BoxTreshold->setEditText(QStringLiteral("10"));
    BoxFlickL = new TZimoBox(threshold);
    BoxFlickL->SetCaption(QStringLiteral("NoFlick L:"));
    BoxFlickL->SetIntOnly(true);
    BoxFlickL->SetMax(100);
    // FlickL starts as "10" here while the field defaults to 5; FormActivate writes the field into
    // the box before the dialog is first seen.
    BoxFlickL->setEditText(QStringLiteral("10"));
    BoxDomination = new TZimoBox(threshold);
    BoxDomination->SetCaption(QStringLiteral("Domination:"));
    // ApplyControls reads this box as a decimal with the locale separator and clamps it to 0..1.
    BoxDomination->SetMax(1);
    BoxDomination->SetItems({"0.0", "0.25", "0.5", "0.75", "1.0"});
    BoxDomination->setEditText(QStringLiteral("0.5"));

    auto *grid = new QGridLayout(threshold);
    int row = 0;
    // Each box supplies its own caption label, which goes in column 0 beside the box.
    for (TZimoBox *box : {BoxTreshold, BoxFlickL, BoxDomination}) {
        grid->addWidget(box->Label(), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }

    CheckBoxShowProblem = new QCheckBox(QStringLiteral("Just show flicker areas"), page);
    // The box starts at "10" though its items are "0" and "3"; FormActivate and
    // RadioGroupMethodClick write FilterKind into it, and ApplyControls reads it back.
    BoxFilter = NewEditableComboBox({"0", "3"}, QStringLiteral("10"), page);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(threshold);
    layout->addWidget(CheckBoxShowProblem);
    layout->addWidget(BoxFilter);
    layout->addStretch(1);
    return page;
}

void TPreferensesDlg::FormActivate() {
    BoxJpegQuality->setEditText(QString::number(JpegQuality));
    BoxNewDir->setEditText(NewDir);
    BoxTreshold->setEditText(QString::number(Threshold));
    BoxFilter->setEditText(QString::number(FilterKind));
    BoxFlickL->setEditText(QString::number(FlickL));
    BoxRepeat->setEditText(QString::number(RepeatCount));
    BoxDomination->setEditText(DecimalText(Domination));
    RadioFileType->SetItemIndex(FileType);
    // A kind that no Method item runs gives -1, which leaves the Method selection as it was.
    RadioGroupMethod->SetItemIndex(MethodItemOf(FilterKind));
}

void TPreferensesDlg::RadioGroupClick(int item) {
    if (item < 0 || item >= static_cast<int>(StrengthThreshold.size())) {
        return;
    }
    // The handler writes the field at once as well as the box; item 3, "strong", sets Threshold to
    // 15, and ApplyControls later reads the same value back from the box.
    Threshold = StrengthThreshold[static_cast<std::size_t>(item)];
    BoxTreshold->setEditText(QString::number(Threshold));
}

void TPreferensesDlg::RadioGroupTypeClick(int item) {
    if (item < 0 || item >= static_cast<int>(TypeDomination.size())) {
        return;
    }
    // Item 1, "line dominated", gives 0.75, and the box shows it with the locale separator.
    Domination = TypeDomination[static_cast<std::size_t>(item)];
    BoxDomination->setEditText(DecimalText(Domination));
}

void TPreferensesDlg::RadioGroupMethodClick(int item) {
    if (item < 0 || item >= static_cast<int>(MethodFilterKind.size())) {
        return;
    }
    // Item 1 sets FilterKind to 3; the hidden BoxFilter shows the same kind, so ApplyControls
    // keeps it.
    FilterKind = MethodFilterKind[static_cast<std::size_t>(item)];
    BoxFilter->setEditText(QString::number(FilterKind));
}

// The order is NewDir, kind, quality, file type, threshold, FlickL, repeat count and domination.
// For example, a bad quality text leaves NewDir and FilterKind updated and everything from
// JpegQuality on unchanged.
bool TPreferensesDlg::ApplyControls() {
    const auto fail = [this] {
        LabelError->setText(QStringLiteral("Errors were detected!!!"));
        return false;
    };

    // Leading and trailing whitespace is trimmed; any other text, even an empty one, is accepted.
    NewDir = BoxNewDir->currentText().trimmed();

    const std::optional<int> kind = IntegerOf(BoxFilter);
    if (!kind) {
        return fail();
    }
    FilterKind = *kind;

    const std::optional<int> quality = IntegerOf(BoxJpegQuality);
    if (!quality) {
        return fail();
    }
    JpegQuality = std::clamp(*quality, 1, 100);

    FileType = RadioFileType->ItemIndex();

    const std::optional<int> threshold = IntegerOf(BoxTreshold);
    if (!threshold) {
        return fail();
    }
    // Clamped to 0..255, so "300" is stored as 255 and "-4" as 0.
    Threshold = std::clamp(*threshold, 0, 255);

    const std::optional<int> flickL = IntegerOf(BoxFlickL);
    if (!flickL) {
        return fail();
    }
    FlickL = std::clamp(*flickL, 0, 100);

    const std::optional<int> repeat = IntegerOf(BoxRepeat);
    if (!repeat) {
        return fail();
    }
    // "0" becomes 1 and "20" becomes 10.
    RepeatCount = std::clamp(*repeat, 1, 10);

    // Parsed with the same locale separator that DecimalText used to write it.
    const std::optional<double> domination =
        TryParseDecimal(BoxDomination->currentText().toStdString(), DecimalSeparator());
    if (!domination) {
        return fail();
    }
    // "1.5" becomes 1.0 and "-0.25" becomes 0.0.
    Domination = std::clamp(*domination, 0.0, 1.0);
    return true;
}

void TPreferensesDlg::OKBtnClick() {
    ApplyControls();
    // Set before accept() so that it is already in place when the dialog's exec returns.
    Accepted = true;
    accept();
}

void TPreferensesDlg::CancelBtnClick() {
    Accepted = false;
    reject();
}

void TPreferensesDlg::showEvent(QShowEvent *event) {
    // Runs before the base handler, so the controls hold the fields by the time the dialog
    // appears.
    FormActivate();
    QDialog::showEvent(event);
}

void TPreferensesDlg::keyPressEvent(QKeyEvent *event) {
    // Escape is the Cancel button; only the window's close box leaves Accepted alone.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() emits clicked, which reaches CancelBtnClick, so Accepted becomes false and the
        // dialog is rejected.
        CancelBtn->click();
        return;
    }
    // Other keys, and Escape with a modifier held, go to QDialog as usual.
    QDialog::keyPressEvent(event);
}
