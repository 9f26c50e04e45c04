// The working image: buffer states, undo and redo, the view's bitmap, progress text, the event
// pump, BMP and JPEG loading, and saves that never leave a partial file.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/engine_fixtures.h"
#include "filter/picture_entry.h"
#include "rastrum.h"
#include "support/jpeg_fixtures.h"

namespace {

using calmview::MemoryView;
using calmview::TFilter;
namespace fs = std::filesystem;

// Every file these tests write lands under the fixtures' temporary directory.
std::string TempPath(const std::string &name) {
    return engine_test::TempDirectory() + "/" + name;
}

// A 3 x 3 picture of three-byte pixels, 9 bytes a row, whose middle row (200) stands out from both
// neighbours (100): the smallest comb.
const std::vector<uint8_t> kComb = [] {
    std::vector<uint8_t> bgr;
    for (int value : {100, 200, 100}) {
        bgr.insert(bgr.end(), 9, static_cast<uint8_t>(value));
    }
    return bgr;
}();

// Builds the same 3 x 3 shape with chosen row levels, for stating expected results.
std::vector<uint8_t> Rows(int top, int middle, int bottom) {
    std::vector<uint8_t> bgr;
    for (int value : {top, middle, bottom}) {
        bgr.insert(bgr.end(), 9, static_cast<uint8_t>(value));
    }
    return bgr;
}

// A fresh image has quality 90 and no pixels. Apply, Undo and Redo all report false, and
// ShowCurrent neither sizes the bitmap nor repaints.
TEST(WorkingImageStates, EmptyImageDoesNothing) {
    TFilter image;
    MemoryView view;
    EXPECT_EQ(image.JpegQuality, 90);
    EXPECT_FALSE(image.Apply(calmview::kFlickerFilterKind, 10, 5, 0.5, false));
    image.AttachView(&view);
    image.ShowCurrent();
    EXPECT_TRUE(view.Bitmap().Empty());
    EXPECT_EQ(view.Repaints, 0);
    EXPECT_FALSE(image.Undo());
    EXPECT_FALSE(image.Redo());
}

// After a load, CurrentPixels points into PreviousPixels, which holds the loaded picture, and
// there is no result buffer yet.
TEST(WorkingImageStates, LoadFilterUndoFilterStartsAgainFromTheLoadedPicture) {
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, 3, 3, kComb);
    EXPECT_EQ(image.CurrentPixels, image.PreviousPixels.get());
    EXPECT_EQ(image.ResultPixels, nullptr);

    ASSERT_TRUE(image.Apply(10, 10, 5, 0.5, false));
    // A filter run switches CurrentPixels to the result buffer.
    EXPECT_EQ(image.CurrentPixels, image.ResultPixels.get());
    EXPECT_EQ(engine_test::CurrentPicture(image), Rows(100, 155, 145));

    ASSERT_TRUE(image.Undo());
    EXPECT_EQ(engine_test::CurrentPicture(image), kComb);
    EXPECT_EQ(engine_test::ViewPicture(view), kComb) << "undo repaints the view";

    // After the undo, this second run starts from the comb again and gives 100/150/150 instead of
    // 100/155/145.
    ASSERT_TRUE(image.Apply(10, 0, 5, 0.5, false));
    EXPECT_EQ(engine_test::CurrentPicture(image), Rows(100, 150, 150));
    ASSERT_TRUE(image.Undo());
    EXPECT_EQ(engine_test::CurrentPicture(image), kComb) << "the first result is gone";
    // Redo brings back the latest result, not the one that was undone earlier.
    ASSERT_TRUE(image.Redo());
    EXPECT_EQ(engine_test::CurrentPicture(image), Rows(100, 150, 150));
}

// The second run filters the first result, and one Undo steps back to that first result rather
// than to the loaded picture.
TEST(WorkingImageStates, FilterTwiceThenUndoShowsTheFirstResult) {
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, 3, 3, kComb);
    ASSERT_TRUE(image.Apply(10, 20, 5, 0.5, false)); // 100/160/140
    ASSERT_TRUE(image.Apply(10, 0, 5, 0.5, false));  // from 100/160/140
    ASSERT_TRUE(image.Undo());
    EXPECT_EQ(engine_test::CurrentPicture(image), Rows(100, 160, 140));
}

