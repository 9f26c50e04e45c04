// calmview-batch run as a program on small files: names and targets, formats, failures among
// good files, exit codes, --in-place, --files-from, parallel jobs and shards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/engine_fixtures.h"
#include "filter/memory_view.h"
#include "filter/t_filter.h"
#include "rastrum.h"
#include "support/jpeg_fixtures.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind: its exit code, or -1 when the shell did not exit
// normally, plus the whole text it wrote to standard output and standard error.
struct ProgramRun {
    int ExitCode = -1;
    std::string Out;
    std::string Errors;
};

// Wraps text in single quotes for the shell, so spaces and shell characters reach the program as
// one argument. Each single quote inside becomes '\'' (close, escaped quote, reopen), so it's
// becomes 'it'\''s'. An empty string becomes '', which is how "-o" "" reaches the program as an
// empty target.
std::string Quote(const std::string &text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Reads the whole file into a string through the stream buffer, so line ends and any trailing text
// come back unchanged.
std::string ReadText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program in `folder` with standard error a file (not a terminal: plain lines).
ProgramRun RunBatch(const std::string &folder, const std::vector<std::string> &arguments,
                    const std::string &standardInput = "") {
    // The command changes into the folder first, so that relative inputs like frame.bmp and
    // targets like NoFlick/ resolve inside the test's own folder.
    std::string command = "cd " + Quote(folder) + " && " + Quote(CALMVIEW_BATCH_PROGRAM);
    for (const std::string &argument : arguments) {
        command += " " + Quote(argument);
    }
    // The three capture files live in the run's folder and are removed after reading. Otherwise
    // they would show up in the in-place test's directory listing.
    const std::string in = folder + "/.stdin", out = folder + "/.stdout", err = folder + "/.stderr";
    // Standard input is always redirected from a file, even when it is empty, so the program never
    // waits on the test's terminal. "--files-from -" reads these bytes.
    std::ofstream(in) << standardInput;
    command += " <" + Quote(in) + " >" + Quote(out) + " 2>" + Quote(err);
    // std::system returns a wait status, not an exit code; WIFEXITED and WEXITSTATUS below take
    // the code out of it.
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadText(out);
    run.Errors = ReadText(err);
    fs::remove(in);
    fs::remove(out);
    fs::remove(err);
    return run;
}

// Removes any earlier folder of the same name before creating it. Otherwise results left by an
// earlier run could satisfy the fs::exists checks.
std::string NewFolder(const std::string &name) {
    const std::string folder = engine_test::TempDirectory() + "/" + name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A BMP frame with flicker, written by Qt.
void WriteFlickerBmp(const std::string &path, int width, int height, uint32_t seed) {
    // The picture comes as B, G, R bytes row by row. Pixel (2, 1) of a 45-wide picture starts at
    // (1 * 45 + 2) * 3 = 141. qRgb takes red first, hence p[2], p[1], p[0].
    const std::vector<uint8_t> bgr = engine_test::MakeFlickerPicture(width, height, seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t *p = &bgr[(size_t(y) * width + x) * 3];
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    }
    // ASSERT_TRUE in this void helper ends only the helper, so a picture that cannot be saved
    // shows up as a failure here and again at the caller's later checks.
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

std::vector<uint8_t> Bytes(const std::string &path) {
    return fixtures::ReadFile(path);
}

// What the window's batch does with one entry: load, View 100%, filter N times, Save as BMP.
std::vector<uint8_t> EngineBmpResult(const std::string &input, const std::string &output,
                                     int threshold, double domination, int repeat,
                                     int kind = calmview::kFlickerFilterKind,
                                     calmview::PictureField kept = calmview::PictureField::Top) {
    // Reference result made through the engine directly; each batch output is compared to these
    // bytes one for one.
    calmview::TFilter image;
    image.KeptField = kept;
    calmview::MemoryView view;
    // Picks the loader by the last four characters. Only a name ending exactly in ".bmp" goes to
    // LoadBmp, so "Frame.JPEG" goes to LoadJpeg.
    EXPECT_EQ(
        input.substr(input.size() - 4) == ".bmp" ? image.LoadBmp(input) : image.LoadJpeg(input), 0);
    // The view is attached and the current picture shown before any filter pass, the same order as
    // the window's batch.
    image.AttachView(&view);
    image.ShowCurrent();
    for (int i = 0; i < repeat; ++i) {
        // One Apply per repeat, so repeat matches the program's -r value.
        image.Apply(kind, uint16_t(threshold), 5, domination, false);
    }
    EXPECT_EQ(image.SaveBmp(output), 0);
    return Bytes(output);
}

TEST(BatchEndToEnd, WritesTheSameBytesAsTheEngineUnderEveryTargetForm) {
    const std::string folder = NewFolder("targets");
    WriteFlickerBmp(folder + "/frame.bmp", 45, 31, 1);
    struct TargetCase {
        const char *Name;
        std::string Target;
        std::string Written;
    };
    // The target form decides the name. A trailing slash makes a folder ("NoFlick/"), no slash
    // makes a name prefix ("NF-"), and "NoFlick/NF" is a folder plus a prefix. Nested folders are
    // created as needed.
    const TargetCase cases[] = {{"default_folder", "NoFlick/", "NoFlick/frame.bmp"},
                                {"prefix", "NF-", "NF-frame.bmp"},
                                {"folder_and_prefix", "NoFlick/NF", "NoFlick/NFframe.bmp"},
                                {"nested_folder", "out/deep/", "out/deep/frame.bmp"}};
    // Threshold 15 and domination 0.25 are the values that "-s strong" and "-y
    // background-dominated" stand for, and repeat 2 matches "-r 2". So one engine result serves
    // every target form.
    const std::vector<uint8_t> expected =
        EngineBmpResult(folder + "/frame.bmp", folder + "/engine.bmp", 15, 0.25, 2);
    for (const TargetCase &c : cases) {
        const ProgramRun run = RunBatch(folder, {"-f", "bmp", "-o", c.Target, "-s", "strong", "-y",
                                                 "background-dominated", "-r", "2", "frame.bmp"});
        EXPECT_EQ(run.ExitCode, 0) << c.Name << "\n" << run.Errors;
        ASSERT_TRUE(fs::exists(folder + "/" + c.Written)) << c.Name;
        EXPECT_EQ(Bytes(folder + "/" + c.Written), expected) << c.Name;
        // Progress goes to standard error as "[i/n] input -> target", here with the target path
        // relative to the folder.
        EXPECT_NE(run.Errors.find("[1/1] frame.bmp -> " + c.Written), std::string::npos)
            << run.Errors;
        EXPECT_NE(run.Errors.find("calmview-batch: 1 written, 0 failed"), std::string::npos);
    }
}

// The interpolating kind, keeping either field, writes what the engine gives for it; the two
// fields and the flicker filter give three different pictures.
TEST(BatchEndToEnd, InterpolationKeepsTheChosenField) {
    using calmview::PictureField;
    const std::string folder = NewFolder("interpolate");
    WriteFlickerBmp(folder + "/frame.bmp", 64, 40, 4);
    // 10, 0.5 and 3 are the batch defaults for threshold, domination and repeat; the runs below
    // pass no filter options, so they use them.
    const std::vector<uint8_t> flicker =
        EngineBmpResult(folder + "/frame.bmp", folder + "/flicker.bmp", 10, 0.5, 3);
    std::vector<std::vector<uint8_t>> fields;
    for (const auto &[field, kept] :
         {std::pair{"top", PictureField::Top}, std::pair{"bottom", PictureField::Bottom}}) {
        const std::vector<uint8_t> expected = EngineBmpResult(
            folder + "/frame.bmp", folder + "/engine_" + std::string(field) + ".bmp", 10, 0.5, 3,
            calmview::kInterpolationFilterKind, kept);
        // Each field writes into its own folder, "top/" or "bottom/", so the two results do not
        // overwrite each other.
        const ProgramRun run = RunBatch(folder, {"-k", "interpolate", "--field", field, "-f", "bmp",
                                                 "-o", std::string(field) + "/", "frame.bmp"});
        EXPECT_EQ(run.ExitCode, 0) << field << "\n" << run.Errors;
        const std::string written = folder + "/" + field + "/frame.bmp";
        ASSERT_TRUE(fs::exists(written)) << field;
        EXPECT_EQ(Bytes(written), expected) << field;
        // Each kept field must differ from the flicker-filter result of the same picture and
        // settings.
        EXPECT_NE(expected, flicker) << field;
        fields.push_back(expected);
    }
    EXPECT_NE(fields[0], fields[1]) << "the top and the bottom field kept";
}

TEST(BatchEndToEnd, JpegInputsSaveAsBmp) {
    const std::string folder = NewFolder("jpeg_input");
    const std::string made = fixtures::EncodeWithCjpeg(fixtures::MakeRichPicture(50, 30, 3),
                                                       "-quality 90", "batch_input.jpg");
    // The upper-case ".JPEG" extension is still accepted as an input.
    fs::copy_file(made, folder + "/Frame.JPEG");
    const std::vector<uint8_t> expected =
        EngineBmpResult(folder + "/Frame.JPEG", folder + "/engine.bmp", 10, 0.5, 3);
    // Without -o the default NoFlick/ folder is used, and the extension is replaced by .bmp, so
    // Frame.JPEG becomes NoFlick/Frame.bmp.
    const ProgramRun run = RunBatch(folder, {"--format=bmp", "Frame.JPEG"});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(Bytes(folder + "/NoFlick/Frame.bmp"), expected);
}

TEST(BatchEndToEnd, ABadFileAmongGoodOnesIsReportedAndTheOthersGoOn) {
    const std::string folder = NewFolder("bad_among_good");
    WriteFlickerBmp(folder + "/a.bmp", 20, 10, 1);
    WriteFlickerBmp(folder + "/c.bmp", 20, 10, 2);
    // b.jpg and d.bmp have accepted extensions but hold text. Together with notes.txt (wrong
    // extension) and missing.bmp (absent), that is four failures of different kinds.
    std::ofstream(folder + "/b.jpg") << "no picture here";
    std::ofstream(folder + "/d.bmp") << "no picture here";
    std::ofstream(folder + "/notes.txt") << "text";
    const ProgramRun run = RunBatch(folder, {"-f", "bmp", "-j", "2", "a.bmp", "b.jpg", "c.bmp",
                                             "d.bmp", "notes.txt", "missing.bmp"});
    // Exit code 1 means some files failed while the others, a.bmp and c.bmp, were still written,
    // even with two jobs at once.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(fs::exists(folder + "/NoFlick/a.bmp"));
    EXPECT_TRUE(fs::exists(folder + "/NoFlick/c.bmp"));
    EXPECT_FALSE(fs::exists(folder + "/NoFlick/b.bmp"));
    EXPECT_FALSE(fs::exists(folder + "/NoFlick/d.bmp"));
    for (const char *line :
         {"b.jpg: cannot read the JPEG file: Not JPEG\n", "d.bmp: not a BMP picture\n",
          "notes.txt: not a .jpg, .jpeg or .bmp file\n", "missing.bmp: no such file\n",
          "calmview-batch: 2 written, 4 failed"}) {
        EXPECT_NE(run.Errors.find(line), std::string::npos) << line << "\n" << run.Errors;
    }
    // Every report goes to standard error; standard output stays empty.
    EXPECT_EQ(run.Out, "");
}

TEST(BatchEndToEnd, AFolderThatCannotBeCreatedFailsThatFile) {
    const std::string folder = NewFolder("folder_refused");
    WriteFlickerBmp(folder + "/a.bmp", 20, 10, 1);
    // A plain file named NoFlick stands where the default target folder must be created, so
    // creating it fails for a.bmp.
    std::ofstream(folder + "/NoFlick") << "a file in the way";
    const ProgramRun run = RunBatch(folder, {"-f", "bmp", "a.bmp"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Errors.find("a.bmp: Cannot create NoFlick/ directory.\n"), std::string::npos)
        << run.Errors;
}

TEST(BatchEndToEnd, ExitCodesHelpAndVersion) {
    const std::string folder = NewFolder("usage");
    // --version and --help print to standard output and exit with 0.
    ProgramRun run = RunBatch(folder, {"--version"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "calmview-batch 0.8.1.1\n");

    run = RunBatch(folder, {"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    std::istringstream help(run.Out);
    int lines = 0;
    // Every help line must be at most 80 characters, and the whole text at most 24 lines.
    for (std::string line; std::getline(help, line); ++lines) {
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_LE(lines, 24) << "--help fits a screen";

    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{}, {"-q", "0", "a.jpg"}, {"--nope", "a.jpg"}}) {
        run = RunBatch(folder, arguments);
        EXPECT_EQ(run.ExitCode, 2);
        // rfind at position 0 checks that the error text starts with the program name.
        EXPECT_EQ(run.Errors.rfind("calmview-batch: ", 0), 0u) << run.Errors;
        EXPECT_NE(run.Errors.find("\nTry 'calmview-batch --help' for more information.\n"),
                  std::string::npos);
    }
}

TEST(BatchEndToEnd, RefusesToWriteOverAnInputUnlessInPlace) {
    const std::string folder = NewFolder("in_place");
    WriteFlickerBmp(folder + "/a.bmp", 20, 10, 3);
    const std::vector<uint8_t> original = Bytes(folder + "/a.bmp");
    // An empty target means the same folder with no prefix, so a.bmp as BMP targets a.bmp itself.
    // Without --in-place the file is refused and left unchanged.
    ProgramRun run = RunBatch(folder, {"-o", "", "-f", "bmp", "a.bmp"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Errors.find("a.bmp: would overwrite the input file a.bmp"), std::string::npos)
        << run.Errors;
    EXPECT_EQ(Bytes(folder + "/a.bmp"), original);

    run = RunBatch(folder, {"-o", "", "-f", "bmp", "--in-place", "a.bmp"});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    // With --in-place the input is replaced by the filtered picture.
    EXPECT_NE(Bytes(folder + "/a.bmp"), original);
    // Only the result is left: no temporary file beside it.
    std::set<std::string> names;
    // Listed after RunBatch has removed its capture files, so only what the program left is seen.
    for (const auto &entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::set<std::string>{"a.bmp"});
}

TEST(BatchEndToEnd, FilesFromAListAndFromStandardInput) {
    const std::string folder = NewFolder("files_from");
    for (const char *name : {"a.bmp", "b.bmp", "c.bmp"}) {
        WriteFlickerBmp(folder + "/" + name, 16, 8, 5);
    }
    // The list has a CRLF line end and an empty line, which are read as just a.bmp and b.bmp. With
    // c.bmp on the command line, that makes 3 files.
    std::ofstream(folder + "/list.txt") << "a.bmp\r\n\nb.bmp\n";
    ProgramRun run = RunBatch(folder, {"-f", "bmp", "--files-from", "list.txt", "c.bmp"});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_NE(run.Errors.find("3 written"), std::string::npos) << run.Errors;

    // Clears the first run's results before the standard-input run.
    fs::remove_all(folder + "/NoFlick");
    // "-" reads names from standard input. Only c.bmp and b.bmp are given there, so NF-a.bmp must
    // not appear.
    run = RunBatch(folder, {"-f", "bmp", "-o", "NF-", "--files-from", "-"}, "c.bmp\nb.bmp\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_TRUE(fs::exists(folder + "/NF-b.bmp"));
    EXPECT_TRUE(fs::exists(folder + "/NF-c.bmp"));
    EXPECT_FALSE(fs::exists(folder + "/NF-a.bmp"));

    // A list file that cannot be read is a usage error, exit 2.
    run = RunBatch(folder, {"--files-from", "absent.txt"});
    EXPECT_EQ(run.ExitCode, 2);
}

TEST(BatchEndToEnd, ParallelJobsWriteTheSameBytesAsOne) {
    const std::string folder = NewFolder("jobs");
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back("f" + std::to_string(i) + ".bmp");
        WriteFlickerBmp(folder + "/" + names.back(), 33, 21, uint32_t(10 + i));
    }
    std::vector<std::string> arguments = {"-f", "bmp", "-o", "one/", "-j", "1"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    EXPECT_EQ(RunBatch(folder, arguments).ExitCode, 0);
    // Index 3 is the -o value and index 5 the -j value, so the second run writes to two/ with two
    // jobs.
    arguments[3] = "two/";
    arguments[5] = "2";
    EXPECT_EQ(RunBatch(folder, arguments).ExitCode, 0);
    for (const std::string &name : names) {
        EXPECT_EQ(Bytes(folder + "/one/" + name), Bytes(folder + "/two/" + name)) << name;
    }
}

// Every shard of a set, as N machines would run them: together they write every file exactly
// once, including the refusals, which every shard reports for its own files only.
TEST(BatchEndToEnd, ShardsTogetherWriteEachFileExactlyOnce) {
    const std::string folder = NewFolder("shards");
    std::ofstream list(folder + "/list.txt");
    std::set<std::string> inputs;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "frame_" + std::to_string(i) + ".bmp";
        WriteFlickerBmp(folder + "/" + name, 12, 6, uint32_t(i));
        // The list holds seven frames and then readme.txt, which is refused for its extension.
        list << name << "\n";
        inputs.insert(name);
    }
    list << "readme.txt\n";
    list.close();
    const int shards = 3;
    std::multiset<std::string> written;
    int refusals = 0;
    for (int k = 0; k < shards; ++k) {
        // Each shard gets the same list with k from 0 to 2 of 3, as separate machines would.
        const ProgramRun run = RunBatch(folder, {"-f", "bmp", "--files-from", "list.txt", "--shard",
                                                 std::to_string(k) + "/" + std::to_string(shards)});
        // Lines "[i/n] INPUT -> NoFlick/TARGET" name the files this shard wrote.
        std::istringstream lines(run.Errors);
        for (std::string line; std::getline(lines, line);) {
            const size_t close = line.find("] ");
            const size_t arrow = line.find(" -> NoFlick/");
            // Only lines starting with "[" that have both "] " and " -> NoFlick/" are progress
            // lines. Summary and refusal lines are skipped.
            if (line.rfind("[", 0) != 0 || close == std::string::npos ||
                arrow == std::string::npos) {
                continue;
            }
            // For "[2/3] frame_3.bmp -> NoFlick/frame_3.bmp", close + 2 skips "] " and arrow + 12
            // skips the 12 characters of " -> NoFlick/". Both pieces are frame_3.bmp, because a
            // BMP input keeps its name.
            const std::string input = line.substr(close + 2, arrow - close - 2);
            EXPECT_EQ(input, line.substr(arrow + 12)) << line;
            written.insert(input);
        }
        // The bool adds 0 or 1, so refusals counts the shards that reported readme.txt.
        refusals += run.Errors.find("readme.txt: not a .jpg") != std::string::npos;
        // Only the shard that was given readme.txt exits with 1; the others exit with 0.
        EXPECT_EQ(run.ExitCode, run.Errors.find("readme.txt") != std::string::npos ? 1 : 0);
    }
    // A multiset keeps duplicates, so a file written by two shards would appear twice and fail
    // this check.
    EXPECT_EQ(written, std::multiset<std::string>(inputs.begin(), inputs.end()));
    EXPECT_EQ(refusals, 1);
    for (const std::string &name : inputs) {
        EXPECT_TRUE(fs::exists(folder + "/NoFlick/" + name)) << name;
    }
}

// JPEG results are the bytes the engine writes for the same picture, filter runs and quality,
// and the quality reaches the file.
TEST(BatchEndToEnd, JpegOutputAtTheGivenQuality) {
    const std::string folder = NewFolder("jpeg_output");
    WriteFlickerBmp(folder + "/a.bmp", 40, 24, 2);
    // No -f is given, so the output is JPEG, the default, and a.bmp becomes a.jpg in q90/ or q40/.
    for (int quality : {90, 40}) {
        const ProgramRun run = RunBatch(folder, {"-q", std::to_string(quality), "-o",
                                                 "q" + std::to_string(quality) + "/", "a.bmp"});
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        calmview::TFilter image;
        calmview::MemoryView view;
        ASSERT_EQ(image.LoadBmp(folder + "/a.bmp"), 0);
        image.AttachView(&view);
        image.ShowCurrent();
        for (int i = 0; i < 3; ++i) {
            // Three passes at threshold 10 and domination 0.5, the defaults the run used.
            image.Apply(10, 10, 5, 0.5, false);
        }
        image.JpegQuality = quality;
        const std::string engine = folder + "/engine_q" + std::to_string(quality) + ".jpg";
        ASSERT_EQ(image.SaveJpeg(engine), 0);
        EXPECT_EQ(Bytes(folder + "/q" + std::to_string(quality) + "/a.jpg"), Bytes(engine))
            << "quality " << quality;
    }
    // The higher quality must give the larger file, which shows the -q value reached the encoder.
    EXPECT_GT(fs::file_size(folder + "/q90/a.jpg"), fs::file_size(folder + "/q40/a.jpg"));
    calmview::TFilter reloaded;
    // Reloading checks that the output is a readable JPEG with the input's 40x24 size.
    ASSERT_EQ(reloaded.LoadJpeg(folder + "/q90/a.jpg"), 0);
    EXPECT_EQ(reloaded.Width, 40);
    EXPECT_EQ(reloaded.Height, 24);
}

} // namespace
