/*
 * Exercises the main window's commands, menus, tool bar, status panels, zoom and scrolling through
 * the TestWindows fixture. initTestCase writes three pictures of different sizes and extensions
 * once. init builds fresh windows before every slot and cleanup destroys them, so only the files
 * carry over. Files are opened by setting the scripted open dialog's answer and triggering
 * FileOpen, and a command's state is read from its QAction. Modal dialogs are answered from
 * zero-delay timers queued before the command that shows them.
 */
#include "main_window_fixture.h"

#include "about/about_box.h"
#include "checker/form_check_rgb2hsb.h"
#include "help/form_help.h"
#include "mainform/calmview_windows.h"
#include "mainform/image_view.h"
#include "mainform/main_form.h"
#include "mainform/status_panels.h"
#include "mainform/user_dialogs.h"
#include "preferences/preferenses_dlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Flattens a menu or tool bar into comparable names. A separator becomes "-". A widget action
// becomes its widget's object name followed by its text property, so an entry can be a name alone
// or a text alone when the other part is empty. Any other action gives its object name.
QStringList ActionNames(const QList<QAction *> &actions) {
    QStringList names;
    for (QAction *action : actions) {
        if (action->isSeparator()) {
            names << "-";
        } else if (auto *widget = qobject_cast<QWidgetAction *>(action)) {
            names << widget->defaultWidget()->objectName() +
                         widget->defaultWidget()->property("text").toString();
        } else {
            names << action->objectName();
        }
    }
    return names;
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

  private:
    // Lives for the whole test case; every slot shares the three pictures written into it.
    QTemporaryDir Folder;
    QStringList ThreeFiles;
    // Rebuilt in init and released in cleanup; Windows, Dialogs and Form point into it and are
    // stale between slots.
    std::unique_ptr<TestWindows> Test;
    CalmviewWindows *Windows = nullptr;
    ScriptedDialogs *Dialogs = nullptr;
    TMainForm *Form = nullptr;

    bool Enabled(Command command) const { return Test->Enabled(command); }
    void OpenFiles(const QStringList &files) { Test->Open(files); }

  private slots:
    void initTestCase() {
        QVERIFY(Folder.isValid());
        // The extensions differ in case and kind, covering .jpg, .JPEG and .bmp. The sizes 40x30,
        // 36x20 and 33x25 let the tests tell which file is shown from the image size.
        ThreeFiles = QStringList{Folder.filePath("a.jpg"), Folder.filePath("b.JPEG"),
                                 Folder.filePath("c.bmp")};
        // Each file gets its own seed, so the three pictures differ.
        WriteCombedPicture(ThreeFiles[0], 40, 30, 1);
        WriteCombedPicture(ThreeFiles[1], 36, 20, 2);
        WriteCombedPicture(ThreeFiles[2], 33, 25, 3);
    }

    void init() {
        // Clearing the clipboard keeps EditPaste disabled at start, whatever an earlier slot or
        // the desktop left there.
        QApplication::clipboard()->clear();
        Test = std::make_unique<TestWindows>();
        Windows = Test->Windows.get();
        Form = Test->Form;
        Dialogs = Test->Dialogs;
    }
    void cleanup() { Test.reset(); }

    void StartsInTheNoFileState() {
        QCOMPARE(Form->windowTitle(), QStringLiteral("Calmview ver.0.8.1.1"));
        QCOMPARE(Form->StatusText(1), QStringLiteral("No File"));
        QCOMPARE(Form->StatusText(0), QString());
        QCOMPARE(Form->StatusText(2), QStringLiteral("0"));
        QCOMPARE(Form->CurrentIndex, -1);
        QCOMPARE(Form->size(), QSize(815, 664));
        // With no file, navigation, editing, saving and interlaced play are off, while open,
        // save-as, the batch commands and preferences stay on.
        for (Command command :
             {Command::ImageFirst, Command::ImagePrev, Command::ImageNext, Command::ImageLast,
              Command::EditDelete, Command::EditUndo, Command::EditRedo, Command::EditCopy,
              Command::FileSave, Command::ImageFilter, Command::FileNew, Command::EditCut,
              Command::ImagePlayInterlaced, Command::EditPaste}) {
            QVERIFY2(!Enabled(command), qPrintable(Form->Action(command)->objectName()));
        }
        for (Command command : {Command::FileOpen, Command::FileSaveAs, Command::ActionBlurFlick,
                                Command::FileDoALL, Command::FilePreferences}) {
            QVERIFY2(Enabled(command), qPrintable(Form->Action(command)->objectName()));
        }
        QVERIFY(!Form->TrackBarFiles->isEnabled());
        QVERIFY(!Form->PageControl1->isTabEnabled(1));
        QCOMPARE(Form->PageControl1->tabText(0), QStringLiteral("Image"));
        QCOMPARE(Form->PageControl1->tabText(1), QStringLiteral("Play Interlaced"));
    }

    void FiveWindowsOnlyTheMainOneShown() {
        QVERIFY(Windows->AboutBox && Windows->FormCheckRGB2HSB && Windows->PreferensesDlg &&
                Windows->FormHelp);
        // The windows are children of the main form in creation order: the about box before the
        // checker, and the preferences before the help.
        QCOMPARE(Form->children().indexOf(Windows->AboutBox) <
                     Form->children().indexOf(Windows->FormCheckRGB2HSB),
                 true);
        QCOMPARE(Form->children().indexOf(Windows->PreferensesDlg) <
                     Form->children().indexOf(Windows->FormHelp),
                 true);
        Form->show();
        // Showing the main form must not show any of the other four windows.
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        QVERIFY(!Windows->AboutBox->isVisible());
        QVERIFY(!Windows->FormCheckRGB2HSB->isVisible());
        QVERIFY(!Windows->PreferensesDlg->isVisible());
        QVERIFY(!Windows->FormHelp->isVisible());
    }

    void CommandsCarryTheirCaptionsHintsAndShortcuts() {
        QAction *open = Form->Action(Command::FileOpen);
        QCOMPARE(open->text(), QStringLiteral("&Open"));
        QCOMPARE(open->toolTip(), QStringLiteral("Open"));
        QCOMPARE(open->statusTip(), QStringLiteral("Open a file"));
        QCOMPARE(open->property("category").toString(), QStringLiteral("File"));
        QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QAction *filter = Form->Action(Command::ImageFilter);
        QCOMPARE(filter->toolTip(), QStringLiteral("Apply De-Grain filter"));
        QCOMPARE(filter->statusTip(), QStringLiteral("Apply De-Grain filter"));
        QCOMPARE(Form->Action(Command::ImageZoomIn)->shortcut(),
                 QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
        QCOMPARE(Form->Action(Command::ImageZoomOut)->shortcut(),
                 QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
        // Ctrl+Z may belong to EditUndo alone, since Qt fires neither action when two enabled
        // actions share a shortcut.
        const QKeySequence undoKey(Qt::CTRL | Qt::Key_Z);
        for (QAction *action : Form->actions()) {
            if (action->shortcut() == undoKey) {
                QCOMPARE(action, Form->Action(Command::EditUndo));
            }
        }
        QCOMPARE(Form->Action(Command::EditRedo)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    }

    void MenusAndToolBarInTheirOrder() {
        const QList<QAction *> menus = Form->menuBar()->actions();
        QStringList titles;
        for (QAction *menu : menus) {
            titles << menu->text();
        }
        // Menu order and contents are fixed. ActionBlurFlick and FilePreferences appear in two
        // menus each, since one QAction can be added to several.
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Image", "F&ilter", "&Help"}));
        QCOMPARE(menus[0]->statusTip(), QStringLiteral("File related commands"));
        QCOMPARE(ActionNames(menus[0]->menu()->actions()),
                 (QStringList{"FileNew", "FileOpen", "FileSave", "FileSaveAs", "-",
                              "FilePreferences", "-", "FileExit"}));
        QCOMPARE(ActionNames(menus[1]->menu()->actions()),
                 (QStringList{"EditUndo", "EditRedo", "-", "EditCut", "EditCopy", "EditPaste", "-",
                              "EditDelete"}));
        QCOMPARE(ActionNames(menus[2]->menu()->actions()),
                 (QStringList{"ActionBlurFlick", "-", "ImageFirst", "ImagePrev", "ImageNext",
                              "ImageLast", "-", "ImageZoomIn", "ImageZoomOut", "ImageZoom100",
                              "ImageCenter", "-"}));
        QCOMPARE(ActionNames(menus[3]->menu()->actions()),
                 (QStringList{"ActionBlurFlick", "FileDoALL", "-", "FilePreferences",
                              "ActionConvertHSB2RGB"}));
        QCOMPARE(ActionNames(menus[4]->menu()->actions()),
                 (QStringList{"HelpFAQ", "HelpPrepare", "-", "HelpAbout"}));
        QCOMPARE(ActionNames(Form->ToolBar->actions()), (QStringList{"FileOpen",
                                                                     "FileSave",
                                                                     "-",
                                                                     "Remove Flickering",
                                                                     "EditUndo",
                                                                     "EditRedo",
                                                                     "-",
                                                                     "ImageZoomIn",
                                                                     "100%",
                                                                     "ImageCenter",
                                                                     "ImageZoomOut",
                                                                     "-",
                                                                     "ImageFirst",
                                                                     "ImagePrev",
                                                                     "TrackBarFiles",
                                                                     "ImageNext",
                                                                     "ImageLast",
                                                                     "-",
                                                                     "EditDelete",
                                                                     "-",
                                                                     "FileDoALL",
                                                                     "-",
                                                                     "ImagePlayInterlaced"}));
        QCOMPARE(Form->TrackBarFiles->width(), 124);
    }

    void HintsGoToStatusPanelZero() {
        // A status tip, as Qt sends while the pointer is over an action, must land in panel 0 and
        // leave the file panel 1 unchanged.
        QStatusTipEvent tip(QStringLiteral("Open a file"));
        QApplication::sendEvent(Form, &tip);
        QCOMPARE(Form->StatusText(0), QStringLiteral("Open a file"));
        QCOMPARE(Form->StatusText(1), QStringLiteral("No File"));
    }

    void NavigatesThreeFilesWithTheTrackBar() {
        OpenFiles(ThreeFiles);
        QCOMPARE(Form->CurrentIndex, 0);
        // Panel 1 shows the name with a 1-based position, while CurrentIndex is 0-based, so index
        // 0 of 3 reads "(1 of 3)".
        QCOMPARE(Form->StatusText(1), QStringLiteral("a.jpg (1 of 3)"));
        QCOMPARE(Form->windowTitle(),
                 QStringLiteral("Calmview ver.0.8.1.1: ") + ThreeFiles[0] + " (1 of 3)");
        QCOMPARE(Form->StatusText(0), QString());
        QCOMPARE(Form->Image->size(), QSize(40, 30)); // each entry is shown at its own size
        QVERIFY(!Enabled(Command::ImageFirst) && !Enabled(Command::ImagePrev));
        QVERIFY(Enabled(Command::ImageNext) && Enabled(Command::ImageLast));
        QVERIFY(Enabled(Command::EditDelete) && Enabled(Command::FileSave));
        QVERIFY(Form->TrackBarFiles->isEnabled());
        QCOMPARE(Form->TrackBarFiles->minimum(), 0);
        // The track bar spans 0 to count minus 1, here 0 to 2.
        QCOMPARE(Form->TrackBarFiles->maximum(), 2);
        QCOMPARE(Form->TrackBarFiles->value(), 0);

        Form->Action(Command::ImageNext)->trigger();
        QCOMPARE(Form->StatusText(1), QStringLiteral("b.JPEG (2 of 3)"));
        QCOMPARE(Form->TrackBarFiles->value(), 1);
        QCOMPARE(Form->Image->size(), QSize(36, 20));
        QVERIFY(Enabled(Command::ImagePrev) && Enabled(Command::ImageNext));

        // Moving the track bar loads the file by itself, as a navigation command does.
        Form->TrackBarFiles->setValue(2);
        QCOMPARE(Form->CurrentIndex, 2);
        QCOMPARE(Form->StatusText(1), QStringLiteral("c.bmp (3 of 3)"));
        QCOMPARE(Form->Image->size(), QSize(33, 25));
        QVERIFY(!Enabled(Command::ImageNext) && !Enabled(Command::ImageLast));
        // Setting the track bar to where it is loads nothing.
        const QString caption = Form->windowTitle();
        Form->TrackBarFiles->setValue(2);
        QCOMPARE(Form->windowTitle(), caption);

        Form->Action(Command::ImageFirst)->trigger();
        QCOMPARE(Form->CurrentIndex, 0);
        Form->Action(Command::ImageLast)->trigger();
        QCOMPARE(Form->CurrentIndex, 2);
        Form->Action(Command::ImagePrev)->trigger();
        QCOMPARE(Form->CurrentIndex, 1);
        // Disabled commands do nothing.
        OpenFiles({ThreeFiles[1]});
        Form->Action(Command::ImageNext)->trigger();
        Form->Action(Command::ImagePrev)->trigger();
        QCOMPARE(Form->CurrentIndex, 0);
    }

    void DeleteDownToNoFile() {
        OpenFiles(ThreeFiles);
        Form->Action(Command::ImageLast)->trigger();
        // Deleting the last entry moves to the new last one, b.JPEG (2 of 2). Deleting the only
        // remaining entry returns to the no-file state with CurrentIndex -1.
        Form->Action(Command::EditDelete)->trigger();
        QCOMPARE(Form->ImageList, (QStringList{ThreeFiles[0], ThreeFiles[1]}));
        QCOMPARE(Form->StatusText(1), QStringLiteral("b.JPEG (2 of 2)"));
        Form->Action(Command::EditDelete)->trigger();
        QCOMPARE(Form->StatusText(1), QStringLiteral("a.jpg (1 of 1)"));
        Form->Action(Command::EditDelete)->trigger();
        QVERIFY(Form->ImageList.isEmpty());
        QCOMPARE(Form->CurrentIndex, -1);
        QCOMPARE(Form->StatusText(1), QStringLiteral("No File"));
        for (Command command : {Command::ImageFirst, Command::ImagePrev, Command::ImageNext,
                                Command::ImageLast, Command::EditDelete, Command::FileSave}) {
            QVERIFY(!Enabled(command));
        }
        QVERIFY(!Form->TrackBarFiles->isEnabled());
    }

    void CancelledOpenDialogKeepsTheList() {
        OpenFiles(ThreeFiles);
        Form->Action(Command::ImageNext)->trigger();
        const QString caption = Form->windowTitle();
        OpenFiles(QStringList{});
        QCOMPARE(Form->ImageList, ThreeFiles); // an empty choice changes nothing shown
        // With no value the dialog answers like a cancelled one. The count is three because
        // OpenFiles already triggered FileOpen twice.
        Dialogs->NextFiles.reset();
        Form->Action(Command::FileOpen)->trigger();
        QCOMPARE(Form->ImageList, ThreeFiles);
        QCOMPARE(Form->CurrentIndex, 1);
        QCOMPARE(Form->windowTitle(), caption);
        QCOMPARE(Dialogs->OpenDialogs, 3);
    }

    void ZoomInAndOutDoubleAndHalve() {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        // Zoom doubles or halves the current size. 400x300 zoomed in twice gives 1600x1200, and
        // zoomed out once gives 800x600. 1x1 zoomed out gives 0x0, since half of 1 is 0 in
        // integers.
        Form->SetImageSize(400, 300);
        Form->Action(Command::ImageZoomIn)->trigger();
        Form->Action(Command::ImageZoomIn)->trigger();
        QCOMPARE(Form->Image->size(), QSize(1600, 1200));
        QVERIFY(Form->Image->Stretch());
        QCOMPARE(Form->ScrollBox1->horizontalScrollBar()->value(), 0);
        Form->Action(Command::ImageZoomOut)->trigger();
        QCOMPARE(Form->Image->size(), QSize(800, 600));
        Form->SetImageSize(1, 1);
        Form->Action(Command::ImageZoomOut)->trigger();
        QCOMPARE(Form->Image->size(), QSize(0, 0));
    }

    void KeypadPlusZoomsInAndCtrlZDoesNot() {
        Form->show();
        // Shortcuts reach only the active window, so the test waits for activation rather than
        // mere exposure.
        QVERIFY(QTest::qWaitForWindowActive(Form));
        Form->SetImageSize(100, 50);
        // Keys go through the shortcuts. Keypad plus zooms in, while Ctrl+Z reaches only EditUndo,
        // which is disabled without a file, so the size stays 200x100.
        QTest::keyClick(Form, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(Form->Image->size(), QSize(200, 100));
        QTest::keyClick(Form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form->Image->size(), QSize(200, 100));
        QTest::keyClick(Form, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(Form->Image->size(), QSize(100, 50));
    }

    void ViewAtActualSizeWithoutAPictureKeepsItsSize() {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        // Without a loaded picture, 100% keeps the set size and only turns stretching off; the
        // view is then centred, with the horizontal scroll at half its maximum.
        Form->SetImageSize(2000, 1500);
        Form->Image->SetStretch(true);
        Form->Action(Command::ImageZoom100)->trigger();
        QCOMPARE(Form->Image->size(), QSize(2000, 1500));
        QVERIFY(!Form->Image->Stretch());
        QScrollBar *horizontal = Form->ScrollBox1->horizontalScrollBar();
        QVERIFY(horizontal->maximum() > 0);
        QCOMPARE(horizontal->value(), horizontal->maximum() / 2);
    }

    void DraggingMovesThePictureWithTheMouse() {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        Form->SetImageSize(3000, 3000);
        QScrollBar *horizontal = Form->ScrollBox1->horizontalScrollBar();
        QScrollBar *vertical = Form->ScrollBox1->verticalScrollBar();
        horizontal->setValue(500);
        vertical->setValue(500);
        // Dragging scrolls against the mouse. Moving from (100,100) to (130,90) is +30 and -10, so
        // the scroll values go from 500 to 470 and 510.
        Form->ImageMouseDown(QPoint(100, 100));
        Form->ImageMouseMove(QPoint(130, 90));
        QCOMPARE(horizontal->value(), 470);
        QCOMPARE(vertical->value(), 510);
    }

    void ProgressPanelDrawsItsTextAsABar() {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        ProgressPanel *panel = Form->StatusBar->Progress();
        QCOMPARE(panel->width(), 50);
        Form->StatusBar->SetPanelText(2, QStringLiteral("50"));
        // Text 50 fills about half of the 50-pixel panel, so x 24 is bar colour and x 26 is not.
        // Positions are scaled by the image's device pixel ratio because grab returns device
        // pixels.
        const QImage image = panel->grab().toImage();
        const QColor bar = panel->palette().color(QPalette::Active, QPalette::Highlight);
        const qreal ratio = image.devicePixelRatio();
        const int y = static_cast<int>(image.height() / 2);
        QCOMPARE(image.pixelColor(static_cast<int>(24 * ratio), y), bar);
        QVERIFY(image.pixelColor(static_cast<int>(26 * ratio), y) != bar);
    }

    void PasteFollowsTheClipboard() {
        QVERIFY(!Enabled(Command::EditPaste));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QApplication::clipboard()->setImage(picture);
        // Clipboard changes can reach the form later, so QTRY_VERIFY polls until EditPaste
        // follows; text alone must disable it again.
        QTRY_VERIFY(Enabled(Command::EditPaste));
        QApplication::clipboard()->setText(QStringLiteral("just text"));
        QTRY_VERIFY(!Enabled(Command::EditPaste));
    }

    void AcceptedPreferencesSetTheSaveTarget() {
        TPreferensesDlg *preferences = Windows->PreferensesDlg;
        // Cancel must leave SaveTarget empty although the combo text changed; only OK copies the
        // edit text into SaveTarget.
        QTimer::singleShot(0, preferences, [preferences] {
            preferences->BoxNewDir->setEditText(QStringLiteral("NF-"));
            preferences->CancelBtn->click();
        });
        Form->Action(Command::FilePreferences)->trigger();
        QCOMPARE(Form->SaveTarget, QString());
        QTimer::singleShot(0, preferences, [preferences] {
            preferences->BoxNewDir->setEditText(QStringLiteral("NF-"));
            preferences->OKBtn->click();
        });
        Form->Action(Command::FilePreferences)->trigger();
        QCOMPARE(Form->SaveTarget, QStringLiteral("NF-"));
    }

    void ConverterCommandShowsTheCheckerModally() {
        TFormCheckRGB2HSB *checker = Windows->FormCheckRGB2HSB;
        bool shownModally = false;
        // Runs inside the checker's modal loop; reject ends it, so the trigger returns and the
        // flag can be read.
        QTimer::singleShot(0, checker, [checker, &shownModally] {
            shownModally = checker->isVisible() && checker->isModal();
            checker->reject();
        });
        Form->Action(Command::ActionConvertHSB2RGB)->trigger();
        QVERIFY(shownModally);
    }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
