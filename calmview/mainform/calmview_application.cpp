/*
 * Wraps Qt's own event dispatch in a try block so that an exception thrown while handling any
 * event is passed to ShowApplicationError and the event loop keeps running.
 */
#include "mainform/calmview_application.h"

#include "error_display/error_display.h"

#include <exception>

CalmviewApplication::CalmviewApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool CalmviewApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        // A non-standard exception has no message to show, so an empty text is passed instead.
        ShowApplicationError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowApplicationError(QString());
    }
    // Once an error has been shown, the event counts as unhandled.
    return false;
}
