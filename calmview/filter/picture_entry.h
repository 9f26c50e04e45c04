// What the window does with one entry of its image list, without the window: load it by its
// extension, and save the current picture under the target name.  The window's Save and "Do
// For All Images" and calmview-batch go through these, so they write the same files.
#pragma once

#include <cstdint>
#include <string>

#include "picture_kind.h"
#include "save_target.h"
#include "t_filter.h"

namespace calmview {

struct LoadOutcome {
    PictureKind Kind = PictureKind::Other;
    int Result = 0; // the loader's result; 0 when nothing was loaded because of the extension
};

// LoadJpeg or LoadBmp by the file's extension; any other extension loads nothing and leaves
// the working image as it was.
LoadOutcome LoadPicture(TFilter &image, const std::string &name);

struct SaveSettings {
    int32_t JpegQuality = 96;         // 1..100
    int32_t FileType = kFileTypeJpeg; // kFileTypeJpeg or kFileTypeBmp
    std::string NewDir = "NoFlick/";  // the target text
};

enum class SaveStatus {
    Saved,
    FolderNotCreated, // Message is the folder-creation message
    NoPicture,        // the working image holds no picture: nothing saved
    UnknownFileType,  // neither JPEG nor BMP: nothing saved
    WriteFailed,      // Code is Rastrum's code (JPEG) or 1 (BMP)
};

struct SaveOutcome {
    SaveStatus Status = SaveStatus::Saved;
    std::string FileName; // the target name
    int Code = 0;
    std::string Message; // empty when saved
};

// Save: copies the quality into the working image, builds the target name, creates its folder,
// then writes CurrentPixels as JPEG or the view's bitmap as BMP.
SaveOutcome SaveCurrentPicture(TFilter &image, const std::string &source,
                               const SaveSettings &settings);

} // namespace calmview
