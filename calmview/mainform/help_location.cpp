#include "mainform/help_location.h"

#include <QCoreApplication>
#include <QFileInfo>

QString HelpDocumentPath(const QString &startDirectory, const QString &fileName) {
    const QString inStartFolder = startDirectory + fileName;
    if (QFileInfo::exists(inStartFolder)) {
        return inStartFolder;
    }
    // The installed layout: bin/calmview beside share/calmview/.
    const QString installed = QCoreApplication::applicationDirPath() +
                              QStringLiteral("/../" CALMVIEW_DATA_DIR "/calmview") + fileName;
    return QFileInfo::exists(installed) ? installed : inStartFolder;
}