// Five pixels of three bytes are 15 bytes a row, stored in 16 with one byte of padding.
TEST(WorkingImageView, RowsGoBottomUpWithTheBitmapsStrideAndPaddingUntouched) {
    // Bytes 1 to 60 make every position distinct, so any misplaced byte shows up.
    std::vector<uint8_t> bgr(5 * 4 * 3);
    for (size_t i = 0; i < bgr.size(); ++i) {
        bgr[i] = static_cast<uint8_t>(i + 1);
    }
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, 5, 4, bgr);
    image.AttachView(&view);
    const calmview::BitmapMemory bitmap = view.Bitmap();
    // A row of 15 bytes is rounded up to 16, a multiple of four.
    ASSERT_EQ(bitmap.Stride(), 16u);
    // Rows are stored bottom-up, so bytes 0 to 15 are the bottom row and byte 15 is its padding;
    // ShowCurrent must not touch it.
    bitmap.Bits[15] = 0xAB; // padding of the bottom row
    image.ShowCurrent();
    EXPECT_EQ(engine_test::ViewPicture(view), bgr);
    EXPECT_EQ(bitmap.Bits[15], 0xAB);
    // The picture's top row is the bitmap's last row in memory.
    EXPECT_EQ(bitmap.Bits[3 * 16], 1);
}

// A view that reports fewer bytes than its rows need is not read or written past its end.
TEST(WorkingImageView, ABitmapWhoseRowsDoNotFitItsStrideIsRefused) {
    // A view that reports a bitmap its 40-byte buffer cannot hold. LoadFromView must refuse it,
    // and a later SaveBmp finds no picture and writes nothing.
    struct ShortView : calmview::PictureView {
        std::vector<uint8_t> Bits = std::vector<uint8_t>(4 * 10, 7);
        void SizeBitmap(int, int, int) override {}
        calmview::BitmapMemory Bitmap() override { return {Bits.data(), 10, 4, 24, Bits.size()}; }
        void Repaint() override {}
    } view;
    TFilter image;
    EXPECT_EQ(image.LoadFromView(&view), -1);
    EXPECT_EQ(image.CurrentPixels, nullptr);
    EXPECT_EQ(image.SaveBmp(TempPath("short_view.bmp")), 1);
    EXPECT_FALSE(fs::exists(TempPath("short_view.bmp")));
}

// A 4 x 100 picture; every row loop reports its row number at rows 0, 40 and 80.
TEST(WorkingImageProgress, RowLoopsReportEveryFortyRows) {
    const int height = 100;
    const std::vector<uint8_t> bgr(size_t(4) * height * 3, 50);
    TFilter image;
    MemoryView view;
    engine_test::RecordingPanel panel;
    engine_test::CountingPump pump;
    image.ProgressPanel = &panel;
    image.Events = &pump;
    engine_test::LoadPicture(image, view, 4, height, bgr);
    EXPECT_EQ(panel.Texts, (std::vector<std::string>{"0", "40", "80"})) << "LoadFromView";

    panel.Texts.clear();
    image.AttachView(&view);
    image.ShowCurrent();
    EXPECT_EQ(panel.Texts, (std::vector<std::string>{"0", "40", "80"})) << "ShowCurrent";

    // Kind 0 is included, so the reports come from the shared row loop whatever the filter does.
    for (int kind : {calmview::kFlickerFilterKind, calmview::kInterpolationFilterKind, 0}) {
        panel.Texts.clear();
        pump.Calls = 0;
        ASSERT_TRUE(image.Apply(kind, 10, 5, 0.5, false)) << "kind " << kind;
        // Rows 1 .. 98 of the filter, then the ShowCurrent that makes the result visible.
        EXPECT_EQ(panel.Texts, (std::vector<std::string>{"40", "80", "0", "40", "80"}))
            << "Apply, kind " << kind;
        // The pump runs once for each filter row, 100 - 2 = 98 times, since the first and last
        // rows are skipped.
        EXPECT_EQ(pump.Calls, height - 2) << "events once per filter row, kind " << kind;
    }
}

