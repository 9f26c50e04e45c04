/*
 * Drives the help window and the about box through the main window's commands. CalmviewWindows
 * builds all windows together. The tests set MainForm's StartDirectory before a help command, so
 * the RTF documents are looked for in a temporary folder first and otherwise in the program's
 * folder or ../share/calmview. Modal dialogs are driven by a zero-delay QTimer queued before the
 * command that opens them: it fires inside the dialog's event loop, records state and closes the
 * dialog, and only then does the trigger call return.
 */
#include "about/about_box.h"
#include "help/form_help.h"
#include "mainform/calmview_windows.h"
#include "mainform/main_form.h"
#include "preferences/preferenses_dlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

class HelpAboutTest : public QObject {
    Q_OBJECT

  private:
    // The file is replaced if present and closes when it goes out of scope, so the program reads
    // the whole content.
    static void WriteFile(const QString &path, const QByteArray &contents) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

  private slots:
    void HelpWindowStartsEmpty() {
        TFormHelp help;
        QCOMPARE(help.windowTitle(), QStringLiteral("Help"));
        QCOMPARE(help.size(), QSize(621, 640));
        QVERIFY(help.RichEdit->isReadOnly());
        QVERIFY(help.RichEdit->document()->isEmpty());
    }

    void HelpCommandsReadFromTheStartFolder() {
        QTemporaryDir folder;
        // Only the FAQ exists at first, so HelpPrepare meets a missing document.
        WriteFile(folder.filePath("FlickerFAQ.rtf"), "{\\rtf1 Questions\\par answers\\par}");
        CalmviewWindows windows;
        windows.MainForm->StartDirectory = folder.path();

        // The preparation guide is missing: nothing is shown and nothing is reported.
        windows.MainForm->Action(Command::HelpPrepare)->trigger();
        QVERIFY(!windows.FormHelp->isVisible());

        windows.MainForm->Action(Command::HelpFAQ)->trigger();
        QVERIFY(windows.FormHelp->isVisible());
        QCOMPARE(windows.FormHelp->windowTitle(), QStringLiteral("Flicker FAQ"));
        QCOMPARE(windows.FormHelp->RichEdit->toPlainText(), QStringLiteral("Questions\nanswers"));
        // Position 0 means a freshly loaded document is shown from its start.
        QCOMPARE(windows.FormHelp->RichEdit->textCursor().position(), 0);

        // The same window shows the next document.
        WriteFile(folder.filePath("PreparePhoto.rtf"), "{\\rtf1 Grab frames\\par}");
        windows.MainForm->Action(Command::HelpPrepare)->trigger();
        QCOMPARE(windows.FormHelp->windowTitle(), QStringLiteral("How to Prepare Pictures"));
        QCOMPARE(windows.FormHelp->RichEdit->toPlainText(), QStringLiteral("Grab frames"));
    }

    void PreferencesHelpShowsTheSettingsInTheFaq() {
        QTemporaryDir folder;
        // Two hundred filler paragraphs push the question far below the first screen, so a nonzero
        // scroll value proves the help jumped to it.
        WriteFile(folder.filePath("FlickerFAQ.rtf"),
                  "{\\rtf1 Opening\\par " + QByteArray("Filler\\par ").repeated(200) +
                      "Which strength should I choose?\\par Start with normal.\\par}");
        CalmviewWindows windows;
        windows.MainForm->StartDirectory = folder.path();
        TPreferensesDlg *preferences = windows.PreferensesDlg;
        TFormHelp *help = windows.FormHelp;
        bool helpUsable = false;
        int scrolledTo = 0;
        QString lineAtCaret;
        bool helpClosedByEscape = false;
        // The reference captures stay valid because the FilePreferences trigger below blocks in
        // the modal loop until this lambda has cancelled the dialog.
        QTimer::singleShot(0, preferences, [&] {
            preferences->HelpBtn->click();
            // Above the modal preferences, the help window must be the one taking input.
            helpUsable = help->isVisible() && QApplication::activeModalWidget() == help;
            scrolledTo = help->RichEdit->verticalScrollBar()->value();
            lineAtCaret = help->RichEdit->textCursor().block().text();
            QTest::keyClick(help, Qt::Key_Escape); // closes the help, back to the preferences
            helpClosedByEscape = !help->isVisible();
            preferences->CancelBtn->click();
        });
        windows.MainForm->Action(Command::FilePreferences)->trigger();
        QVERIFY(helpUsable);
        QVERIFY(scrolledTo > 0);
        QCOMPARE(lineAtCaret, QStringLiteral("Which strength should I choose?"));
        QVERIFY(helpClosedByEscape);
        QCOMPARE(help->windowTitle(), QStringLiteral("Flicker FAQ"));

        // Asked from the menu, it is a plain window again, at the start of the document.
        windows.MainForm->Action(Command::HelpFAQ)->trigger();
        QVERIFY(help->isVisible());
        // Modality used when opened over the preferences must not stay on the window.
        QCOMPARE(help->windowModality(), Qt::NonModal);
        QCOMPARE(help->RichEdit->textCursor().position(), 0);
    }

