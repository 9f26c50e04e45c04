#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

// A text that should have been a number. The message names the text as the user typed it.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowNotAnInteger(const QString &text);
[[noreturn]] void ThrowNotADecimal(const QString &text);

// Shows an error that no handler dealt with: a message box with the error's message, after
// which the program goes on.
void ShowApplicationError(const QString &message);

// Replaces how errors are shown (tests record them instead of opening a box); returns the
// previous way.
using ErrorReporter = std::function<void(const QString &message)>;
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// Runs a handler and shows what it throws, so that no exception travels through Qt's event
// delivery. Anything thrown that is not a std::exception is shown with an empty message.
template <class Handler> auto ReportingErrors(Handler handler) {
    return [handler]() {
        try {
            handler();
        } catch (const std::exception &error) {
            ShowApplicationError(QString::fromUtf8(error.what()));
        } catch (...) {
            ShowApplicationError(QString());
        }
    };
}
