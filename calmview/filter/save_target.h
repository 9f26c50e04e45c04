// Where a picture is saved: next to its source file, in a subfolder and/or under a file-name
// prefix given by the target text (the preferences' "NoFlick/", "NF-", "NoFlick/NF", ...).
#pragma once

#include <cstdint>
#include <string>

namespace calmview {

constexpr int32_t kFileTypeJpeg = 0;
constexpr int32_t kFileTypeBmp = 1;

// The target text is inserted right after the last "/" of the source path (at its start when
// it has none), then the extension of the file-name part (from its last "." on, appended when
// there is none) becomes ".jpg" (kFileTypeJpeg) or ".bmp" (kFileTypeBmp).  An empty target
// keeps the source's folder and name.  "/p/a.jpeg" with "NoFlick/" gives "/p/NoFlick/a.jpg",
// with "NF-" "/p/NF-a.jpg", with "NoFlick/NF" "/p/NoFlick/NFa.jpg", with "" "/p/a.jpg".
std::string TargetFileName(const std::string &source, const std::string &target, int32_t fileType);

// The folder that must exist before saving: the name with the target inserted, up to and
// including its last "/".  Empty when the target is empty or the name has no "/" at all.
std::string TargetFolder(const std::string &source, const std::string &target);

// Creates the folder and every missing folder above it; an existing folder is fine.
bool CreateTargetFolder(const std::string &folder);

// "Cannot create " + folder + " directory."
std::string CannotCreateFolderMessage(const std::string &folder);

} // namespace calmview
