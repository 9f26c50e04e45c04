// The filter commands on real pictures: Filter, Remove Flicker, Undo and Redo, what waits while
// a run is in progress, closing the window during a run, and entries without a picture.
#include "main_window_fixture.h"

#include "filter/memory_view.h"
#include "filter/t_filter.h"
#include "mainform/image_view.h"
#include "mainform/main_form.h"
#include "mainform/status_panels.h"
#include "preferences/preferenses_dlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Filter kind 3 with the preferences' threshold, keeping the top field, run by the engine alone.
std::vector<uint8_t> InterpolatedTopFieldKept(const std::vector<uint8_t> &bgr, int width,
                                              int height) {
    // A 24-bit bitmap in memory gives the engine a view with no window.
    calmview::MemoryView view;
    view.SizeBitmap(width, height, 24);
    const calmview::BitmapMemory bitmap = view.Bitmap();
    for (int y = 0; y < height; ++y) {
        // The bitmap holds rows bottom-up, Stride() bytes apart, so each top-down row is copied on
        // its own: with height 48, row 0 goes to bitmap row 47.
        std::copy_n(bgr.begin() + std::ptrdiff_t(y) * width * 3, width * 3,
                    bitmap.Bits + size_t(height - 1 - y) * bitmap.Stride());
    }
    calmview::TFilter image;
    image.LoadFromView(&view);
    image.Apply(calmview::kInterpolationFilterKind, 10, 5, 0.5, false);
    // The result is read as width × height × 3 bytes, so it compares directly with the pixels the
    // window shows.
    return std::vector<uint8_t>(image.CurrentPixels,
                                image.CurrentPixels + size_t(width) * height * 3);
}

