/*
 * Classifies an image-list file name as JPEG, BMP or other by the extension of its file-name part,
 * ignoring letter case.
 */
#include "picture_kind.h"

#include <algorithm>
#include <cctype>

namespace calmview {

PictureKind PictureKindOf(const std::string &name) {
    const size_t slash = name.find_last_of('/');
    const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "shots.v2/frame" counts as Other.
    if (dot == std::string::npos || dot < fileStart) {
        return PictureKind::Other;
    }
    // The extension keeps its dot: "a.JPG" gives ".JPG", then ".jpg".
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".jpg" || extension == ".jpeg") {
        return PictureKind::Jpeg;
    }
    return extension == ".bmp" ? PictureKind::Bmp : PictureKind::Other;
}

} // namespace calmview