// An event handler that tries to load another picture during a filter run is refused, and so
// is a second run; the run in progress finishes on its own buffers.
TEST(WorkingImageBusy, LoadsAndRunsAreRefusedDuringARun) {
    // Called from inside Apply's row loop. While Applying() is true, both loads return kLoadBusy
    // and the nested Apply returns false, recorded as 0. A 3 x 3 picture has one filter row, so
    // exactly three results are expected.
    struct MeddlingPump : calmview::EventPump {
        TFilter *Image = nullptr;
        MemoryView *View = nullptr;
        std::vector<int> Results;
        void ProcessPendingEvents() override {
            EXPECT_TRUE(Image->Applying());
            Results.push_back(Image->LoadFromView(View));
            Results.push_back(Image->LoadJpeg("/nonexistent.jpg"));
            Results.push_back(Image->Apply(10, 0, 5, 0.5, false) ? 1 : 0);
        }
    };
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, 3, 3, kComb);
    MeddlingPump pump;
    pump.Image = &image;
    pump.View = &view;
    image.Events = &pump;
    // The outer run still finishes with its usual comb result, and Applying() is false afterwards.
    ASSERT_TRUE(image.Apply(10, 10, 5, 0.5, false));
    EXPECT_EQ(pump.Results, (std::vector<int>{calmview::kLoadBusy, calmview::kLoadBusy, 0}));
    EXPECT_FALSE(image.Applying());
    EXPECT_EQ(engine_test::CurrentPicture(image), Rows(100, 155, 145));
}

// Redo during a run shows the result being made.  In a run that needs a fresh buffer, rows the
// filter has not reached yet must be the input's, never memory nobody wrote.
TEST(WorkingImageBusy, RedoDuringAFirstRunShowsTheInputBelowTheTreatedRows) {
    // Odd rows are 200, and even rows are 100 + row, so each even row differs from the others.
    constexpr int kWidth = 4;
    constexpr int kHeight = 8;
    std::vector<uint8_t> picture;
    for (int row = 0; row < kHeight; ++row) {
        picture.insert(picture.end(), kWidth * 3, static_cast<uint8_t>(row % 2 ? 200 : 100 + row));
    }
    // Acts only on the first pump call, which comes after row 1 is treated, and captures what Redo
    // shows at that moment.
    struct RedoOnFirstRow : calmview::EventPump {
        TFilter *Image = nullptr;
        std::vector<uint8_t> Seen;
        void ProcessPendingEvents() override {
            if (Seen.empty()) {
                EXPECT_TRUE(Image->Redo());
                Seen = engine_test::CurrentPicture(*Image);
            }
        }
    };
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, kWidth, kHeight, picture);
    RedoOnFirstRow pump;
    pump.Image = &image;
    image.Events = &pump;
    ASSERT_TRUE(image.Apply(10, 10, 5, 0.5, false));
    ASSERT_EQ(pump.Seen.size(), picture.size());
    // Row 1 was treated and may have changed row 2; rows 3 and below are untouched input.
    const size_t untouched = 3 * kWidth * 3;
    EXPECT_TRUE(std::equal(pump.Seen.begin() + untouched, pump.Seen.end(),
                           picture.begin() + untouched));
}

// An ASSERT inside a void helper only leaves the helper, so a failed write is reported but the
// calling test goes on.
void WriteBmpWithQt(const std::string &path, const QImage &picture) {
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP")) << path;
}

// The red top-left pixel must come first as 0, 0, 255, so the result is top-down in blue-green-red
// order. Every other pixel is the fill colour (10, 20, 30), stored as 30, 20, 10.
TEST(WorkingImageBmp, TopLeftRedComesOutBlueGreenRed) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    const std::string path = TempPath("red_corner.bmp");
    WriteBmpWithQt(path, picture);
    TFilter image;
    EXPECT_EQ(image.LoadBmp(path), 0);
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(image.Channels, 3);
    EXPECT_EQ(engine_test::CurrentPicture(image),
              (std::vector<uint8_t>{0, 0, 255, 30, 20, 10, 30, 20, 10, 30, 20, 10}));
}