    void DocumentsBesideTheProgramServeWhenTheStartFolderHasNone() {
        // As built, the documents lie beside the program; installed, in ../share/calmview/.
        const QString program = QCoreApplication::applicationDirPath();
        const QString data = program + QStringLiteral("/../share/calmview");
        QVERIFY(QDir().mkpath(data));
        // Removes both copies on scope exit, also when a check returns early, so they do not
        // linger beside the program for later runs.
        struct RemoveCopies {
            QString Data;
            QString Beside;
            ~RemoveCopies() {
                QDir(Data).removeRecursively();
                QFile::remove(Beside);
            }
        } removeCopies{data, program + "/PreparePhoto.rtf"};
        WriteFile(data + "/FlickerFAQ.rtf", "{\\rtf1 Installed questions\\par}");
        WriteFile(program + "/PreparePhoto.rtf", "{\\rtf1 Guide beside the program\\par}");
        // An empty start folder forces both documents to come from the program's places.
        QTemporaryDir folder;
        CalmviewWindows windows;
        windows.MainForm->StartDirectory = folder.path();

        windows.MainForm->Action(Command::HelpPrepare)->trigger();
        QCOMPARE(windows.FormHelp->RichEdit->toPlainText(),
                 QStringLiteral("Guide beside the program"));
        windows.MainForm->Action(Command::HelpFAQ)->trigger();
        QCOMPARE(windows.FormHelp->RichEdit->toPlainText(), QStringLiteral("Installed questions"));

        // The start folder's copy comes first.
        WriteFile(folder.filePath("FlickerFAQ.rtf"), "{\\rtf1 Questions beside the start\\par}");
        windows.MainForm->Action(Command::HelpFAQ)->trigger();
        QCOMPARE(windows.FormHelp->RichEdit->toPlainText(),
                 QStringLiteral("Questions beside the start"));
    }

    void StartFolderIsTheWorkingDirectoryAtStart() {
        QTemporaryDir folder;
        const QString previous = QDir::currentPath();
        // The working directory is changed only around construction, so StartDirectory must be
        // taken in the constructor; it is restored before comparing, so no later code runs in the
        // temporary folder.
        QDir::setCurrent(folder.path());
        CalmviewWindows windows;
        QDir::setCurrent(previous);
        QCOMPARE(windows.MainForm->StartDirectory, QDir(folder.path()).absolutePath());
    }

    void AboutBoxShowsTheCaptionsVersion() {
        CalmviewWindows windows;
        TAboutBox *about = windows.AboutBox;
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        // Runs inside the about box's modal loop. Return presses the default OK, which ends the
        // loop and lets the trigger below return.
        QTimer::singleShot(0, about, [about] {
            QVERIFY(about->isVisible());
            QCOMPARE(about->size(), QSize(260, 276));
            QTest::keyClick(about, Qt::Key_Return); // OK is the default button
        });
        windows.MainForm->Action(Command::HelpAbout)->trigger();
        QVERIFY(!about->isVisible());
        QCOMPARE(about->Version->text(), QStringLiteral("Version: 0.8.1.1"));
        QCOMPARE(about->ProductName->text(), QStringLiteral("Calmview"));
        // The main caption must end with the same number the about box shows after its "Version: "
        // prefix.
        QVERIFY(windows.MainForm->windowTitle().endsWith(
            about->Version->text().mid(QStringLiteral("Version: ").size())));
        QVERIFY(!about->Copyright->text().isEmpty());
        QVERIFY(!about->Contact->text().isEmpty());
        QVERIFY(!about->WebAddress->text().isEmpty());
    }
};

QTEST_MAIN(HelpAboutTest)
#include "help_about_test.moc"
