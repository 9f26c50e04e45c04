#include "error_display/error_display.h"
#include "forms/glyphs.h"
#include "mainform/calmview_application.h"
#include "mainform/calmview_windows.h"
#include "mainform/main_form.h"

#include <exception>

int main(int argc, char **argv) {
    CalmviewApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calmview"));
    QGuiApplication::setDesktopFileName(QStringLiteral("calmview"));
    QApplication::setWindowIcon(ApplicationIcon());
    try {
        CalmviewWindows windows;
        windows.MainForm->show();
        return QApplication::exec();
    } catch (const std::exception &error) {
        ShowApplicationError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowApplicationError(QString());
    }
    return 0;
}
