#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The questions the main window asks the user, behind one seam so that tests can answer them.
class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    // The open dialog: several existing picture files, or nothing when the user cancels.
    virtual std::optional<QStringList> ChooseImageFiles(QWidget *parent) = 0;

    // A question with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget *parent, const QString &question) = 0;
};

// The real dialogs of the desktop. The open dialog starts in the folder of the last choice,
// at first in the working directory.
class DesktopDialogs : public UserDialogs {
  public:
    std::optional<QStringList> ChooseImageFiles(QWidget *parent) override;
    bool AskYesNo(QWidget *parent, const QString &question) override;

  private:
    QString LastFolder;
};

// The open dialog's filters, the first shown first: "Image Files", "Jpeg Files", "BMP Files",
// "All Files", each naming the patterns it matches.
QStringList OpenDialogNameFilters();
