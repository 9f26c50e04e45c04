#include "mainform/help_location.h"

#include <QCoreApplication>
#include <QFileInfo>

QString HelpDocumentPath(const QString &startDirectory, const QString &fileName) {
    const QString inStartFolder = startDirectory + fileName;
    if (QFileInfo::exists(inStartFolder)) {
        return inStartFolder;
    }
    // The build puts the documents beside the program; installed, bin/calmview has them in
    // share/calmview/.
    const QString programFolder = QCoreApplication::applicationDirPath();
    for (const QString &folder :
         {programFolder, programFolder + QStringLiteral("/../" CALMVIEW_DATA_DIR "/calmview")}) {
        if (QFileInfo::exists(folder + fileName)) {
            return folder + fileName;
        }
    }
    return inStartFolder;
}
