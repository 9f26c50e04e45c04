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

// One spelling per file: absolute, with symbolic links of the existing part resolved.
std::string Identity(const std::string &path) {
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? std::filesystem::absolute(path, error).lexically_normal().string()
                 : resolved.string();
}

} // namespace

std::vector<PlannedFile> PlanFiles(const std::vector<std::string> &sortedInputs,
                                   const BatchOptions &options) {
    std::unordered_set<std::string> inputs;
    for (const std::string &input : sortedInputs) {
        inputs.insert(Identity(input));
    }
    std::unordered_map<std::string, size_t> firstWriter;
    std::vector<PlannedFile> all;
    all.reserve(sortedInputs.size());
    for (size_t i = 0; i < sortedInputs.size(); ++i) {
        PlannedFile file{
            sortedInputs[i],
            TargetFileName(sortedInputs[i], options.Save.NewDir, options.Save.FileType), ""};
        const std::string target = Identity(file.Target);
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
    std::vector<PlannedFile> shard;
    for (size_t position : ShardPositions(all.size(), options.ShardIndex, options.ShardCount)) {
        shard.push_back(std::move(all[position]));
    }
    return shard;
}

} // namespace calmview::batch
