/*
 * Builds save paths from a source path and a target text. The helper splices the target in right
 * after the source's last slash. TargetFileName then replaces the extension of the file-name part,
 * and TargetFolder takes the spliced path's folder, which CreateTargetFolder makes before a save.
 */
#include "save_target.h"

#include <filesystem>
#include <system_error>

namespace calmview {

namespace {

// "/p/a.jpeg" with "NF-": the slash is at 2, so the split is at 3, giving "/p/" + "NF-" +
// "a.jpeg".
std::string InsertTarget(const std::string &source, const std::string &target) {
    const size_t slash = source.find_last_of('/');
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    return source.substr(0, at) + target + source.substr(at);
}

} // namespace

std::string TargetFileName(const std::string &source, const std::string &target, int32_t fileType) {
    const std::string name = target.empty() ? source : InsertTarget(source, target);
    const size_t slash = name.find_last_of('/');
    const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find_last_of('.');
    const std::string stem =
        dot == std::string::npos || dot < fileStart ? name : name.substr(0, dot);
    return stem + (fileType == kFileTypeBmp ? ".bmp" : ".jpg");
}

std::string TargetFolder(const std::string &source, const std::string &target) {
    if (target.empty()) {
        return "";
    }
    const std::string name = InsertTarget(source, target);
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

bool CreateTargetFolder(const std::string &folder) {
    std::error_code error;
    // Errors go into `error` rather than throwing; only the is_directory check decides the result,
    // so a folder that already exists returns true.
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

std::string CannotCreateFolderMessage(const std::string &folder) {
    return "Cannot create " + folder + " directory.";
}

} // namespace calmview
