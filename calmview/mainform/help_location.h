#pragma once

#include <QString>

// Where a help document ("/FlickerFAQ.rtf") is read from: the folder the program started in
// and, when it is not there, beside the program (as built) or in the data folder it was
// installed with. Started from a desktop menu the working directory is the home folder, where
// no help documents lie.
QString HelpDocumentPath(const QString &startDirectory, const QString &fileName);
