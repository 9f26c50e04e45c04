// Save and "Do For All Images" on real files: target names, the folder-creation message, save
// failures, the batch compared with calmview-batch, Stop, and closing during a batch.
#include "main_window_fixture.h"

#include "filter/t_filter.h"
#include "mainform/main_form.h"
#include "preferences/preferenses_dlg.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The exact question FileDoALL asks before a batch; the fixture's dialogs record each question in
// Questions.
const QString BatchQuestion =
    QStringLiteral("Do you want to scan all open files, apply Filter and save new files?");

// Joins each name to the folder, keeping the order of names.
QStringList PathsIn(const QTemporaryDir &folder, const QStringList &names) {
    QStringList paths;
    for (const QString &name : names) {
        paths << folder.filePath(name);
    }
    return paths;
}

// The files below the folder, relative to it, sorted; the inputs are left out.
QStringList WrittenFiles(const QTemporaryDir &folder, const QStringList &inputs) {
    QStringList written;
    const QDir root(folder.path());
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // Paths are relative, such as NoFlick/a.jpg. Inputs in the folder's top level therefore
        // match by plain name, and so do the expected lists.
        const QString file = root.relativeFilePath(files.next());
        if (!inputs.contains(file)) {
            written << file;
        }
    }
    written.sort();
    return written;
}

} // namespace

class SaveBatchTest : public QObject {
    Q_OBJECT

  private:
    // Rebuilt for every test by init and destroyed by cleanup, so no windows, preference values or
    // connections leak from one test into the next.
    std::unique_ptr<TestWindows> Test;
    // Form and Preferences point into Test and are valid only between init and cleanup.
    TMainForm *Form = nullptr;
    TPreferensesDlg *Preferences = nullptr;

    // The batch's settings in the preferences, as calmview-batch's options name them.
    void UseBatchSettings(int fileType, const QString &target) {
        // RepeatCount 2 and JpegQuality 80 match the -r 2 and -q 80 passed to the batch program.
        // fileType 0 or 1 goes with -f jpeg or bmp, and target with -o.
        Preferences->RepeatCount = 2;
        Preferences->Threshold = 15;    // --strength strong
        Preferences->Domination = 0.25; // --type background-dominated
        Preferences->JpegQuality = 80;
        Preferences->FileType = fileType;
        Preferences->NewDir = target;
    }

    // Writes combed pictures of different sizes under the names.
    static void WritePictures(const QTemporaryDir &folder, const QStringList &names) {
        // Picture i is 40 + 8i by 30 + 2i, so the first is 40 by 30 and the third 56 by 34; the
        // last argument also differs per picture.
        for (int i = 0; i < names.size(); ++i) {
            WriteCombedPicture(folder.filePath(names[i]), 40 + 8 * i, 30 + 2 * i,
                               uint32_t(100 + i));
        }
    }

    // After this many filter runs of the batch, the next run is interrupted by `act`.
    void DuringRun(int afterRuns, const std::function<void()> &act) {
        // The counter lives on the heap because the lambda is copied into the connection and runs
        // after this method has returned.
        auto runs = std::make_shared<int>(0);
        connect(Test->Action(Command::ImageFilter), &QAction::triggered, Form,
                [this, runs, afterRuns, act] {
                    // The equality holds for exactly one trigger, so act is queued once. The zero
                    // timer runs it later from the event loop, not inside the triggered handler.
                    if (++*runs == afterRuns) {
                        QTimer::singleShot(0, Form, act);
                    }
                });
    }

  private slots:
    void init() {
        Test = std::make_unique<TestWindows>();
        Form = Test->Form;
        Preferences = Test->Windows->PreferensesDlg;
    }
    void cleanup() { Test.reset(); }

