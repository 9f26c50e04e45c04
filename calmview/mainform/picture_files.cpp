/*
 * Sorts the given paths, in order, into existing JPEG or BMP files, kept as absolute paths, and
 * everything else, refused with a reason.
 */
#include "mainform/picture_files.h"

#include "filter/picture_kind.h"

#include <QFile>
#include <QFileInfo>

PictureFileChoice ChoosePictureFiles(const QStringList &paths) {
    PictureFileChoice choice;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        // The checks run in this order, so a missing path is reported as missing, never as the
        // wrong kind.
        if (!file.exists()) {
            choice.Refused << path + QStringLiteral(": no such file");
        } else if (!file.isFile()) {
            choice.Refused << path + QStringLiteral(": not a file");
        } else if (calmview::PictureKindOf(QFile::encodeName(path).toStdString()) ==
                   calmview::PictureKind::Other) {
            choice.Refused << path + QStringLiteral(": not a JPEG or BMP file");
        } else {
            choice.Pictures << file.absoluteFilePath();
        }
    }
    return choice;
}
