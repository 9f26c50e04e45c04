// calmview-batch's options, input list, shards and plan, without running a picture.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>

#include "batch_main.h"

#include "batch_options.h"
#include "batch_plan.h"
#include "file_list.h"

namespace {

using namespace calmview::batch;
using Action = ParsedCommandLine::Action;

TEST(BatchOptions, DefaultsMatchThePreferences) {
    // A single file is needed: a command line without inputs is a usage error, not a run.
    const ParsedCommandLine parsed = ParseCommandLine({"a.jpg"});
    ASSERT_EQ(parsed.What, Action::Run);
    const BatchOptions &o = parsed.Options;
    // Defaults: threshold 10, domination 0.5, repeat 3, JPEG at quality 96 into "NoFlick/", and
    // jobs 0.
    EXPECT_EQ(o.Threshold, 10);
    EXPECT_EQ(o.Domination, 0.5);
    EXPECT_EQ(o.RepeatCount, 3);
    EXPECT_EQ(o.Save.JpegQuality, 96);
    EXPECT_EQ(o.Save.FileType, calmview::kFileTypeJpeg);
    EXPECT_EQ(o.Save.NewDir, "NoFlick/");
    EXPECT_FALSE(o.ShowOnly);
    EXPECT_FALSE(o.InPlace);
    EXPECT_EQ(o.Jobs, 0);
    EXPECT_EQ(o.Files, std::vector<std::string>{"a.jpg"});
}

// Arguments and the threshold and domination they should produce.
struct ValueCase {
    const char *Name;
    std::vector<std::string> Arguments;
    int Threshold;
    double Domination;
};

TEST(BatchOptions, NamedChoicesAndTheirOverrides) {
    const ValueCase cases[] = {
        {"strength_min", {"-s", "min"}, 0, 0.5},
        {"strength_weak", {"--strength=weak"}, 5, 0.5},
        {"strength_strong", {"--strength", "strong"}, 15, 0.5},
        {"strength_max", {"-smax"}, 20, 0.5},
        {"type_double_lines", {"-y", "double-lines"}, 10, 1.0},
        {"type_line_dominated", {"--type", "line-dominated"}, 10, 0.75},
        {"type_background", {"-ybackground-dominated"}, 10, 0.25},
        {"type_remove_lines", {"--type=remove-lines"}, 10, 0.0},
        {"threshold_after_strength", {"-s", "max", "-t", "7"}, 7, 0.5},
        {"threshold_before_strength", {"-t", "7", "-s", "max"}, 7, 0.5},
        {"domination_before_type", {"-d", "0.3", "-y", "remove-lines"}, 10, 0.3},
        {"domination_one", {"--domination=1"}, 10, 1.0},
    };
    for (const ValueCase &c : cases) {
        std::vector<std::string> arguments = c.Arguments;
        // A file is appended so that each case parses as a run.
        arguments.push_back("x.bmp");
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        ASSERT_EQ(parsed.What, Action::Run) << c.Name << ": " << parsed.Error;
        EXPECT_EQ(parsed.Options.Threshold, c.Threshold) << c.Name;
        EXPECT_EQ(parsed.Options.Domination, c.Domination) << c.Name;
    }
}

TEST(BatchOptions, FilterKindAndKeptField) {
    using calmview::PictureField;
    struct KindCase {
        const char *Name;
        std::vector<std::string> Arguments;
        int32_t Kind;
        PictureField Kept;
    };
    // Kind and kept field are set independently. --field is accepted with the flicker kind, and
    // the last --kind given wins.
    const KindCase cases[] = {
        {"defaults", {}, calmview::kFlickerFilterKind, PictureField::Top},
        {"kind_interpolate",
         {"-k", "interpolate"},
         calmview::kInterpolationFilterKind,
         PictureField::Top},
        {"kind_attached", {"-kinterpolate"}, calmview::kInterpolationFilterKind, PictureField::Top},
        {"kind_flicker_long", {"--kind=flicker"}, calmview::kFlickerFilterKind, PictureField::Top},
        {"field_bottom",
         {"-k", "interpolate", "--field", "bottom"},
         calmview::kInterpolationFilterKind,
         PictureField::Bottom},
        {"field_top", {"--field=top"}, calmview::kFlickerFilterKind, PictureField::Top},
        {"last_kind_wins",
         {"-k", "interpolate", "--kind", "flicker"},
         calmview::kFlickerFilterKind,
         PictureField::Top},
    };
    for (const KindCase &c : cases) {
        std::vector<std::string> arguments = c.Arguments;
        arguments.push_back("x.jpg");
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        ASSERT_EQ(parsed.What, Action::Run) << c.Name << ": " << parsed.Error;
        EXPECT_EQ(parsed.Options.FilterKind, c.Kind) << c.Name;
        EXPECT_EQ(parsed.Options.KeptField, c.Kept) << c.Name;
    }
}

TEST(BatchOptions, EveryOtherOption) {
    // "--" ends the options, so "-b.jpg" is an input. The -o value "  NF- " loses its surrounding
    // spaces, and files are collected in order.
    const ParsedCommandLine parsed = ParseCommandLine(
        {"-r", "10", "-f", "bmp", "-q80", "-o", "  NF- ", "--show-only", "--in-place", "-j", "3",
         "--files-from", "list.txt", "--shard", "2/5", "a.jpg", "--", "-b.jpg"});
    ASSERT_EQ(parsed.What, Action::Run) << parsed.Error;
    const BatchOptions &o = parsed.Options;
    EXPECT_EQ(o.RepeatCount, 10);
    EXPECT_EQ(o.Save.FileType, calmview::kFileTypeBmp);
    EXPECT_EQ(o.Save.JpegQuality, 80);
    EXPECT_EQ(o.Save.NewDir, "NF-") << "trimmed like the preferences' target";
    EXPECT_TRUE(o.ShowOnly);
    EXPECT_TRUE(o.InPlace);
    EXPECT_EQ(o.Jobs, 3);
    EXPECT_EQ(o.FileLists, std::vector<std::string>{"list.txt"});
    EXPECT_EQ(o.ShardIndex, 2);
    EXPECT_EQ(o.ShardCount, 5);
    EXPECT_EQ(o.Files, (std::vector<std::string>{"a.jpg", "-b.jpg"}));
}

TEST(BatchOptions, UsageErrorsSayWhatIsWrong) {
    // Errors are matched by prefix (rfind at 0), so more text may follow. Rejected: quality 101,
    // threshold 256 and -1, domination 1.5 and nan, repeat 0 and 11, jobs 0. A shard must be k/n
    // with k below n and n at least 1, so 3/3, 0/0 and "1" fail.
    const std::pair<std::vector<std::string>, const char *> cases[] = {
        {{}, "no input files"},
        {{"-x", "a.jpg"}, "unknown option '-x'"},
        {{"--bogus", "a.jpg"}, "unknown option '--bogus'"},
        {{"a.jpg", "-q"}, "option '-q' needs a value"},
        {{"-q", "101", "a.jpg"}, "invalid value '101' for --quality"},
        {{"-q", "9x", "a.jpg"}, "invalid value '9x' for --quality"},
        {{"-t", "256", "a.jpg"}, "invalid value '256' for --threshold"},
        {{"-t", "-1", "a.jpg"}, "invalid value '-1' for --threshold"},
        {{"-d", "1.5", "a.jpg"}, "invalid value '1.5' for --domination"},
        {{"-d", "nan", "a.jpg"}, "invalid value 'nan' for --domination"},
        {{"-r", "0", "a.jpg"}, "invalid value '0' for --repeat"},
        {{"-r", "11", "a.jpg"}, "invalid value '11' for --repeat"},
        {{"-s", "medium", "a.jpg"}, "invalid value 'medium' for --strength"},
        {{"-y", "average", "a.jpg"}, "invalid value 'average' for --type"},
        {{"-k", "median", "a.jpg"}, "invalid value 'median' for --kind"},
        {{"--kind", "3", "a.jpg"}, "invalid value '3' for --kind"},
        {{"--field", "odd", "a.jpg"}, "invalid value 'odd' for --field"},
        {{"a.jpg", "--field"}, "option '--field' needs a value"},
        {{"-f", "png", "a.jpg"}, "invalid value 'png' for --format"},
        {{"-j", "0", "a.jpg"}, "invalid value '0' for --jobs"},
        {{"--shard", "3/3", "a.jpg"}, "invalid value '3/3' for --shard"},
        {{"--shard", "1", "a.jpg"}, "invalid value '1' for --shard"},
        {{"--shard", "0/0", "a.jpg"}, "invalid value '0/0' for --shard"},
        {{"--show-only=yes", "a.jpg"}, "option '--show-only' takes no value"},
    };
    for (const auto &[arguments, expected] : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        EXPECT_EQ(parsed.What, Action::UsageError) << expected;
        EXPECT_EQ(parsed.Error.rfind(expected, 0), 0u) << "got: " << parsed.Error;
    }
}

TEST(BatchOptions, HelpAndVersionWin) {
    // Help wins even after a file name; -h alone gives Help although no input is named.
    EXPECT_EQ(ParseCommandLine({"a.jpg", "--help"}).What, Action::Help);
    EXPECT_EQ(ParseCommandLine({"-h"}).What, Action::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}).What, Action::Version);
}

