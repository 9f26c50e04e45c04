/*
 * Loads the working image with a loader chosen from the file name's kind, and saves it as JPEG or
 * BMP under a target name and folder. Each step's result becomes a status and message for the
 * caller. The save creates the folder first, then checks for a picture, then writes.
 */
#include "picture_entry.h"

#include "rastrum.h"
#include "save_target.h"

namespace calmview {

LoadOutcome LoadPicture(TFilter &image, const std::string &name) {
    LoadOutcome outcome;
    outcome.Kind = PictureKindOf(name);
    // For a kind other than Jpeg or Bmp, no loader runs and Result keeps its default.
    if (outcome.Kind == PictureKind::Jpeg) {
        outcome.Result = image.LoadJpeg(name);
    } else if (outcome.Kind == PictureKind::Bmp) {
        outcome.Result = image.LoadBmp(name);
    }
    return outcome;
}

SaveOutcome SaveCurrentPicture(TFilter &image, const std::string &source,
                               const SaveSettings &settings) {
    SaveOutcome outcome;
    // Quality is set before any early return, so it stays set even when the save stops.
    image.JpegQuality = settings.JpegQuality;
    outcome.FileName = TargetFileName(source, settings.NewDir, settings.FileType);
    const std::string folder = TargetFolder(source, settings.NewDir);
    // An empty folder needs no creating. Because the folder is made before the picture check, a
    // save with no picture can still leave the folder behind.
    if (!folder.empty() && !CreateTargetFolder(folder)) {
        outcome.Status = SaveStatus::FolderNotCreated;
        outcome.Message = CannotCreateFolderMessage(folder);
        return outcome;
    }
    if (image.CurrentPixels == nullptr) {
        outcome.Status = SaveStatus::NoPicture;
        outcome.Message = "no picture to save";
        return outcome;
    }
    if (settings.FileType == kFileTypeJpeg) {
        outcome.Code = image.SaveJpeg(outcome.FileName);
        if (outcome.Code != 0) {
            // Only the JPEG message carries the codec's error text.
            outcome.Message =
                "cannot write " + outcome.FileName + ": " + CodecErrorText(outcome.Code);
        }
    } else if (settings.FileType == kFileTypeBmp) {
        outcome.Code = image.SaveBmp(outcome.FileName);
        if (outcome.Code != 0) {
            outcome.Message = "cannot write " + outcome.FileName;
        }
    } else {
        outcome.Status = SaveStatus::UnknownFileType;
        outcome.Message = "unknown file type " + std::to_string(settings.FileType);
        return outcome;
    }
    // Status changes only on a failed write, so a successful save keeps the default Status.
    if (outcome.Code != 0) {
        outcome.Status = SaveStatus::WriteFailed;
    }
    return outcome;
}

} // namespace calmview
