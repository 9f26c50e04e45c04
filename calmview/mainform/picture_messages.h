#pragma once

#include "filter/picture_entry.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// What the window tells the user about pictures it could not load or save.

// Status panel 0 after an entry gave no picture: "Cannot load: " and the reason. codecResult
// is the working image's last Rastrum code, fileExists whether the entry's file is there.
QString LoadFailureText(const calmview::LoadOutcome &load, int32_t codecResult, bool fileExists);

// A save that wrote nothing: the folder-creation message as it stands, or what went wrong
// with the file.
QString SaveFailureText(const calmview::SaveOutcome &save);

// Nothing to save: no entry is current, or its picture could not be loaded.
QString NothingToSaveText();

// The batch's line for an entry whose picture could not be loaded, so nothing was saved.
QString NotLoadedText(const QString &name);

// The report shown when a batch ends with entries it could not save; long lists are cut.
QString BatchReportText(const QStringList &failureLines);
