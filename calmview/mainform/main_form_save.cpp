// Saving the current picture and "Do For All Images".
#include "mainform/main_form.h"

#include "filter/picture_entry.h"
#include "mainform/image_view.h"
#include "mainform/picture_messages.h"
#include "mainform/user_dialogs.h"
#include "preferences/preferenses_dlg.h"

#include <QAction>
#include <QFile>

#include <stdexcept>

void TMainForm::FileSaveExecute() {
    WorkImage.JpegQuality = PreferensesDlg->JpegQuality;
    SaveTarget = PreferensesDlg->NewDir;
    const calmview::SaveSettings settings{PreferensesDlg->JpegQuality, PreferensesDlg->FileType,
                                          QFile::encodeName(SaveTarget).toStdString()};

    // The picture is saved under the name of the entry or paste it came from.
    QString failure;
    if (!HasPicture() || PictureSource.isEmpty()) {
        failure = BatchInProgress ? NotLoadedText(PictureSource) : NothingToSaveText();
    } else {
        const calmview::SaveOutcome outcome = calmview::SaveCurrentPicture(
            WorkImage, QFile::encodeName(PictureSource).toStdString(), settings);
        failure = SaveFailureText(outcome);
        if (BatchInProgress && outcome.Status == calmview::SaveStatus::FolderNotCreated) {
            BatchEndingError = failure;
            return;
        }
    }
    if (failure.isEmpty()) {
        return;
    }
    if (BatchInProgress) {
        BatchFailures << failure; // reported when the batch ends; the batch goes on
        return;
    }
    throw std::runtime_error(failure.toStdString());
}

bool TMainForm::BatchMayExecute(Command command) const {
    MainWindowState state = CurrentState();
    state.Batch = BatchPhase::Idle;
    state.FilterRunning = false;
    return DecideCommandStates(state).IsEnabled(command);
}

void TMainForm::ExecuteBatchStep(Command command) {
    if (BatchMayExecute(command)) {
        // What triggering the command does, without the user's lock.
        emit Action(command)->triggered(false);
    }
}

void TMainForm::StartBatchAtFirstEntry() {
    if (BatchMayExecute(Command::ImageFirst)) {
        ExecuteBatchStep(Command::ImageFirst);
        return;
    }
    // The first entry is current, or there is none. Its picture is taken as it stands, an
    // earlier filter result included, unless a paste has replaced it since it was loaded.
    if (FileLoaded && CurrentIndex == 0 && PictureSource != ImageList.value(0)) {
        LoadCurrentEntry();
    }
}

void TMainForm::FileDoALLExecute() {
    const int repeatCount = PreferensesDlg->RepeatCount;
    if (BatchRunning) {
        // Stop: the entry in progress is finished, the next one is done too, then the batch ends.
        BatchRunning = false;
        UpdateCommands();
        return;
    }
    if (!Dialogs->AskYesNo(
            this, QStringLiteral(
                      "Do you want to scan all open files, apply Filter and save new files?"))) {
        return;
    }

    BatchRunning = true;
    BatchInProgress = true;
    BatchFailures.clear();
    BatchEndingError.clear();
    UpdateCommands();
    {
        struct EndOfBatch {
            TMainForm *Form;
            ~EndOfBatch() {
                Form->BatchRunning = false;
                Form->BatchInProgress = false;
                Form->UpdateCommands();
            }
        } endOfBatch{this};

        StartBatchAtFirstEntry();
        bool lastEntry = false;
        while (!CloseRequested) {
            Image->repaint();
            for (int run = 0; run < repeatCount && !CloseRequested; ++run) {
                ExecuteBatchStep(Command::ImageFilter);
            }
            if (CloseRequested) {
                break; // the window is closing: the entry in progress is not saved
            }
            ExecuteBatchStep(Command::FileSave);
            if (!BatchEndingError.isEmpty() || lastEntry || !BatchMayExecute(Command::ImageNext)) {
                break;
            }
            ExecuteBatchStep(Command::ImageNext);
            lastEntry = !BatchRunning;
        }
    }

    if (CloseRequested) {
        close();
        return;
    }
    QString report = BatchEndingError;
    if (!BatchFailures.isEmpty()) {
        report += (report.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                  BatchReportText(BatchFailures);
    }
    if (!report.isEmpty()) {
        throw std::runtime_error(report.toStdString());
    }
}