    // A target ending in / is a folder under the source's folder; without the slash it is a prefix
    // on the name; NoFlick/NF is both; an empty target writes beside the source. FileType 0 writes
    // .jpg and 1 writes .bmp, so a.jpeg with no target becomes a.jpg.
    void SaveNamesTheTargetFromThePreferences_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("written");
        QTest::newRow("default_folder") << "a.bmp" << 0 << "NoFlick/"
                                        << "NoFlick/a.jpg";
        QTest::newRow("prefix_as_bmp") << "a.jpg" << 1 << "NF-"
                                       << "NF-a.bmp";
        QTest::newRow("folder_and_prefix") << "a.jpeg" << 0 << "NoFlick/NF"
                                           << "NoFlick/NFa.jpg";
        QTest::newRow("new_nested_folders") << "a.jpg" << 1 << "out/deep/"
                                            << "out/deep/a.bmp";
        QTest::newRow("no_target") << "a.jpeg" << 0 << ""
                                   << "a.jpg";
    }

    void SaveNamesTheTargetFromThePreferences() {
        QFETCH(QString, source);
        QFETCH(int, fileType);
        QFETCH(QString, target);
        QFETCH(QString, written);
        QTemporaryDir folder;
        WritePictures(folder, {source});
        Test->Open({folder.filePath(source)});
        Test->Trigger(Command::ImageFilter);
        // The preferences change after the filter run, just before Save, which reads them at that
        // moment.
        Preferences->FileType = fileType;
        Preferences->NewDir = target;
        Preferences->JpegQuality = 70;
        Test->Trigger(Command::FileSave);
        QCOMPARE(Test->Errors, QStringList());
        QCOMPARE(WrittenFiles(folder, {source}), QStringList{written});
        QCOMPARE(Form->SaveTarget, target);
        // The quality from the preferences goes into the work image when saving.
        QCOMPARE(Form->WorkImage.JpegQuality, 70);

        // The file holds the filtered picture: exactly, as BMP; at its size, as JPEG.
        calmview::TFilter reread;
        const std::string path = QFile::encodeName(folder.filePath(written)).toStdString();
        // BMP is lossless, so every pixel must match the view; JPEG is lossy, so only that it
        // loads and its size are checked.
        if (fileType == 1) {
            QCOMPARE(reread.LoadBmp(path), 0);
            QCOMPARE(BufferPixels(*Form, reread.CurrentPixels), ViewPixels(*Form));
        } else {
            QCOMPARE(reread.LoadJpeg(path), 0);
        }
        // Entry 0 of WritePictures is 40 by 30.
        QCOMPARE(reread.Width, 40);
        QCOMPARE(reread.Height, 30);
    }

    void EachSaveReadsThePreferencesAgain() {
        QTemporaryDir folder;
        WritePictures(folder, {"a.bmp"});
        Test->Open({folder.filePath("a.bmp")});
        // The first save uses the defaults and writes NoFlick/a.jpg as JPEG.
        Test->Trigger(Command::FileSave);
        Preferences->FileType = 1;
        Preferences->NewDir = QStringLiteral("NF-");
        Test->Trigger(Command::FileSaveAs);
        QCOMPARE(WrittenFiles(folder, {"a.bmp"}), (QStringList{"NF-a.bmp", "NoFlick/a.jpg"}));
        // 96 is the default quality from the first save; SaveAs did not take another from the
        // preferences.
        QCOMPARE(Form->WorkImage.JpegQuality, 96);
    }

    void AFolderThatCannotBeMadeIsNamed() {
        QTemporaryDir folder;
        WritePictures(folder, {"a.jpg"});
        QFile blocker(folder.filePath("NoFlick")); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Test->Open({folder.filePath("a.jpg")});
        Test->Trigger(Command::FileSave);
        // The folder cannot be made over the file named NoFlick, so Save reports it with its
        // trailing slash and writes nothing.
        QCOMPARE(Test->Errors,
                 QStringList{"Cannot create " + folder.filePath("NoFlick/") + " directory."});
        // Only the blocker is found, listed as NoFlick because it is a file.
        QCOMPARE(WrittenFiles(folder, {"a.jpg"}), QStringList{"NoFlick"});
    }

    void AFailedWriteIsShown() {
        QTemporaryDir folder;
        WritePictures(folder, {"a.jpg"});
        QVERIFY(QDir(folder.path()).mkpath("NoFlick/a.jpg")); // a folder where the file should be
        Test->Open({folder.filePath("a.jpg")});
        Test->Trigger(Command::FileSave);
        QCOMPARE(Test->Errors.size(), 1);
        QCOMPARE(Test->Errors[0], "Cannot save " + folder.filePath("NoFlick/a.jpg") +
                                      ": a folder of that name is in the way.");
        QVERIFY(QFileInfo(folder.filePath("NoFlick/a.jpg")).isDir());
        // Hidden files are listed too, so a leftover temporary file would also fail the check.
        QCOMPARE(QDir(folder.filePath("NoFlick")).entryList(QDir::Files | QDir::Hidden),
                 QStringList()); // no partial file left behind
    }

    void SaveAsWithoutAPictureSavesNothing() {
        // Nothing has been opened, so SaveAs only reports that there is no picture.
        Test->Trigger(Command::FileSaveAs);
        QCOMPARE(Test->Errors, QStringList{QStringLiteral("There is no picture to save.")});
    }

    void BatchWritesWhatCalmviewBatchWrites_data() {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("format");
        // format is the batch program's name for the same fileType, and both sides get the same
        // target.
        QTest::addColumn<QStringList>("written");
        QTest::newRow("jpeg_into_folder")
            << 0 << "NoFlick/"
            << "jpeg" << QStringList{"NoFlick/a.jpg", "NoFlick/b.jpg", "NoFlick/c.jpg"};
        QTest::newRow("bmp_with_prefix")
            << 1 << "NF-"
            << "bmp" << QStringList{"NF-a.bmp", "NF-b.bmp", "NF-c.bmp"};
    }

    void BatchWritesWhatCalmviewBatchWrites() {
        QFETCH(int, fileType);
        QFETCH(QString, target);
        QFETCH(QString, format);
        QFETCH(QStringList, written);
        const QStringList inputs{"a.jpg", "b.bmp", "c.jpeg"};
        // Two folders with the same inputs: the window writes into one and the batch program into
        // the other, so outputs can be compared byte for byte.
        QTemporaryDir window;
        QTemporaryDir batch;
        WritePictures(window, inputs);
        for (const QString &name : inputs) {
            QVERIFY(QFile::copy(window.filePath(name), batch.filePath(name)));
        }
        UseBatchSettings(fileType, target);
        QSignalSpy filterRuns(Test->Action(Command::ImageFilter), &QAction::triggered);
        Test->Open(PathsIn(window, inputs));
        Test->Trigger(Command::FileDoALL);
        QCOMPARE(Test->Dialogs->Questions, QStringList{BatchQuestion});
        QCOMPARE(Test->Errors, QStringList());
        QCOMPARE(filterRuns.count(), 6); // three entries, twice each
        QCOMPARE(WrittenFiles(window, inputs), written);
        // The batch leaves the last entry, index 2, current, and FileDoALL enabled with imageIndex
        // 55; during a run it shows 50.
        QCOMPARE(Form->CurrentIndex, 2);
        QVERIFY(Test->Enabled(Command::FileDoALL));
        QCOMPARE(Test->Action(Command::FileDoALL)->property("imageIndex").toInt(), 55);

        QProcess program;
        program.setWorkingDirectory(batch.path());
        // The options mirror UseBatchSettings: strong for Threshold 15, background-dominated for
        // Domination 0.25, then -r 2 and -q 80. The working directory makes the relative inputs
        // and target resolve inside the batch folder.
        program.start(QStringLiteral(CALMVIEW_BATCH_PROGRAM),
                      QStringList{"-s", "strong", "-y", "background-dominated", "-r", "2", "-q",
                                  "80", "-f", format, "-o", target}
                          << inputs);
        // The program gets 60 seconds; a timeout fails the test.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
        for (const QString &file : written) {
            const QByteArray bytes = FileBytes(window.filePath(file));
            // Each file must have bytes, so the equality below cannot pass on two missing files.
            QVERIFY2(!bytes.isEmpty(), qPrintable(file));
            QVERIFY2(bytes == FileBytes(batch.filePath(file)), qPrintable(file));
        }
    }

    void BatchOverOneEntryAndTheAnswerNo() {
        QTemporaryDir folder;
        WritePictures(folder, {"a.jpg"});
        UseBatchSettings(0, QStringLiteral("NoFlick/"));
        QSignalSpy filterRuns(Test->Action(Command::ImageFilter), &QAction::triggered);
        Test->Open({folder.filePath("a.jpg")});
        // Answering no runs no filter and writes nothing. With yes, the single entry runs twice,
        // once per RepeatCount.
        Test->Dialogs->Answer = false;
        Test->Trigger(Command::FileDoALL);
        QCOMPARE(filterRuns.count(), 0);
        QCOMPARE(WrittenFiles(folder, {"a.jpg"}), QStringList());

        Test->Dialogs->Answer = true;
        Test->Trigger(Command::FileDoALL);
        QCOMPARE(filterRuns.count(), 2);
        QCOMPARE(WrittenFiles(folder, {"a.jpg"}), QStringList{"NoFlick/a.jpg"});
    }

    // stopInRun is the filter run during which Stop is pressed. With two runs per entry, 2 is a's
    // second run, 4 is b's second and 7 is d's first. The entry in progress and the next one are
    // still saved; when d is in progress there is no next one, so all four are written.
    void StopFinishesTheEntryInProgressAndOneMore_data() {
        QTest::addColumn<int>("stopInRun");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("in_the_first_entry") << 2 << QStringList{"NoFlick/a.jpg", "NoFlick/b.jpg"};
        QTest::newRow("in_the_second_entry")
            << 4 << QStringList{"NoFlick/a.jpg", "NoFlick/b.jpg", "NoFlick/c.jpg"};
        QTest::newRow("in_the_last_entry")
            << 7 << QStringList{"NoFlick/a.jpg", "NoFlick/b.jpg", "NoFlick/c.jpg", "NoFlick/d.jpg"};
    }

    void StopFinishesTheEntryInProgressAndOneMore() {
        QFETCH(int, stopInRun);
        QFETCH(QStringList, written);
        const QStringList inputs{"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
        QTemporaryDir folder;
        WritePictures(folder, inputs);
        UseBatchSettings(0, QStringLiteral("NoFlick/"));
        QSignalSpy filterRuns(Test->Action(Command::ImageFilter), &QAction::triggered);
        bool glyphWhileRunning = false;
        bool enabledAfterStop = true;
        bool glyphAfterStop = false;
        bool listLockedWhileRunning = false;
        // DuringRun counts triggers, so stopInRun - 1 puts Stop inside run stopInRun, as the rows
        // describe.
        DuringRun(stopInRun - 1, [&] {
            glyphWhileRunning =
                Test->Action(Command::FileDoALL)->property("imageIndex").toInt() == 50;
            // While running, FileDoALL stays enabled as the Stop command, while moving to the next
            // image and opening files are locked.
            listLockedWhileRunning = !Test->Enabled(Command::ImageNext) &&
                                     !Test->Enabled(Command::FileOpen) &&
                                     Test->Enabled(Command::FileDoALL);
            Test->Trigger(Command::FileDoALL); // Stop
            // After Stop the command is disabled until the batch winds down, yet it still shows
            // the running glyph.
            enabledAfterStop = Test->Enabled(Command::FileDoALL);
            glyphAfterStop = Test->Action(Command::FileDoALL)->property("imageIndex").toInt() == 50;
        });
        Test->Open(PathsIn(folder, inputs));
        Test->Trigger(Command::FileDoALL);
        QVERIFY(glyphWhileRunning);
        QVERIFY(listLockedWhileRunning);
        QVERIFY(!enabledAfterStop);
        QVERIFY(glyphAfterStop);
        QCOMPARE(WrittenFiles(folder, inputs), written);
        // Each saved entry had exactly two filter runs, so no entry past the saved ones was
        // started.
        QCOMPARE(filterRuns.count(), 2 * int(written.size()));
        QVERIFY(Test->Enabled(Command::FileDoALL));
        QCOMPARE(Test->Action(Command::FileDoALL)->property("imageIndex").toInt(), 55);
        QVERIFY(!Form->BatchRunning);
        QCOMPARE(Test->Errors, QStringList());
    }

    void ClosingDuringABatchEndsItWithoutSaving() {
        const QStringList inputs{"a.jpg", "b.jpg"};
        QTemporaryDir folder;
        WritePictures(folder, inputs);
        UseBatchSettings(0, QStringLiteral("NoFlick/"));
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        bool visibleAfterClose = false;
        // Closing after a's first filter run: the form is still visible right after close() and is
        // hidden once the batch has ended.
        DuringRun(1, [&] {
            Form->close();
            visibleAfterClose = Form->isVisible();
        });
        Test->Open(PathsIn(folder, inputs));
        Test->Trigger(Command::FileDoALL);
        QVERIFY(visibleAfterClose);
        QVERIFY(!Form->isVisible());
        // Nothing is saved, not even a, and the index stays on the first entry.
        QCOMPARE(WrittenFiles(folder, inputs), QStringList());
        QCOMPARE(Form->CurrentIndex, 0);
        QVERIFY(!Form->BatchRunning);
        QCOMPARE(Test->Errors, QStringList());
    }

    void BatchGoesOnAndListsWhatItCouldNotSave() {
        const QStringList inputs{"a.jpg", "b.jpg", "notes.png", "c.jpg"};
        QTemporaryDir folder;
        WritePictures(folder, {"a.jpg", "b.jpg", "c.jpg"});
        // An empty .png cannot be loaded, and a folder named NoFlick/b.jpg blocks b's file.
        QFile(folder.filePath("notes.png")).open(QIODevice::WriteOnly);
        QVERIFY(QDir(folder.path()).mkpath("NoFlick/b.jpg"));
        UseBatchSettings(0, QStringLiteral("NoFlick/"));
        Test->Open(PathsIn(folder, inputs));
        Test->Trigger(Command::FileDoALL);
        // The batch goes past both failures, so a and c are still written.
        QCOMPARE(WrittenFiles(folder, inputs), (QStringList{"NoFlick/a.jpg", "NoFlick/c.jpg"}));
        QCOMPARE(Test->Errors.size(), 1);
        // All failures come in one message: a heading, then one line per entry in input order,
        // whether it failed to load or to save.
        const QStringList report = Test->Errors[0].split('\n');
        QCOMPARE(report.size(), 3);
        QCOMPARE(report[0], QStringLiteral("These pictures were not saved:"));
        QCOMPARE(report[1], "Cannot save " + folder.filePath("NoFlick/b.jpg") +
                                ": a folder of that name is in the way.");
        QCOMPARE(report[2],
                 "Not saved, the picture could not be loaded: " + folder.filePath("notes.png"));
        QVERIFY(Test->Enabled(Command::FileDoALL));
    }

    void AFolderThatCannotBeMadeEndsTheBatch() {
        const QStringList inputs{"a.jpg", "b.jpg"};
        QTemporaryDir folder;
        WritePictures(folder, inputs);
        QFile blocker(folder.filePath("NoFlick"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        UseBatchSettings(0, QStringLiteral("NoFlick/"));
        QSignalSpy filterRuns(Test->Action(Command::ImageFilter), &QAction::triggered);
        Test->Open(PathsIn(folder, inputs));
        Test->Trigger(Command::FileDoALL);
        // Only a's two runs happen: making the folder fails at the first save, and the batch ends
        // there on entry 0 with just the folder message.
        QCOMPARE(filterRuns.count(), 2);
        QCOMPARE(Form->CurrentIndex, 0);
        QCOMPARE(Test->Errors,
                 QStringList{"Cannot create " + folder.filePath("NoFlick/") + " directory."});
        QVERIFY(Test->Enabled(Command::FileDoALL));
        QCOMPARE(Test->Action(Command::FileDoALL)->property("imageIndex").toInt(), 55);
        QVERIFY(!Form->BatchRunning);
    }
};

// Builds a main that creates the application and runs every private slot as a test.
QTEST_MAIN(SaveBatchTest)
#include "save_batch_test.moc"
