/*
 * Runs one input through load, filter and save on the caller's working image and turns each
 * failure into a short message. A failed load is explained afterwards by checking the file itself,
 * then the load result, then the picture kind and the codec's last result, most basic cause first.
 */
#include "picture_job.h"

#include <sys/stat.h>

#include "filter/picture_entry.h"
#include "rastrum.h"

namespace calmview::batch {

namespace {

bool IsRegularFile(const std::string &name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string DescribeLoadFailure(const std::string &input, const LoadOutcome &load,
                                const TFilter &image) {
    // The file system check comes first, so a missing path is reported as such rather than as a
    // decode error; stat succeeding on something that is not a regular file means it exists but
    // is, for example, a folder.
    if (!IsRegularFile(input)) {
        struct stat info {};
        return ::stat(input.c_str(), &info) == 0 ? "not a file" : "no such file";
    }
    if (load.Result == -3) {
        return "not enough memory for the picture";
    }
    if (load.Kind == PictureKind::Bmp) {
        return "not a BMP picture";
    }
    const int32_t code = image.LastCodecResult();
    // Only for a JPEG does the codec's last result say more; a negative code gets its text,
    // otherwise the read gave no picture.
    if (code < 0) {
        return std::string("cannot read the JPEG file: ") + CodecErrorText(code);
    }
    return "the JPEG file holds no picture";
}

} // namespace

JobResult RunPictureJob(const std::string &input, const BatchOptions &options, TFilter &image,
                        MemoryView &view) {
    JobResult result;
    const LoadOutcome load = LoadPicture(image, input);
    // A zero result with no pixels also counts as a failed load.
    if (load.Result != 0 || image.CurrentPixels == nullptr) {
        result.Message = DescribeLoadFailure(input, load, image);
        return result;
    }
    image.AttachView(&view);
    image.ShowCurrent();
    image.KeptField = options.KeptField;
    // Each pass works on the result of the one before; a RepeatCount of 0 or less saves the
    // picture unfiltered, and a failed pass returns before anything is saved.
    for (int run = 0; run < options.RepeatCount; ++run) {
        if (!image.Apply(options.FilterKind, options.Threshold, 5, options.Domination,
                         options.ShowOnly)) {
            result.Message = "not enough memory to filter the picture";
            return result;
        }
    }
    // Target and message are taken from the save whether or not it succeeded, so the display can
    // report either.
    const SaveOutcome save = SaveCurrentPicture(image, input, options.Save);
    result.Target = save.FileName;
    result.Written = save.Status == SaveStatus::Saved;
    result.Message = save.Message;
    return result;
}

} // namespace calmview::batch