// Each case gets new windows from init, and the two pictures are written once for all cases.
class FilterCommandsTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir Folder;
    QString Frame;
    QString Other;
    std::unique_ptr<TestWindows> Test;
    TMainForm *Form = nullptr;

    // Shown is what the view holds; Previous and Result read the work image's buffers from before
    // and after the last run.
    std::vector<uint8_t> Shown() const { return ViewPixels(*Form); }
    std::vector<uint8_t> Previous() const {
        return BufferPixels(*Form, Form->WorkImage.PreviousPixels.get());
    }
    std::vector<uint8_t> Result() const {
        return BufferPixels(*Form, Form->WorkImage.ResultPixels.get());
    }

  private slots:
    void initTestCase() {
        QVERIFY(Folder.isValid());
        Frame = Folder.filePath("frame.jpg");
        Other = Folder.filePath("other.bmp");
        // Two combed pictures of different sizes, so a change of entry shows in the view's size.
        WriteCombedPicture(Frame, 64, 48, 11);
        WriteCombedPicture(Other, 50, 45, 12);
    }

    void init() {
        Test = std::make_unique<TestWindows>();
        Form = Test->Form;
    }
    void cleanup() { Test.reset(); }

    void FilterUndoRedoSwitchBetweenTheTwoPictures() {
        Test->Open({Frame, Other});
        const std::vector<uint8_t> loaded = Shown();
        QCOMPARE(loaded.size(), size_t(64 * 48 * 3));
        // Loading fills the previous buffer with the shown picture, the point Undo returns to.
        QCOMPARE(loaded, Previous());

        Test->Trigger(Command::ImageFilter);
        const std::vector<uint8_t> filtered = Shown();
        QVERIFY(filtered != loaded);
        QCOMPARE(filtered, Result());
        QVERIFY(Test->Enabled(Command::EditUndo) && !Test->Enabled(Command::EditRedo));
        // Panel 0 stays empty after a good run; in panel 2, 40 × 100 / 48 = 83.3 is shown as 83.
        QCOMPARE(Form->StatusText(0), QString());
        QCOMPARE(Form->StatusText(2), QStringLiteral("83")); // row 40 of 48 was the last report

        Test->Trigger(Command::EditUndo);
        QCOMPARE(Shown(), loaded);
        QVERIFY(!Test->Enabled(Command::EditUndo) && Test->Enabled(Command::EditRedo));
        Test->Trigger(Command::EditRedo);
        QCOMPARE(Shown(), filtered);
        QVERIFY(Test->Enabled(Command::EditUndo) && !Test->Enabled(Command::EditRedo));
        Test->Trigger(Command::EditUndo);
        QCOMPARE(Shown(), loaded);

        // After Undo the next run starts from the loaded picture again; a second run works on
        // the first one's result, and Undo goes back exactly one run.
        Test->Trigger(Command::ImageFilter);
        QCOMPARE(Shown(), filtered);
        Test->Trigger(Command::ImageFilter);
        QVERIFY(Shown() != filtered);
        Test->Trigger(Command::EditUndo);
        QCOMPARE(Shown(), filtered);

        // Another entry drops the result: Undo and Redo are both off.
        Test->Trigger(Command::EditRedo);
        Test->Trigger(Command::ImageNext);
        QVERIFY(!Test->Enabled(Command::EditUndo) && !Test->Enabled(Command::EditRedo));
        // 50 × 45 confirms that other.bmp is now loaded.
        QCOMPARE(Form->Image->size(), QSize(50, 45));
    }

    void RemoveFlickerRunsKindTenAndPutsTheKindBack() {
        TPreferensesDlg *preferences = Test->Windows->PreferensesDlg;
        QSignalSpy filterRuns(Test->Action(Command::ImageFilter), &QAction::triggered);
        // Kind 3 is set first so the restore after Remove Flicker can be seen.
        preferences->FilterKind = 3;
        Test->Trigger(Command::ActionBlurFlick); // no file: nothing happens
        QCOMPARE(filterRuns.count(), 0);
        QCOMPARE(preferences->FilterKind, 3);

        Test->Open({Frame});
        const std::vector<uint8_t> loaded = Shown();
        Test->Trigger(Command::ImageFilter); // kind 3 rebuilds the odd rows where they comb
        // The window's run must match the engine run alone on the same loaded pixels.
        QCOMPARE(Shown(), InterpolatedTopFieldKept(loaded, 64, 48));
        QVERIFY(Shown() != loaded);
        QVERIFY(Test->Enabled(Command::EditUndo));

        int kindDuringRun = -1;
        // Records the kind at the moment ImageFilter fires from inside Remove Flicker.
        connect(Test->Action(Command::ImageFilter), &QAction::triggered, this,
                [&] { kindDuringRun = preferences->FilterKind; });
        Test->Trigger(Command::ActionBlurFlick);
        // Two runs in all: the one triggered directly above and the one Remove Flicker fires
        // through the ImageFilter action.
        QCOMPARE(filterRuns.count(), 2);
        QCOMPARE(kindDuringRun, 10);
        QCOMPARE(preferences->FilterKind, 3);
        QVERIFY(Shown() != loaded);
    }

    void CommandsThatReplaceThePictureWaitForTheRun() {
        QImage clip(4, 4, QImage::Format_RGB32);
        clip.fill(Qt::blue);
        QApplication::clipboard()->setImage(clip);
        Test->Open({Frame, Other});
        QTRY_VERIFY(Test->Enabled(Command::EditPaste));

        // Commands that would replace or change the picture; each must be off while a run goes on.
        const QList<Command> waiting{
            Command::FileOpen,    Command::FileSave,        Command::FileSaveAs, Command::EditPaste,
            Command::ImageNext,   Command::ImageLast,       Command::EditDelete, Command::EditUndo,
            Command::ImageFilter, Command::ActionBlurFlick, Command::FileDoALL};
        QStringList enabledDuringRun;
        bool trackBarDuringRun = true;
        bool zoomDuringRun = false;
        bool ran = false;
        // A zero-delay timer fires only when the run processes events, so it looks at the commands
        // mid-run; ran shows that it did.
        QTimer::singleShot(0, Form, [&] {
            ran = true;
            for (Command command : waiting) {
                if (Test->Enabled(command)) {
                    enabledDuringRun << Test->Action(command)->objectName();
                }
            }
            trackBarDuringRun = Form->TrackBarFiles->isEnabled();
            // Zooming is expected to stay on during a run.
            zoomDuringRun = Test->Enabled(Command::ImageZoomIn);
            // Refused, not queued: nothing of these happens, now or later.
            Test->Trigger(Command::ImageNext);
            Test->Trigger(Command::FileOpen);
            Test->Trigger(Command::EditDelete);
        });
        Test->Trigger(Command::ImageFilter);
        QVERIFY(ran);
        QCOMPARE(enabledDuringRun, QStringList());
        QVERIFY(!trackBarDuringRun);
        QVERIFY(zoomDuringRun);
        // The commands triggered mid-run left the current index, the list and the count of open
        // dialogs untouched.
        QCOMPARE(Form->CurrentIndex, 0);
        QCOMPARE(Form->ImageList.size(), 2);
        QCOMPARE(Test->Dialogs->OpenDialogs, 1);
        QCOMPARE(Shown(), Result());
        // Once the run ends, each waiting command is back on.
        for (Command command : waiting) {
            if (command != Command::EditUndo) {
                QVERIFY2(Test->Enabled(command), qPrintable(Test->Action(command)->objectName()));
            }
        }
        QVERIFY(Test->Enabled(Command::EditUndo));
        QVERIFY(Form->TrackBarFiles->isEnabled());
        // cleanup does not clear the clipboard, so the blue picture is removed here.
        QApplication::clipboard()->clear();
    }

    void ClosingDuringARunClosesWhenItEnds() {
        // The window is shown so that close() acts on a visible window.
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        Test->Open({Frame});
        bool visibleAfterClose = false;
        // Closes from inside the run; visibility is read at once, before the run has ended.
        QTimer::singleShot(0, Form, [&] {
            Form->close();
            visibleAfterClose = Form->isVisible();
        });
        // Remove Flicker's run is the one the close lands in.
        Test->Trigger(Command::ActionBlurFlick);
        QVERIFY(visibleAfterClose); // the run was not cut off under the window's feet
        QVERIFY(!Form->isVisible());
        QCOMPARE(Shown(), Result()); // and it ended as a run ends
        QVERIFY(Test->Enabled(Command::EditUndo));
    }

    void EntriesWithoutAPictureShowNothingAndSaveNothing() {
        // An empty .png, a .jpg whose bytes after the first few are text, and a file never
        // written: three different ways for loading to fail.
        const QString notes = Folder.filePath("notes.png");
        const QString broken = Folder.filePath("broken.jpg");
        QFile(notes).open(QIODevice::WriteOnly);
        QFile damaged(broken);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("\xFF\xD8\xFF\xE0 not really a JPEG file");
        damaged.close();

        Test->Open({Frame, notes, broken, Folder.filePath("gone.jpg")});
        Test->Trigger(Command::ImageNext);
        QCOMPARE(Form->StatusText(0), QStringLiteral("Cannot load: not a JPEG or BMP file"));
        QCOMPARE(Form->StatusText(1), QStringLiteral("notes.png (2 of 4)"));
        QVERIFY(Form->Image->Picture().isNull()); // not the previous entry's picture
        // The view says it too: hints passing through status panel 0 wipe the text there.
        QCOMPARE(Form->Image->Message(), Form->StatusText(0));
        Test->Trigger(Command::ImageFilter);
        QVERIFY(Form->WorkImage.ResultPixels == nullptr); // the previous picture was not filtered
        // Undo with no run leaves the view empty.
        Test->Trigger(Command::EditUndo);
        QVERIFY(Form->Image->Picture().isNull());
        Test->Trigger(Command::FileSave);
        // Save reports one error and creates no NoFlick folder.
        QCOMPARE(Test->Errors, QStringList{QStringLiteral("There is no picture to save.")});
        QVERIFY(!QDir(Folder.filePath("NoFlick")).exists());

        Test->Trigger(Command::ImageNext);
        // The decoder's own reason follows the prefix; only its presence is checked.
        QVERIFY(Form->StatusText(0).startsWith(QStringLiteral("Cannot load: ")));
        QVERIFY(Form->StatusText(0).size() > QStringLiteral("Cannot load: ").size());
        QVERIFY(Form->Image->Picture().isNull());
        Test->Trigger(Command::ImageNext);
        QCOMPARE(Form->StatusText(0), QStringLiteral("Cannot load: the file is not there"));
        // Back on the first entry, the error text and the view message clear and its picture shows
        // again.
        Test->Trigger(Command::ImageFirst);
        QCOMPARE(Form->StatusText(0), QString());
        QVERIFY(!Form->Image->Picture().isNull());
        QCOMPARE(Form->Image->Message(), QString());
    }
};

// Runs each private slot as a case, with init and cleanup building and dropping the windows around
// every one.
QTEST_MAIN(FilterCommandsTest)
#include "filter_commands_test.moc"
