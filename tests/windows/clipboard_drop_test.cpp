// Pictures that come from outside the open dialog: Paste and Copy through the clipboard,
// files dropped from a file manager, files named on the command line.
#include "main_window_fixture.h"

#include "filter/t_filter.h"
#include "mainform/image_view.h"
#include "mainform/main_form.h"
#include "mainform/picture_files.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Runs in a folder of its own and goes back to where it was.
struct WorkingDirectory {
    // Initialised before the constructor body runs, so it holds the folder in use before the
    // change.
    QString Previous = QDir::currentPath();
    explicit WorkingDirectory(const QString &folder) { QDir::setCurrent(folder); }
    ~WorkingDirectory() { QDir::setCurrent(Previous); }
};

QImage Gradient(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Channels stay under 256 for the sizes used here (x up to 7 gives 140, y up to 8
            // gives 240), so neighbouring pixels differ.
            picture.setPixel(x, y, qRgb(x * 20, y * 30, 200));
        }
    }
    return picture;
}

// The pixels of a picture as the view's bitmap holds them: blue, green, red, rows from the top.
std::vector<uint8_t> Pixels(const QImage &picture) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            pixels.insert(pixels.end(),
                          {uint8_t(qBlue(pixel)), uint8_t(qGreen(pixel)), uint8_t(qRed(pixel))});
        }
    }
    return pixels;
}

// An empty size when the file does not load, so a comparison with the expected size fails.
QSize JpegSize(const QString &path) {
    calmview::TFilter image;
    if (image.LoadJpeg(QFile::encodeName(path).toStdString()) != 0) {
        return QSize();
    }
    return QSize(image.Width, image.Height);
}

// The caller owns the returned object; the drop tests hold it in a unique_ptr.
QMimeData *FileUrls(const QStringList &paths) {
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    data->setUrls(urls);
    return data;
}

} // namespace

class ClipboardDropTest : public QObject {
    Q_OBJECT

  private:
    // Shared by all cases: written once in initTestCase and removed when the test object goes.
    QTemporaryDir Pictures;
    std::unique_ptr<TestWindows> Test;
    TMainForm *Form = nullptr;

  private slots:
    void initTestCase() {
        QVERIFY(Pictures.isValid());
        WriteCombedPicture(Pictures.filePath("a.jpg"), 30, 20, 1);
        WriteCombedPicture(Pictures.filePath("b.bmp"), 25, 15, 2);
        // An empty text file and a folder named like a JPEG, so that building the list can refuse
        // a wrong type and a non-file.
        QFile(Pictures.filePath("notes.txt")).open(QIODevice::WriteOnly);
        QDir(Pictures.path()).mkdir("sub.jpg");
    }

    void init() {
        // Cleared before each case so that a picture left by another case does not enable Paste,
        // and fresh windows mean no list or result carries over.
        QApplication::clipboard()->clear();
        Test = std::make_unique<TestWindows>();
        Form = Test->Form;
    }
    void cleanup() {
        Test.reset();
        QApplication::clipboard()->clear();
    }

    void PastesAreWrittenIntoTheWorkingDirectory() {
        QTemporaryDir folder;
        const WorkingDirectory inFolder(folder.path());
        QApplication::clipboard()->setImage(Gradient(8, 6));
        // Retries while processing events, since the Paste command turns on only once the window
        // has seen the clipboard change.
        QTRY_VERIFY(Test->Enabled(Command::EditPaste));

        Test->Trigger(Command::EditPaste);
        QCOMPARE(ViewPixels(*Form), Pixels(Gradient(8, 6)));
        // The pasted picture is written as JPEG into the working directory, numbered from 0, and
        // appended to the list.
        QCOMPARE(Form->ImageList, QStringList{"From_Clipboard0.jpg"});
        QCOMPARE(JpegSize(folder.filePath("From_Clipboard0.jpg")), QSize(8, 6));
        // No entry became current: the list commands stay off.
        QCOMPARE(Form->StatusText(1), QStringLiteral("No File"));
        QVERIFY(!Test->Enabled(Command::ImageNext) && !Test->Enabled(Command::FileSave));

        QApplication::clipboard()->setImage(Gradient(5, 9));
        Test->Trigger(Command::EditPaste);
        QCOMPARE(JpegSize(folder.filePath("From_Clipboard1.jpg")), QSize(5, 9));
        QCOMPARE(Form->ImageList, (QStringList{"From_Clipboard0.jpg", "From_Clipboard1.jpg"}));
        QCOMPARE(Test->Errors, QStringList());
    }

