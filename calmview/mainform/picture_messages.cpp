/*
 * Builds the texts shown for failed loads and saves and for the batch's closing report. Load
 * failures are explained from the picture kind, whether the file exists, the load result and the
 * codec result. Write failures are explained by inspecting the target and its folder on disk,
 * falling back to the encoder's code only for JPEG files.
 */
#include "mainform/picture_messages.h"

#include "rastrum.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// The batch report lists at most this many failures; with 25 failures it shows 20 lines and "...
// and 5 more."
constexpr qsizetype ReportedLines = 20;
// Less room than this on the target's disk is taken for a full disk.
constexpr qint64 FullDiskBytes = 64 * 1024;

// The integer code is cast to CodecError for CodecErrorText.
QString CodecText(int32_t code) {
    return QString::fromLatin1(CodecErrorText(static_cast<CodecError>(code)));
}

// Why a file could not be written, as far as the folder tells: the usual causes first, then
// what the encoder reported.
QString WriteFailureReason(const calmview::SaveOutcome &save) {
    const QFileInfo target(QFile::decodeName(QByteArray::fromStdString(save.FileName)));
    const QFileInfo folder(target.absolutePath());
    // The causes are tried in order, so a blocking folder is reported before permissions, free
    // space or the encoder's code.
    if (target.isDir()) {
        return QStringLiteral("a folder of that name is in the way");
    }
    if (!folder.isWritable() || (target.exists() && !target.isWritable())) {
        return QStringLiteral("no permission to write there");
    }
    const QStorageInfo storage(folder.absoluteFilePath());
    // When the storage cannot be queried, the disk space check is skipped.
    if (storage.isValid() && storage.bytesAvailable() < FullDiskBytes) {
        return QStringLiteral("the disk is full");
    }
    if (calmview::PictureKindOf(save.FileName) == calmview::PictureKind::Jpeg) {
        return CodecText(save.Code);
    }
    return QStringLiteral("the BMP file could not be written");
}

} // namespace

QString LoadFailureText(const calmview::LoadOutcome &load, int32_t codecResult, bool fileExists) {
    QString reason;
    // The kind is checked first, so an unknown kind is reported that way even when the file is
    // missing.
    if (load.Kind == calmview::PictureKind::Other) {
        reason = QStringLiteral("not a JPEG or BMP file");
    } else if (!fileExists) {
        reason = QStringLiteral("the file is not there");
    } else if (load.Result == -3) {
        reason = QStringLiteral("not enough memory for the picture");
    } else if (load.Kind == calmview::PictureKind::Bmp) {
        reason = QStringLiteral("not a BMP picture");
    } else if (codecResult < 0) {
        reason = CodecText(codecResult);
    } else {
        reason = QStringLiteral("the file holds no picture");
    }
    return QStringLiteral("Cannot load: ") + reason;
}

QString SaveFailureText(const calmview::SaveOutcome &save) {
    const QString file = QString::fromStdString(save.FileName);
    switch (save.Status) {
    case calmview::SaveStatus::Saved:
        return QString();
    case calmview::SaveStatus::FolderNotCreated:
        // The message is passed through unchanged, without the file name.
        return QString::fromStdString(save.Message);
    case calmview::SaveStatus::NoPicture:
        return NothingToSaveText();
    case calmview::SaveStatus::UnknownFileType:
        return QStringLiteral("Cannot save %1: unknown file type.").arg(file);
    case calmview::SaveStatus::WriteFailed:
        // WriteFailed leaves the switch and gets the shared text with its reason.
        break;
    }
    return QStringLiteral("Cannot save %1: %2.").arg(file, WriteFailureReason(save));
}

QString NothingToSaveText() {
    return QStringLiteral("There is no picture to save.");
}

QString NotLoadedText(const QString &name) {
    return QStringLiteral("Not saved, the picture could not be loaded: %1").arg(name);
}

QString BatchReportText(const QStringList &failureLines) {
    QString text = QStringLiteral("These pictures were not saved:");
    // The loop stops at ReportedLines even when more failures exist.
    for (qsizetype i = 0; i < failureLines.size() && i < ReportedLines; ++i) {
        text += QLatin1Char('\n') + failureLines[i];
    }
    if (failureLines.size() > ReportedLines) {
        text += QStringLiteral("\n... and %1 more.").arg(failureLines.size() - ReportedLines);
    }
    return text;
}
