#pragma once

#include <QWidget>

class QTextEdit;

// The window that shows one help document at a time. It is not modal: the main window stays
// usable beside it.
class TFormHelp : public QWidget {
    Q_OBJECT

  public:
    explicit TFormHelp(QWidget *parent = nullptr);

    // Loads the rich-text file, puts the caret at the start (or at the first place that reads
    // startAt, scrolled to the top), sets the caption and shows the window. A file that cannot
    // be read changes nothing and returns false. Asked from a modal dialog, the
    // window is shown modal and on top of it, since the dialog would otherwise block it; asked
    // from anywhere else, it is a plain window beside the main window.
    bool ShowDocument(const QString &fileName, const QString &caption,
                      const QString &startAt = QString(), bool aboveModalDialog = false);

    QTextEdit *RichEdit = nullptr;

  protected:
    // Escape closes the window, as it closes the modal dialogs the help is read beside.
    void keyPressEvent(QKeyEvent *event) override;
};