    void APasteIsSavedUnderItsOwnName() {
        QTemporaryDir folder;
        const WorkingDirectory inFolder(folder.path());
        // With a list already open, the paste joins it as a third entry without becoming the
        // current one.
        Test->Open({Pictures.filePath("a.jpg"), Pictures.filePath("b.bmp")});
        QApplication::clipboard()->setImage(Gradient(7, 4));
        Test->Trigger(Command::EditPaste);
        QCOMPARE(Form->ImageList.size(), 3);
        QCOMPARE(Form->StatusText(1), QStringLiteral("a.jpg (1 of 2)")); // until the next load
        QVERIFY(Test->Enabled(Command::ImageNext));

        // Saving now writes the pasted picture, so it goes under the paste's name, not over
        // the result of a.jpg.
        Test->Trigger(Command::FileSave);
        // The save lands in a NoFlick folder under the working directory, under the paste's name.
        QCOMPARE(JpegSize(folder.filePath("NoFlick/From_Clipboard0.jpg")), QSize(7, 4));
        QVERIFY(!QFile::exists(Pictures.filePath("NoFlick/a.jpg")));
        QCOMPARE(Test->Errors, QStringList());
    }

    void CopyThenPasteGivesTheShownPicture() {
        QTemporaryDir folder;
        const WorkingDirectory inFolder(folder.path());
        Test->Open({Pictures.filePath("b.bmp")});
        const std::vector<uint8_t> shown = ViewPixels(*Form);
        Test->Trigger(Command::EditCopy);
        QTRY_VERIFY(Test->Enabled(Command::EditPaste));
        QCOMPARE(Pixels(QApplication::clipboard()->image()), shown);
        Test->Trigger(Command::EditPaste);
        // The pasted copy matches what was shown and is saved at b.bmp's 25 × 15 size.
        QCOMPARE(ViewPixels(*Form), shown);
        QCOMPARE(JpegSize(folder.filePath("From_Clipboard0.jpg")), QSize(25, 15));
    }

    void APasteThatCannotBeWrittenIsShown() {
        QTemporaryDir folder;
        const WorkingDirectory inFolder(folder.path());
        // A folder named like the first paste's file blocks the write: the error is shown, the
        // name is still listed, and the next paste moves on to number 1.
        QVERIFY(QDir(folder.path()).mkdir("From_Clipboard0.jpg"));
        QApplication::clipboard()->setImage(Gradient(4, 4));
        Test->Trigger(Command::EditPaste);
        QCOMPARE(Test->Errors.size(), 1);
        QCOMPARE(Test->Errors[0],
                 QStringLiteral(
                     "Cannot save From_Clipboard0.jpg: a folder of that name is in the way."));
        QCOMPARE(Form->ImageList, QStringList{"From_Clipboard0.jpg"});
        Test->Trigger(Command::EditPaste);
        QVERIFY(QFile::exists(folder.filePath("From_Clipboard1.jpg")));
    }

    void DroppedPicturesBecomeTheList() {
        std::unique_ptr<QMimeData> data(
            FileUrls({Pictures.filePath("a.jpg"), Pictures.filePath("notes.txt"),
                      Pictures.filePath("b.bmp")}));
        // The window must accept the drag before a drop; the text file among the URLs does not
        // stop that.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(Form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form, &drop);
        QVERIFY(drop.isAccepted());
        // Only the JPEG and BMP files are kept, in dropped order, and the first is loaded: 30 × 20
        // pixels of three bytes.
        QCOMPARE(Form->ImageList,
                 (QStringList{Pictures.filePath("a.jpg"), Pictures.filePath("b.bmp")}));
        QCOMPARE(Form->StatusText(1), QStringLiteral("a.jpg (1 of 2)"));
        QCOMPARE(ViewPixels(*Form).size(), size_t(30 * 20 * 3));

        // Nothing to show in a drop: it is refused and the list stays.
        std::unique_ptr<QMimeData> text(FileUrls({Pictures.filePath("notes.txt")}));
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, text.get(), Qt::LeftButton,
                                Qt::NoModifier);
        QApplication::sendEvent(Form, &refused);
        QVERIFY(!refused.isAccepted());
        QCOMPARE(Form->ImageList.size(), 2);
    }

    void FilesOnTheCommandLine() {
        const WorkingDirectory inFolder(Pictures.path());
        // Relative names are resolved against the working directory: accepted ones come back as
        // full paths, refused ones with a reason each, in the given order.
        const PictureFileChoice choice =
            ChoosePictureFiles({"a.jpg", "missing.jpg", "notes.txt", "sub.jpg", "b.bmp"});
        QCOMPARE(choice.Pictures,
                 (QStringList{Pictures.filePath("a.jpg"), Pictures.filePath("b.bmp")}));
        QCOMPARE(choice.Refused,
                 (QStringList{"missing.jpg: no such file", "notes.txt: not a JPEG or BMP file",
                              "sub.jpg: not a file"}));
        Form->OpenImageList(choice.Pictures);
        QCOMPARE(Form->StatusText(1), QStringLiteral("a.jpg (1 of 2)"));
        QVERIFY(Test->Enabled(Command::ImageNext));

        QProcess program;
        // The built program prints its own version; up to 30 seconds are allowed for it to start
        // and finish.
        program.start(QStringLiteral(CALMVIEW_PROGRAM), {"--version"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).trimmed(),
                 QStringLiteral("Calmview 0.8.1.1"));
    }
};

// Creates the application and runs each private slot as a case, with init and cleanup around every
// one.
QTEST_MAIN(ClipboardDropTest)
#include "clipboard_drop_test.moc"
