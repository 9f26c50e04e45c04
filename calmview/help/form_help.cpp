#include "help/form_help.h"

#include "help/rtf_reader.h"

#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

TFormHelp::TFormHelp(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FormHelp"));
    setWindowTitle(QStringLiteral("Help"));
    resize(621, 640);

    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setReadOnly(true);
    RichEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit->document()->setDocumentMargin(12);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit);
}

bool TFormHelp::ShowDocument(const QString &fileName, const QString &caption,
                             const QString &startAt, bool aboveModalDialog) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    ReadRtf(contents, *RichEdit->document());
    setWindowTitle(caption);

    const Qt::WindowModality modality = aboveModalDialog ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != modality) {
        hide(); // modality and window flags change only while hidden
        setWindowModality(modality);
        setWindowFlag(Qt::WindowStaysOnTopHint, aboveModalDialog);
    }
    show();

    // Placed once the window has its size. A heading looked for is put at the top: the view is
    // at the end first, so that bringing the caret into view scrolls up to it.
    RichEdit->moveCursor(QTextCursor::Start);
    if (QTextCursor found = RichEdit->document()->find(startAt);
        !startAt.isEmpty() && !found.isNull()) {
        RichEdit->moveCursor(QTextCursor::End);
        found.setPosition(found.selectionStart());
        RichEdit->setTextCursor(found);
        RichEdit->ensureCursorVisible();
        // A line of the text before it stays in view, so the heading does not touch the edge.
        QScrollBar *bar = RichEdit->verticalScrollBar();
        bar->setValue(bar->value() - RichEdit->fontMetrics().height());
    }
    RichEdit->ensureCursorVisible();
    raise();
    activateWindow();
    return true;
}

void TFormHelp::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
