#include "error_display/error_display.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void ShowInMessageBox(const QString &message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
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
