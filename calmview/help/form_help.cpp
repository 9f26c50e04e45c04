#include "help/form_help.h"

#include "help/rtf_reader.h"

#include <QFile>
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

bool TFormHelp::ShowDocument(const QString &fileName, const QString &caption) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    ReadRtf(contents, *RichEdit->document());
    RichEdit->moveCursor(QTextCursor::Start);
    RichEdit->ensureCursorVisible();
    setWindowTitle(caption);
    show();
    raise();
    activateWindow();
    return true;
}
