// The main window as the tests drive it: its dialogs answered by the test, errors recorded
// instead of shown, and real picture files to work on.
#pragma once

#include "mainform/calmview_windows.h"
#include "mainform/commands.h"
#include "mainform/user_dialogs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TMainForm;
class QAction;

// Answers the open dialog and the batch's question as the test says.
class ScriptedDialogs : public UserDialogs {
  public:
    std::optional<QStringList> NextFiles;
    int OpenDialogs = 0;
    bool Answer = true;
    QStringList Questions;

    std::optional<QStringList> ChooseImageFiles(QWidget *) override;
    bool AskYesNo(QWidget *, const QString &question) override;
};

// The five windows of one test.
class TestWindows {
  public:
    TestWindows();
    ~TestWindows();
    TestWindows(const TestWindows &) = delete;
    TestWindows &operator=(const TestWindows &) = delete;

    QAction *Action(Command command) const;
    bool Enabled(Command command) const;
    void Trigger(Command command) const;
    // Opens the files through the open dialog.
    void Open(const QStringList &files);

    std::unique_ptr<CalmviewWindows> Windows;
    TMainForm *Form = nullptr;
    ScriptedDialogs *Dialogs = nullptr;
    QStringList Errors; // messages the error display would have shown

  private:
    struct ReporterRestore;
    std::unique_ptr<ReporterRestore> Restore;
};

// A frame grabbed from interlaced video: a smooth picture whose odd rows are brighter in some
// patches and darker in others. Written as JPEG or BMP by the name's extension.
void WriteCombedPicture(const QString &path, int width, int height, uint32_t seed);

QByteArray FileBytes(const QString &path);

// The picture in the view's bitmap, and a picture buffer of the working image, both as
// blue, green, red rows from the top without padding.
std::vector<uint8_t> ViewPixels(TMainForm &form);
std::vector<uint8_t> BufferPixels(const TMainForm &form, const uint8_t *pixels);