// Palette indices are expanded through the colour table into three-byte BGR pixels.
TEST(WorkingImageBmp, IndexedAndAlphaBmpFilesLoadAsTheirColours) {
    QImage indexed(3, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    indexed.setPixel(2, 0, 1);
    const std::string path = TempPath("indexed.bmp");
    WriteBmpWithQt(path, indexed);
    TFilter image;
    ASSERT_EQ(image.LoadBmp(path), 0);
    EXPECT_EQ(engine_test::CurrentPicture(image),
              (std::vector<uint8_t>{3, 2, 1, 50, 100, 200, 50, 100, 200}));
}

// A missing file or a folder gives -1, and text under a .bmp name gives -2. Each case starts from
// a loaded comb to show that a failed load drops the earlier picture and that ShowCurrent then has
// nothing to repaint.
TEST(WorkingImageBmp, LoadFailuresLeaveNoPicture) {
    const std::string notBmp = TempPath("text.bmp");
    std::ofstream(notBmp) << "not a picture";
    struct FailureCase {
        const char *Name;
        std::string Path;
        int Expected;
    };
    const FailureCase cases[] = {{"missing", TempPath("missing.bmp"), -1},
                                 {"a_folder", engine_test::TempDirectory(), -1},
                                 {"not_a_bmp", notBmp, -2}};
    for (const FailureCase &c : cases) {
        TFilter image;
        MemoryView view;
        engine_test::LoadPicture(image, view, 3, 3, kComb);
        image.AttachView(&view);
        EXPECT_EQ(image.LoadBmp(c.Path), c.Expected) << c.Name;
        EXPECT_EQ(image.CurrentPixels, nullptr) << c.Name;
        EXPECT_EQ(image.PreviousPixels, nullptr) << c.Name;
        const int repaints = view.Repaints;
        image.ShowCurrent();
        EXPECT_EQ(view.Repaints, repaints) << c.Name << ": nothing to show";
    }
}

// A round trip through the file must return every byte of the displayed picture.
TEST(WorkingImageBmp, SaveWritesTheDisplayedPixelsAndReloadsThem) {
    const int width = 7; // 21 bytes a row: padded rows in the file and in the bitmap
    const int height = 5;
    const std::vector<uint8_t> bgr = engine_test::MakeFlickerPicture(width, height, 4);
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, width, height, bgr);
    image.AttachView(&view);
    image.ShowCurrent();
    const std::string path = TempPath("saved.bmp");
    ASSERT_EQ(image.SaveBmp(path), 0);
    TFilter reloaded;
    ASSERT_EQ(reloaded.LoadBmp(path), 0);
    EXPECT_EQ(engine_test::CurrentPicture(reloaded), bgr);
    // 54 header bytes and 5 rows of 24 bytes (21 padded to 24).
    EXPECT_EQ(fs::file_size(path), 54u + 5 * 24);
}

// Sorted, so the comparison does not depend on the order the directory lists its entries.
std::vector<std::string> FolderEntries(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each failed save must leave the earlier file byte for byte, and the folder must hold only the
// two original names, with no temporary file.
TEST(WorkingImageSave, FailedSavesKeepTheEarlierFileAndLeaveNoTemporaryFile) {
    const std::string folder = TempPath("keep");
    fs::create_directories(folder);
    const std::string jpeg = folder + "/a.jpg";
    const std::string bmp = folder + "/a.bmp";
    std::ofstream(jpeg) << "earlier jpeg";
    std::ofstream(bmp) << "earlier bmp";

    TFilter image; // no picture and no view: both writers fail
    EXPECT_NE(image.SaveJpeg(jpeg), 0);
    EXPECT_EQ(image.SaveBmp(bmp), 1);
    MemoryView emptyView;
    // The view is set directly rather than attached, and an empty bitmap still makes SaveBmp fail
    // with 1.
    image.View = &emptyView;
    EXPECT_EQ(image.SaveBmp(bmp), 1);

    EXPECT_EQ(fixtures::ReadFile(jpeg),
              std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'j', 'p', 'e', 'g'}));
    // 11 bytes is the length of "earlier bmp", so the BMP was not touched.
    EXPECT_EQ(fs::file_size(bmp), 11u);
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"a.bmp", "a.jpg"}));
}

// Neither writer creates missing folders: SaveBmp returns 1, and SaveJpeg reports an invalid file
// name.
TEST(WorkingImageSave, SaveIntoAMissingFolderFails) {
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, 3, 3, kComb);
    image.AttachView(&view);
    image.ShowCurrent();
    EXPECT_EQ(image.SaveBmp(TempPath("no/such/folder/a.bmp")), 1);
    EXPECT_EQ(image.SaveJpeg(TempPath("no/such/folder/a.jpg")), CODEC_INVALID_FILE_NAME);
}

// A JPEG load leaves the same state as a view load: CurrentPixels points into PreviousPixels, and
// there is no result buffer.
TEST(WorkingImageJpeg, LoadGivesTheSizeAndTheLoadedState) {
    ASSERT_TRUE(fixtures::ReferenceToolsAvailable());
    const std::string path = fixtures::EncodeWithCjpeg(fixtures::MakeRichPicture(640, 480, 3),
                                                       "-quality 90", "load_640.jpg");
    TFilter image;
    EXPECT_EQ(image.LoadJpeg(path), 0);
    EXPECT_EQ(image.Width, 640);
    EXPECT_EQ(image.Height, 480);
    EXPECT_EQ(image.Channels, 3);
    EXPECT_EQ(image.CurrentPixels, image.PreviousPixels.get());
    EXPECT_EQ(image.ResultPixels, nullptr);
}

