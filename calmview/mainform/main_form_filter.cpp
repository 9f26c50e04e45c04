// The filter commands: one filter run with the preferences, Remove Flicker, Undo and Redo.
#include "mainform/main_form.h"

#include "mainform/status_panels.h"
#include "preferences/preferenses_dlg.h"

#include <QAction>
#include <QCheckBox>

bool TMainForm::HasPicture() const {
    return PictureLoaded && WorkImage.CurrentPixels != nullptr;
}

void TMainForm::ImageFilterExecute() {
    // The run lets the window handle events once a row; until it ends, nothing may release or
    // replace the buffers it works on. The commands are shown off before the run starts.
    const bool running = HasPicture();
    FilterRunning = running;
    UpdateCommands();
    struct EndOfRun {
        TMainForm *Form;
        ~EndOfRun() { Form->FilterRunning = false; }
    } endOfRun{this};
    StatusBar->SetPanelText(0, QStringLiteral("Filtering..."));
    StatusBar->RepaintNow();

    const int kind = PreferensesDlg->FilterKind;
    const auto threshold = static_cast<uint16_t>(PreferensesDlg->Threshold);
    const auto flickL = static_cast<uint16_t>(PreferensesDlg->FlickL);
    const double domination = PreferensesDlg->Domination;
    const bool showOnly = PreferensesDlg->CheckBoxShowProblem->isChecked();
    if (running) {
        WorkImage.Apply(kind, threshold, flickL, domination, showOnly);
    }
    FilterRunning = false;
    UndoAvailable = true;
    RedoAvailable = false;
    UpdateCommands();
    StatusBar->SetPanelText(0, QString());

    if (CloseRequested && !BatchInProgress) {
        close();
    }
}

void TMainForm::ActionBlurFlickExecute() {
    const int remembered = PreferensesDlg->FilterKind;
    PreferensesDlg->FilterKind = calmview::kFlickerFilterKind;
    struct Restore {
        TPreferensesDlg *Dialog;
        int Kind;
        ~Restore() { Dialog->FilterKind = Kind; }
    } restore{PreferensesDlg, remembered};
    Action(Command::ImageFilter)->trigger();
}

void TMainForm::EditUndoExecute() {
    if (HasPicture() && WorkImage.Undo()) {
        RedoAvailable = true;
    }
    UndoAvailable = false;
    UpdateCommands();
}

void TMainForm::EditRedoExecute() {
    if (HasPicture() && WorkImage.Redo()) {
        UndoAvailable = true;
    }
    RedoAvailable = false;
    UpdateCommands();
}
