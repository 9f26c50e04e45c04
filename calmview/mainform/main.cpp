/*
 * Starts the program. It sets up the application object and its name, version, desktop file and
 * icon, and parses the command line for picture files. Each refused entry is printed to standard
 * error. It then builds the windows, shows the main one, opens the accepted files as the image
 * list and runs the event loop. An exception from building the windows or from the loop is shown
 * in a message box, after which the process returns 0.
 */
#include "error_display/error_display.h"
#include "forms/glyphs.h"
#include "mainform/calmview_application.h"
#include "mainform/calmview_windows.h"
#include "mainform/main_form.h"
#include "mainform/picture_files.h"

#include "calmview_version.h"

#include <QCommandLineParser>

#include <cstdio>
#include <exception>

int main(int argc, char **argv) {
    // The application object must exist before any other Qt call below, including the parser's
    // process().
    CalmviewApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calmview"));
    QApplication::setApplicationVersion(QStringLiteral(CALMVIEW_FILE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("calmview"));
    QApplication::setWindowIcon(ApplicationIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Removes interlace flicker from pictures grabbed from video."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("JPEG and BMP pictures to open as the image list."),
                                 QStringLiteral("[FILE...]"));
    // process() handles --help and --version itself and ends the process for those two options.
    parser.process(application);
    const PictureFileChoice pictures = ChoosePictureFiles(parser.positionalArguments());
    for (const QString &refused : pictures.Refused) {
        std::fprintf(stderr, "calmview: %s\n", qPrintable(refused));
    }

    try {
        CalmviewWindows windows;
        // The window is shown before the files are opened, so loading happens with the window
        // already visible.
        windows.MainForm->show();
        windows.MainForm->OpenImageList(pictures.Pictures);
        return QApplication::exec();
    } catch (const std::exception &error) {
        ShowApplicationError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowApplicationError(QString());
    }
    return 0;
}
