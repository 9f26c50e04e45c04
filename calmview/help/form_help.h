#pragma once

#include <QWidget>

class QTextEdit;

// The window that shows one help document at a time. It is not modal: the main window stays
// usable beside it.
class TFormHelp : public QWidget {
    Q_OBJECT

  public:
    explicit TFormHelp(QWidget *parent = nullptr);

    // Loads the rich-text file, puts the caret at the start, sets the caption and shows the
    // window. A file that cannot be read changes nothing and returns false.
    bool ShowDocument(const QString &fileName, const QString &caption);

    QTextEdit *RichEdit = nullptr;
};
