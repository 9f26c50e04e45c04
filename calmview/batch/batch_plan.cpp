/*
 * Decides, for the whole sorted input list, each file's target name or the reason it is refused,
 * and only then keeps the positions of this shard. FileIdentities turns input and target paths
 * into one comparable spelling, so that an input and a target naming the same file through
 * different folder spellings or links compare equal. Checks run in list order, so the first input
 * that writes a target keeps it and later ones are refused.
 */
#include "batch_plan.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "file_list.h"
#include "filter/picture_kind.h"
#include "filter/save_target.h"

namespace calmview::batch {

namespace {

// One spelling per file: the folder absolute, with its symbolic links resolved, then the file
// name.  Folders are resolved once each, as a list of a million frames on a shared file system
// has far fewer folders than files.
class FileIdentities {
  public:
    // Only the folder is resolved, cached by its text as given, so "a/x.jpg" and "a/y.jpg" resolve
    // "a" once; the file name is appended as it stands, so a link to a file keeps its own name.
    std::string Of(const std::string &path) {
        const std::filesystem::path whole(path);
        const std::string folder = whole.parent_path().string();
        auto known = Folders.find(folder);
        if (known == Folders.end()) {
            known = Folders.emplace(folder, Resolve(folder)).first;
        }
        return known->second + "/" + whole.filename().string();
    }

  private:
    // A bare file name has an empty folder, which stands for the working directory.
    // weakly_canonical resolves the part that exists, so a target folder not yet made still gets a
    // spelling; on an error the absolute path, only lexically normalised, is used.
    static std::string Resolve(const std::string &folder) {
        std::error_code error;
        const std::filesystem::path absolute =
            std::filesystem::absolute(folder.empty() ? "." : folder, error);
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
        return (error ? absolute.lexically_normal() : resolved).string();
    }

    std::unordered_map<std::string, std::string> Folders;
};

} // namespace

std::vector<PlannedFile> PlanFiles(const std::vector<std::string> &sortedInputs,
                                   const BatchOptions &options) {
    FileIdentities identities;
    // Every input's identity is collected first, so a target equal to any input, not only its own,
    // is caught.
    std::unordered_set<std::string> inputs;
    for (const std::string &input : sortedInputs) {
        inputs.insert(identities.Of(input));
    }
    // Maps a target's identity to the index of the first input that claimed it.
    std::unordered_map<std::string, size_t> firstWriter;
    std::vector<PlannedFile> all;
    all.reserve(sortedInputs.size());
    for (size_t i = 0; i < sortedInputs.size(); ++i) {
        PlannedFile file{
            sortedInputs[i],
            TargetFileName(sortedInputs[i], options.Save.NewDir, options.Save.FileType), ""};
        const std::string target = identities.Of(file.Target);
        // A file gets at most one refusal, the first that applies; the duplicate check is reached
        // only by files that passed the first two, so a refused file never claims a target.
        if (PictureKindOf(file.Input) == PictureKind::Other) {
            file.Refusal = "not a .jpg, .jpeg or .bmp file";
        } else if (!options.InPlace && inputs.count(target) != 0) {
            file.Refusal =
                "would overwrite the input file " + file.Target + " (use --in-place to allow it)";
        } else if (const auto [writer, fresh] = firstWriter.emplace(target, i); !fresh) {
            file.Refusal =
                file.Target + " is already the target of " + sortedInputs[writer->second];
        }
        all.push_back(std::move(file));
    }
    // The shard is cut only after all refusals are decided, so every shard given the same list and
    // options refuses the same files.
    std::vector<PlannedFile> shard;
    for (size_t position : ShardPositions(all.size(), options.ShardIndex, options.ShardCount)) {
        shard.push_back(std::move(all[position]));
    }
    return shard;
}

} // namespace calmview::batch
