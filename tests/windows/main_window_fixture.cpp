/*
 * Implements the main window test fixture. ScriptedDialogs returns the answers the test set,
 * counts open dialogs and records questions. TestWindows builds the windows, swaps in those
 * dialogs and sends error reports into its Errors list until it is destroyed. Helpers write combed
 * pictures through the engine and read pixels back from the view or from the working image.
 */
#include "main_window_fixture.h"

#include "engine/engine_fixtures.h"
#include "error_display/error_display.h"
#include "filter/memory_view.h"
#include "filter/t_filter.h"
#include "mainform/image_view.h"
#include "mainform/main_form.h"

#include <QAction>
#include <QFile>
#include <QTest>

// Returns the stored answer without clearing it, so later opens get the same files until the test
// changes NextFiles; nullopt acts as a cancel.
std::optional<QStringList> ScriptedDialogs::ChooseImageFiles(QWidget *) {
    ++OpenDialogs;
    return NextFiles;
}

bool ScriptedDialogs::AskYesNo(QWidget *, const QString &question) {
    Questions << question;
    return Answer;
}

// Puts back the error display the test found.
struct TestWindows::ReporterRestore {
    explicit ReporterRestore(ErrorReporter previous) : Previous(std::move(previous)) {}
    ReporterRestore(const ReporterRestore &) = delete;
    ReporterRestore &operator=(const ReporterRestore &) = delete;
    ~ReporterRestore() { SetErrorReporter(std::move(Previous)); }
    ErrorReporter Previous;
};

TestWindows::TestWindows() {
    Windows = std::make_unique<CalmviewWindows>();
    Form = Windows->MainForm.get();
    auto dialogs = std::make_unique<ScriptedDialogs>();
    Dialogs = dialogs.get();
    Form->SetUserDialogs(std::move(dialogs));
    // SetErrorReporter hands back the previous reporter, which ReporterRestore keeps. The lambda
    // captures this, so the old reporter must be back before TestWindows is gone.
    Restore = std::make_unique<ReporterRestore>(
        SetErrorReporter([this](const QString &message) { Errors << message; }));
}

TestWindows::~TestWindows() {
    // Resetting Windows here, while Restore still sends errors into Errors, lets messages raised
    // during teardown reach a live list. Restore goes later as a member.
    Windows.reset();
}

QAction *TestWindows::Action(Command command) const {
    return Form->Action(command);
}

bool TestWindows::Enabled(Command command) const {
    return Form->Action(command)->isEnabled();
}

void TestWindows::Trigger(Command command) const {
    Form->Action(command)->trigger();
}

void TestWindows::Open(const QStringList &files) {
    Dialogs->NextFiles = files;
    Trigger(Command::FileOpen);
}

void WriteCombedPicture(const QString &path, int width, int height, uint32_t seed) {
    calmview::TFilter image;
    calmview::MemoryView view;
    engine_test::LoadPicture(image, view, width, height,
                             engine_test::MakeFlickerPicture(width, height, seed));
    const std::string name = QFile::encodeName(path).toStdString();
    // A case-sensitive ".bmp" ending selects BMP; anything else is saved as JPEG.
    const int result =
        path.endsWith(QLatin1String(".bmp")) ? image.SaveBmp(name) : image.SaveJpeg(name);
    QVERIFY2(result == 0, qPrintable(path));
}

QByteArray FileBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

std::vector<uint8_t> ViewPixels(TMainForm &form) {
    const calmview::BitmapMemory bitmap = form.Image->Bitmap();
    std::vector<uint8_t> pixels;
    const size_t rowLength = size_t(bitmap.Width) * 3;
    for (int row = 0; row < bitmap.Height; ++row) {
        // Rows are stored bottom-up, so output row 0 reads the last stored row. Copying only
        // Width*3 bytes drops the stride padding.
        const uint8_t *bits = bitmap.Bits + size_t(bitmap.Height - 1 - row) * bitmap.Stride();
        pixels.insert(pixels.end(), bits, bits + rowLength);
    }
    return pixels;
}

std::vector<uint8_t> BufferPixels(const TMainForm &form, const uint8_t *pixels) {
    if (pixels == nullptr) {
        return {};
    }
    const calmview::TFilter &image = form.WorkImage;
    return std::vector<uint8_t>(pixels, pixels + size_t(image.Width) * size_t(image.Height) *
                                                     size_t(image.Channels));
}