TEST(WorkingImageJpeg, LoadFailuresLeaveNoPicture) {
    const std::string notJpeg = TempPath("text.jpg");
    std::ofstream(notJpeg) << "not a picture at all";
    std::vector<uint8_t> cut = fixtures::ReadFile(
        fixtures::EncodeWithCjpeg(fixtures::MakeRichPicture(64, 64, 3), "", "to_cut.jpg"));
    // Keeping only the first half leaves a readable header with the scan data cut off.
    cut.resize(cut.size() / 2);
    const std::string truncated = TempPath("truncated.jpg");
    fixtures::WriteFile(truncated, cut);

    struct FailureCase {
        const char *Name;
        std::string Path;
        bool AnyNegative; // a decoder code rather than a fixed one
        int Expected;
        int CodecResult;
    };
    // A header the bridge cannot read leaves the size 0, which counts as -1 before the code is
    // looked at; the code itself stays available for messages.
    const FailureCase cases[] = {{"missing", TempPath("missing.jpg"), false, -1, 0},
                                 {"not_a_jpeg", notJpeg, false, -1, CODEC_NOT_JPEG},
                                 {"truncated", truncated, true, 0, 0}};
    // Every case starts from a loaded comb, so the checks below show that the failure also drops
    // the picture loaded before.
    for (const FailureCase &c : cases) {
        TFilter image;
        MemoryView view;
        engine_test::LoadPicture(image, view, 3, 3, kComb);
        const int result = image.LoadJpeg(c.Path);
        if (c.AnyNegative) {
            EXPECT_LT(result, 0) << c.Name;
        } else {
            EXPECT_EQ(result, c.Expected) << c.Name;
        }
        // A CodecResult of 0 leaves the code unchecked for that case.
        if (c.CodecResult != 0) {
            EXPECT_EQ(image.LastCodecResult(), c.CodecResult) << c.Name;
        }
        EXPECT_EQ(image.CurrentPixels, nullptr) << c.Name;
        EXPECT_EQ(image.PreviousPixels, nullptr) << c.Name;
        EXPECT_EQ(image.ResultPixels, nullptr) << c.Name;
    }
}

// Mean absolute difference per byte, summed over the shorter length and divided by a's size. An
// empty a gives 0.
double MeanDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    double total = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        total += std::abs(int(a[i]) - int(b[i]));
    }
    return a.empty() ? 0.0 : total / double(a.size());
}

// Saving writes a JPEG file that loads back at the same size and as close to the picture as
// the reference encoder's file of the same quality and chroma sampling (4:2:0).
TEST(WorkingImageJpeg, SaveThenLoadGivesThePictureBack) {
    const int width = 64;
    const int height = 48;
    const std::vector<uint8_t> bgr = engine_test::MakeFlickerPicture(width, height, 9);
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, width, height, bgr);
    image.JpegQuality = 95;
    const std::string path = TempPath("saved_q95.jpg");
    ASSERT_EQ(image.SaveJpeg(path), 0) << CodecErrorText(image.LastCodecResult());
    TFilter reloaded;
    ASSERT_EQ(reloaded.LoadJpeg(path), 0);
    EXPECT_EQ(reloaded.Width, width);
    EXPECT_EQ(reloaded.Height, height);

    // The reference encoder gets the picture with the first and third bytes of each pixel swapped,
    // so it sees the same colours.
    fixtures::Picture rgb{width, height, 3, bgr};
    for (size_t i = 0; i < rgb.Pixels.size(); i += 3) {
        std::swap(rgb.Pixels[i], rgb.Pixels[i + 2]);
    }
    TFilter reference;
    ASSERT_EQ(reference.LoadJpeg(
                  fixtures::EncodeWithCjpeg(rgb, "-quality 95 -sample 2x2", "reference_q95.jpg")),
              0);
    const double ours = MeanDifference(engine_test::CurrentPicture(reloaded), bgr);
    const double theirs = MeanDifference(engine_test::CurrentPicture(reference), bgr);
    std::printf("[ figures  ] mean difference at quality 95: Rastrum %.3f, cjpeg %.3f\n", ours,
                theirs);
    // Ours may exceed the reference by 10% plus half a level. For example, if cjpeg gives 2.0,
    // anything up to 2.7 passes.
    EXPECT_LE(ours, theirs * 1.1 + 0.5);
}

} // namespace
