#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TRadioGroup;
class TZimoBox;

// The settings of the program. The dialog object lives for the whole run and its fields are
// the settings store: the main window reads them whenever it filters or saves. Nothing is
// written to disk; every run starts from the defaults.
class TPreferensesDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TPreferensesDlg(QWidget *parent = nullptr);

    // Accepted settings (the controls hold what the user is editing).
    int JpegQuality = 96;
    int FileType = 0; // 0 JPEG, 1 BMP
    QString NewDir = QStringLiteral("NoFlick/");
    int Threshold = 10;
    int FlickL = 5;
    int RepeatCount = 3;
    bool Accepted = false;
    int FilterKind = 10;
    double Domination = 0.5;

    // Copies the controls into the fields, limiting each value to its range. A text that is
    // not a number stops there and shows the error label; fields before it keep their new
    // values. Returns false then.
    bool ApplyControls();

    // Writes the fields into the controls; runs whenever the dialog is shown.
    void FormActivate();

    void RadioGroupClick(int item);
    void RadioGroupTypeClick(int item);
    void RadioGroupMethodClick(int item);
    void OKBtnClick();
    void CancelBtnClick();

  signals:
    // The Help button: the settings are explained in the help documents, which the main
    // window shows.
    void HelpRequested();

  public:
    QTabWidget *PageControlPref = nullptr;
    QWidget *TabSheetSave = nullptr;
    QWidget *TabSheetFilter = nullptr;
    QWidget *TabSheetAdvanced = nullptr;
    TRadioGroup *RadioFileType = nullptr;
    QComboBox *BoxJpegQuality = nullptr;
    QComboBox *BoxNewDir = nullptr;
    TRadioGroup *RadioGroup = nullptr;
    TRadioGroup *RadioGroupType = nullptr;
    TRadioGroup *RadioGroupMethod = nullptr;
    QComboBox *BoxRepeat = nullptr;
    TZimoBox *BoxTreshold = nullptr;
    TZimoBox *BoxFlickL = nullptr;
    TZimoBox *BoxDomination = nullptr;
    QCheckBox *CheckBoxShowProblem = nullptr;
    QComboBox *BoxFilter = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QLabel *LabelError = nullptr;

  protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QWidget *BuildSavePage();
    QWidget *BuildFilterPage();
    QWidget *BuildAdvancedPage();
};
