// The image list: opening it, loading its current entry, moving through it, removing entries,
// and lists handed over by a drop.
#include "mainform/main_form.h"

#include "filter/picture_entry.h"
#include "mainform/image_view.h"
#include "mainform/picture_files.h"
#include "mainform/picture_messages.h"
#include "mainform/status_panels.h"
#include "mainform/user_dialogs.h"
#include "mainform/window_texts.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace {

// The local files of a drop, as paths.
QStringList DroppedPaths(const QMimeData *data) {
    // Each dropped URL that names a local file becomes a path; other URLs are skipped, and null
    // mime data gives an empty list.
    QStringList paths;
    if (data == nullptr) {
        return paths;
    }
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

} // namespace

void TMainForm::OpenImageList(const QStringList &files) {
    // An empty list changes nothing, and neither does any list while the File Open command is
    // disabled, so the current list and entry stay as they are.
    if (files.isEmpty() || !Action(Command::FileOpen)->isEnabled()) {
        return;
    }
    ImageList = files;
    // A new list always starts at its first entry.
    CurrentIndex = 0;
    LoadCurrentEntry();
}

void TMainForm::FileOpenExecute() {
    const QStringList previous = ImageList;
    const std::optional<QStringList> chosen = Dialogs->ChooseImageFiles(this);
    // An empty choice is handled like a cancelled dialog.
    if (!chosen || chosen->isEmpty()) {
        ImageList = previous; // cancelling never changes the list
        return;
    }
    OpenImageList(*chosen);
}

void TMainForm::LoadCurrentEntry() {
    const int i = CurrentIndex;
    const int n = static_cast<int>(ImageList.size());
    // QList::value returns an empty string for an index outside the list, so a bad index loads an
    // empty name instead of reading past the list.
    const QString name = ImageList.value(i);

    StatusBar->SetPanelText(0, QStringLiteral("File Loading..."));
    StatusBar->RepaintNow();

    // These are set before the load so UpdateCommands reflects the new list even if the load
    // fails; undo and redo history belonged to the previous picture.
    FileLoaded = true;
    LoadedCount = n;
    UndoAvailable = false;
    RedoAvailable = false;
    UpdateCommands();
    WorkImage.ProgressPanel = StatusBar->Progress();

    const QString position = PositionText(i, n);
    StatusBar->SetPanelText(1, FileNamePart(name) + position);
    setWindowTitle(VersionCaption(ProductNameText, FileVersionText) + QStringLiteral(": ") + name +
                   position);

    const calmview::LoadOutcome load =
        calmview::LoadPicture(WorkImage, QFile::encodeName(name).toStdString());
    PictureSource = name;
    // A picture counts as loaded only for a known kind, a zero result and pixels actually present.
    PictureLoaded = load.Kind != calmview::PictureKind::Other && load.Result == 0 &&
                    WorkImage.CurrentPixels != nullptr;
    const QString failure =
        PictureLoaded ? QString()
                      : LoadFailureText(load, WorkImage.LastCodecResult(), QFileInfo::exists(name));
    if (!PictureLoaded) {
        // The view must not go on showing the previous entry's picture under this one's name;
        // it says why it is empty, where the message stays in sight.
        Image->ClearPicture();
        Image->ShowMessage(failure);
        Image->SetStretch(false);
        Image->resize(ScrollBox1->viewport()->size());
    }

    // Zoom 100 runs for both outcomes; it shows the picture only when HasPicture holds.
    Action(Command::ImageZoom100)->trigger();
    {
        // Moving the track bar to the entry being shown is not a request to load it again.
        const QSignalBlocker quiet(TrackBarFiles);
        // For a list of 3 entries the range is 0 to 2.
        TrackBarFiles->setRange(0, n - 1);
        TrackBarFiles->setValue(i);
    }
    // On success failure is empty, which clears the "File Loading..." text.
    StatusBar->SetPanelText(0, failure);
    // This runs after Zoom 100's centring, so the view ends at the top-left corner.
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TMainForm::ImageFirstExecute() {
    CurrentIndex = 0;
    LoadCurrentEntry();
}

void TMainForm::ImagePrevExecute() {
    CurrentIndex = CurrentIndex - 1;
    LoadCurrentEntry();
}

void TMainForm::ImageNextExecute() {
    CurrentIndex = CurrentIndex + 1;
    LoadCurrentEntry();
}

void TMainForm::ImageLastExecute() {
    // An empty list gives -1 here.
    CurrentIndex = static_cast<int>(ImageList.size()) - 1;
    LoadCurrentEntry();
}

void TMainForm::TrackBarFilesChange(int position) {
    // The current position is ignored to avoid a reload, and so is any position outside the list.
    if (position != CurrentIndex && position >= 0 && position < ImageList.size()) {
        CurrentIndex = position;
        LoadCurrentEntry();
    }
}

void TMainForm::EditDeleteExecute() {
    // Nothing to remove before a list is open, when the index is -1.
    if (CurrentIndex < 0 || CurrentIndex >= ImageList.size()) {
        return;
    }
    ImageList.removeAt(CurrentIndex);
    const int count = static_cast<int>(ImageList.size());
    // Removing the last entry moves to the new last one: 3 entries, index 2 removed, count 2,
    // index 1. With none left the index becomes -1.
    if (CurrentIndex >= count) {
        CurrentIndex = count - 1;
    }
    if (count != 0) {
        LoadCurrentEntry();
    } else {
        ResetView();
    }
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event) {
    // The drag is accepted only while File Open is enabled and at least one dropped path is an
    // existing JPEG or BMP file.
    if (Action(Command::FileOpen)->isEnabled() &&
        !ChoosePictureFiles(DroppedPaths(event->mimeData())).Pictures.isEmpty()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent *event) {
    const PictureFileChoice choice = ChoosePictureFiles(DroppedPaths(event->mimeData()));
    // The enabling check is repeated because the window's state can change between the drag
    // entering and the drop; refused paths are ignored here.
    if (choice.Pictures.isEmpty() || !Action(Command::FileOpen)->isEnabled()) {
        return;
    }
    event->acceptProposedAction();
    OpenImageList(choice.Pictures);
}