TEST(BatchFileList, ListsSkipEmptyLinesAndCarriageReturns) {
    // Trailing "\r" is stripped, and empty or "\r"-only lines are skipped. Spaces inside a name
    // are kept, and a last line without a newline still counts.
    std::istringstream list("a.jpg\r\n\nb c.bmp\n\r\nlast.jpeg");
    EXPECT_EQ(ReadFileList(list), (std::vector<std::string>{"a.jpg", "b c.bmp", "last.jpeg"}));
    // SortedInputList sorts and drops the duplicate "a".
    EXPECT_EQ(SortedInputList({"b", "a", "c", "a"}), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(BatchFileList, ShardsTogetherTakeEveryPositionOnce) {
    // Position p belongs to shard p % shards. Across all shards each position is taken exactly
    // once, and 0 files give every shard nothing.
    for (size_t count : {0u, 1u, 7u, 100u}) {
        for (int shards : {1, 3, 8}) {
            std::vector<int> taken(count, 0);
            for (int k = 0; k < shards; ++k) {
                for (size_t position : ShardPositions(count, k, shards)) {
                    EXPECT_EQ(position % size_t(shards), size_t(k));
                    ++taken[position];
                }
            }
            EXPECT_EQ(taken, std::vector<int>(count, 1))
                << count << " files, " << shards << " shards";
        }
    }
}

TEST(BatchPlan, RefusalsAreDecidedOnTheWholeList) {
    BatchOptions options;
    // An empty folder with BMP output makes each target the input's own folder and name with
    // ".bmp".
    options.Save.NewDir = "";
    options.Save.FileType = calmview::kFileTypeBmp;
    const std::vector<std::string> inputs =
        SortedInputList({"/p/a.bmp", "/p/a.jpg", "/p/b.jpeg", "/p/c.png", "/p/d.BMP"});
    const std::vector<PlannedFile> plan = PlanFiles(inputs, options);
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan[0].Input, "/p/a.bmp");
    EXPECT_NE(plan[0].Refusal.find("would overwrite the input file /p/a.bmp"), std::string::npos);
    EXPECT_NE(plan[1].Refusal.find("would overwrite the input file /p/a.bmp"), std::string::npos)
        << plan[1].Refusal;
    EXPECT_EQ(plan[2].Refusal, "");
    EXPECT_EQ(plan[2].Target, "/p/b.bmp");
    EXPECT_EQ(plan[3].Refusal, "not a .jpg, .jpeg or .bmp file");
    EXPECT_EQ(plan[4].Refusal, "") << "d.BMP becomes d.bmp, a different file";

    options.InPlace = true;
    options.ShardIndex = 0;
    options.ShardCount = 2;
    // Shard 0 of 2 takes positions 0, 2 and 4: a.bmp, b.jpeg and d.BMP. With --in-place, a.bmp may
    // now be written over itself.
    const std::vector<PlannedFile> shard = PlanFiles(inputs, options);
    ASSERT_EQ(shard.size(), 3u);
    EXPECT_EQ(shard[0].Refusal, "") << "in-place writing allowed";
    EXPECT_EQ(shard[1].Input, "/p/b.jpeg");
    EXPECT_EQ(shard[2].Input, "/p/d.BMP");

    options.ShardIndex = 1;
    const std::vector<PlannedFile> other = PlanFiles(inputs, options);
    ASSERT_EQ(other.size(), 2u);
    // Shard 1 takes a.jpg and c.png. a.jpg's target is written by a.bmp in the other shard, so the
    // refusal comes from the whole list, planned before sharding.
    EXPECT_EQ(other[0].Refusal, "/p/a.bmp is already the target of /p/a.bmp")
        << "a collision with a file of another shard";
    EXPECT_EQ(other[1].Input, "/p/c.png");
}

// A target reached through a symbolic link to an input's folder is that input.
TEST(BatchPlan, TargetsThroughALinkedFolderAreRecognisedAsInputs) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "calmview-plan-link";
    fs::remove_all(root);
    fs::create_directories(root / "real");
    // link/ is a symbolic link to real/, so link/a.bmp and real/a.bmp are the same file. The
    // pictures are never created; only paths are planned.
    fs::create_directory_symlink(root / "real", root / "link");
    BatchOptions options;
    options.Save.NewDir = "";
    options.Save.FileType = calmview::kFileTypeBmp;
    const std::string bmp = (root / "real" / "a.bmp").string();
    const std::string jpeg = (root / "link" / "a.jpg").string();
    const std::vector<PlannedFile> plan = PlanFiles(SortedInputList({bmp, jpeg}), options);
    ASSERT_EQ(plan.size(), 2u);
    // The sorted order of the two paths is not assumed; the entry for the JPEG reached through the
    // link is looked up.
    const PlannedFile &viaLink = plan[0].Input == jpeg ? plan[0] : plan[1];
    EXPECT_NE(viaLink.Refusal.find("would overwrite the input file"), std::string::npos)
        << viaLink.Refusal;
    fs::remove_all(root);
}

// Stopped before the first file (Ctrl-C at once): nothing is started, the summary says so and
// the exit code tells a script that not every file was written.
TEST(BatchRun, StoppedBeforeTheFirstFile) {
    // One temporary file serves as both output and error stream. The stop flag is already set, so
    // no file is started.
    std::FILE *errors = std::tmpfile();
    std::istringstream noInput;
    const std::atomic<bool> stop{true};
    EXPECT_EQ(RunCommandLine({"a.jpg", "b.bmp"}, {noInput, errors, errors, false}, stop),
              kExitSomeFailed);
    // After the writes the stream sits at its end, so ftell gives the length of the text; rewind
    // then lets it be read back.
    std::string text(size_t(std::ftell(errors)), '\0');
    std::rewind(errors);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), errors), text.size());
    std::fclose(errors);
    EXPECT_NE(text.find("0 written, 0 failed, 2 not started (stopped)"), std::string::npos) << text;
}

} // namespace
