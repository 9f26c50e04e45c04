// Copy and Paste through the system clipboard.
#include "mainform/main_form.h"

#include "mainform/image_view.h"
#include "mainform/picture_messages.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <stdexcept>

void TMainForm::EditCopyExecute() {
    // Copying is a convenience: when there is nothing to copy, nothing happens.
    if (!Image->Picture().isNull()) {
        QGuiApplication::clipboard()->setImage(Image->Picture());
    }
}

void TMainForm::EditPasteExecute() {
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    if (clipboard == nullptr || !clipboard->hasImage()) {
        return;
    }
    const QImage picture = qvariant_cast<QImage>(clipboard->imageData());
    if (picture.isNull()) {
        return;
    }
    Image->SetPicture(picture);
    const QString name = QStringLiteral("From_Clipboard%1.jpg").arg(PasteCounter);
    ++PasteCounter;
    if (WorkImage.LoadFromView(Image) != 0) {
        PictureLoaded = false;
        return;
    }
    PictureLoaded = true;
    PictureSource = name;
    ImageList.append(name);

    // The pasted picture is on disk from now on; a write that fails is said, since the list
    // then names a file that is not there.
    const int result = WorkImage.SaveJpeg(QFile::encodeName(name).toStdString());
    if (result != 0) {
        calmview::SaveOutcome outcome;
        outcome.Status = calmview::SaveStatus::WriteFailed;
        outcome.FileName = name.toStdString();
        outcome.Code = result;
        throw std::runtime_error(SaveFailureText(outcome).toStdString());
    }
}
