#include "error_display/error_display.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The window the message belongs over: the active one, or, when the program is not active
// (a batch that ends while the user works elsewhere), its first visible window.
QWidget *MessageParent() {
    if (QWidget *modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget *active = QApplication::activeWindow()) {
        return active;
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow()) {
            return window;
        }
    }
    return nullptr;
}

void ShowInMessageBox(const QString &message) {
    QMessageBox::critical(MessageParent(), QApplication::applicationName(), message);
}

ErrorReporter &CurrentReporter() {
    static ErrorReporter reporter = ShowInMessageBox;
    return reporter;
}

} // namespace

void ThrowNotAnInteger(const QString &text) {
    throw ConversionError(
        QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
}

void ThrowNotADecimal(const QString &text) {
    throw ConversionError(
        QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
}

void ShowApplicationError(const QString &message) {
    CurrentReporter()(message);
}

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
    ErrorReporter previous = std::move(CurrentReporter());
    CurrentReporter() = std::move(reporter);
    return previous;
}
