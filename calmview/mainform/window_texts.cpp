/*
 * Supplies the window's fixed texts: version values looked up by key from compile-time macros, the
 * caption, a one-based position suffix and the last part of a path.
 */
#include "mainform/window_texts.h"

#include "calmview_version.h"

std::optional<QString> VersionValue(const QString &key) {
    if (key == QLatin1String("ProductName")) {
        return QStringLiteral(CALMVIEW_PRODUCT_NAME);
    }
    if (key == QLatin1String("FileVersion")) {
        return QStringLiteral(CALMVIEW_FILE_VERSION);
    }
    if (key == QLatin1String("ProductVersion")) {
        return QStringLiteral(CALMVIEW_PRODUCT_VERSION);
    }
    return std::nullopt;
}

QString VersionCaption(const QString &productName, const QString &fileVersion) {
    return productName + QStringLiteral(" ver.") + fileVersion;
}

QString PositionText(int index, int count) {
    // The index is zero-based, so the text shows it plus one.
    return QStringLiteral(" (%1 of %2)").arg(index + 1).arg(count);
}

QString FileNamePart(const QString &path) {
    // With no '/' in the path, lastIndexOf gives -1 and mid(0) returns the whole path; a backslash
    // is not treated as a separator.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
