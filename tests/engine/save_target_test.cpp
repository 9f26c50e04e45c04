// Target names, folder creation and the choice of loader: the decisions the window's Save and
// calmview-batch share.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

#include "engine/engine_fixtures.h"
#include "filter/picture_entry.h"
#include "filter/save_target.h"

namespace {

using namespace calmview;
namespace fs = std::filesystem;

// One row of the naming table: the source path, the target string, the file type whose extension
// the result must carry, and the expected file name and folder. In the rows, a target ending in
// '/' is a folder under the source's folder, text after the last '/' is a prefix, and an empty
// target gives an empty folder.
struct NamingCase {
    const char *Name;
    std::string Source;
    std::string Target;
    int32_t FileType;
    std::string Expected;
    std::string Folder;
};

// Test listings name the case instead of dumping the record's bytes.
void PrintTo(const NamingCase &c, std::ostream *out) {
    *out << c.Name;
}

class TargetNaming : public testing::TestWithParam<NamingCase> {};

// Both functions are checked on the same row, so a row that names the right file but the wrong
// folder still fails.
TEST_P(TargetNaming, InsertsTheTargetAndReplacesTheExtension) {
    const NamingCase &c = GetParam();
    EXPECT_EQ(TargetFileName(c.Source, c.Target, c.FileType), c.Expected) << c.Name;
    EXPECT_EQ(TargetFolder(c.Source, c.Target), c.Folder) << c.Name;
}

// The extension always follows FileType, never the source: a.bmp becomes a.jpg, and a.jpeg becomes
// a.jpg. Only the last dot of the file name counts, so /pics.d/frame gains .bmp, a.b.jpeg keeps
// a.b, and the dot in out/v1.0/ is left alone.
INSTANTIATE_TEST_SUITE_P(
    Examples, TargetNaming,
    testing::Values(
        NamingCase{"subfolder", "/pics/a.jpeg", "NoFlick/", kFileTypeJpeg, "/pics/NoFlick/a.jpg",
                   "/pics/NoFlick/"},
        NamingCase{"prefix", "/pics/a.jpeg", "NF-", kFileTypeJpeg, "/pics/NF-a.jpg", "/pics/"},
        NamingCase{"subfolder_and_prefix", "/pics/a.jpeg", "NoFlick/NF", kFileTypeJpeg,
                   "/pics/NoFlick/NFa.jpg", "/pics/NoFlick/"},
        NamingCase{"empty_target_overwrites", "/pics/a.jpeg", "", kFileTypeJpeg, "/pics/a.jpg", ""},
        NamingCase{"bmp_from_bmp", "/pics/a.bmp", "NoFlick/", kFileTypeJpeg, "/pics/NoFlick/a.jpg",
                   "/pics/NoFlick/"},
        NamingCase{"bmp_with_prefix", "/pics/a.bmp", "NF-", kFileTypeBmp, "/pics/NF-a.bmp",
                   "/pics/"},
        NamingCase{"relative_source", "a.JPG", "NoFlick/", kFileTypeBmp, "NoFlick/a.bmp",
                   "NoFlick/"},
        NamingCase{"no_folder_at_all", "a.jpg", "NF-", kFileTypeJpeg, "NF-a.jpg", ""},
        NamingCase{"no_extension", "/pics/frame", "NoFlick/", kFileTypeJpeg,
                   "/pics/NoFlick/frame.jpg", "/pics/NoFlick/"},
        NamingCase{"dot_in_folder_only", "/pics.d/frame", "", kFileTypeBmp, "/pics.d/frame.bmp",
                   ""},
        NamingCase{"last_dot_counts", "/pics/a.b.jpeg", "x/", kFileTypeJpeg, "/pics/x/a.b.jpg",
                   "/pics/x/"},
        NamingCase{"nested_target", "/pics/a.jpg", "out/v1.0/", kFileTypeJpeg,
                   "/pics/out/v1.0/a.jpg", "/pics/out/v1.0/"}),
    [](const testing::TestParamInfo<NamingCase> &caseInfo) {
        // The row's Name becomes the test's suffix, so every name must be unique and made only of
        // letters, digits and underscores.
        return std::string(caseInfo.param.Name);
    });

// One call creates every missing level, and an existing folder counts as success. A plain file
// standing where a folder is needed makes the call fail, and the message names the folder with its
// trailing slash.
TEST(TargetFolderCreation, CreatesMissingFoldersAndReportsWhatItCannot) {
    const std::string root = engine_test::TempDirectory() + "/folders";
    EXPECT_TRUE(CreateTargetFolder(root + "/a/b/c/"));
    EXPECT_TRUE(fs::is_directory(root + "/a/b/c"));
    EXPECT_TRUE(CreateTargetFolder(root + "/a/b/c/")) << "an existing folder is fine";
    // The unnamed stream writes and closes at the end of this statement, so the file exists before
    // the next call.
    std::ofstream(root + "/plain_file") << "x";
    EXPECT_FALSE(CreateTargetFolder(root + "/plain_file/sub/"));
    EXPECT_EQ(CannotCreateFolderMessage("/x/NoFlick/"), "Cannot create /x/NoFlick/ directory.");
}

// Only the extension after the last dot of the last path component decides the kind, in any case.
// "jpg" with no dot is Other, a ".jpg" folder with a plain file inside is Other, and a name that
// is only ".jpg" counts as Jpeg.
TEST(PictureKinds, ByExtensionWithoutRegardToCase) {
    const std::pair<const char *, PictureKind> cases[] = {
        {"PICTURE.JPG", PictureKind::Jpeg}, {"photo.Jpeg", PictureKind::Jpeg},
        {"/a/x.BMP", PictureKind::Bmp},     {"a.png", PictureKind::Other},
        {"jpg", PictureKind::Other},        {"/dir.jpg/file", PictureKind::Other},
        {"a.jpg.txt", PictureKind::Other},  {"/a/.jpg", PictureKind::Jpeg}};
    for (const auto &[name, kind] : cases) {
        EXPECT_EQ(PictureKindOf(name), kind) << name;
    }
}

// A file named NoFlick blocks the folder that the "NoFlick/" target needs.
TEST(SaveCurrentPicture, ReportsTheFolderItCannotCreateAndSavesNothing) {
    const std::string root = engine_test::TempDirectory() + "/save_refused";
    fs::create_directories(root);
    std::ofstream(root + "/NoFlick") << "a file where the folder should go";
    TFilter image;
    MemoryView view;
    // 27 bytes of value 9 make a 3 x 3 picture of three-byte pixels.
    engine_test::LoadPicture(image, view, 3, 3, std::vector<uint8_t>(27, 9));
    const SaveOutcome outcome =
        SaveCurrentPicture(image, root + "/a.bmp", {96, kFileTypeBmp, "NoFlick/"});
    EXPECT_EQ(outcome.Status, SaveStatus::FolderNotCreated);
    EXPECT_EQ(outcome.Message, "Cannot create " + root + "/NoFlick/ directory.");
}

// Nothing is loaded, so the outcome is NoPicture and NF-a.bmp, the name this target and type would
// give, is never written.
TEST(SaveCurrentPicture, WithoutAPictureNothingIsSaved) {
    const std::string root = engine_test::TempDirectory() + "/save_empty";
    fs::create_directories(root);
    TFilter image;
    const SaveOutcome outcome =
        SaveCurrentPicture(image, root + "/a.jpg", {96, kFileTypeBmp, "NF-"});
    EXPECT_EQ(outcome.Status, SaveStatus::NoPicture);
    EXPECT_FALSE(fs::exists(root + "/NF-a.bmp"));
}

// The view is attached and shown first, because the BMP is written from the view's bitmap. The
// target both creates the NoFlick folder and adds the NF prefix.
TEST(SaveCurrentPicture, CopiesTheQualityAndWritesTheViewAsBmp) {
    const std::string root = engine_test::TempDirectory() + "/save_bmp";
    fs::create_directories(root);
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, 3, 3, std::vector<uint8_t>(27, 9));
    image.AttachView(&view);
    image.ShowCurrent();
    const SaveOutcome outcome =
        SaveCurrentPicture(image, root + "/a.jpeg", {55, kFileTypeBmp, "NoFlick/NF"});
    EXPECT_EQ(outcome.Status, SaveStatus::Saved) << outcome.Message;
    EXPECT_EQ(outcome.FileName, root + "/NoFlick/NFa.bmp");
    EXPECT_TRUE(fs::exists(outcome.FileName));
    // The requested quality is copied into the image even though the file written is a BMP.
    EXPECT_EQ(image.JpegQuality, 55);
}

// The pointer comparison shows that the buffer was neither replaced nor freed by the refused load.
TEST(LoadPicture, OtherExtensionsLeaveTheWorkingImageAsItWas) {
    TFilter image;
    MemoryView view;
    engine_test::LoadPicture(image, view, 3, 3, std::vector<uint8_t>(27, 9));
    uint8_t *const before = image.CurrentPixels;
    const LoadOutcome outcome = LoadPicture(image, "/somewhere/picture.png");
    EXPECT_EQ(outcome.Kind, PictureKind::Other);
    EXPECT_EQ(image.CurrentPixels, before);
}

} // namespace
