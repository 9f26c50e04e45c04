// One input of calmview-batch, done as the window's "Do For All Images" does one entry: load
// it, show it, filter it RepeatCount times, save it once.
#pragma once

#include <string>

#include "batch_options.h"
#include "filter/memory_view.h"
#include "filter/t_filter.h"

namespace calmview::batch {

struct JobResult {
    bool Written = false;
    std::string Target;  // the file written
    std::string Message; // what went wrong, when not written
};

// `image` and `view` belong to the calling thread and are reused from file to file, as the
// window reuses its one working image and view.
JobResult RunPictureJob(const std::string &input, const BatchOptions &options, TFilter &image,
                        MemoryView &view);

} // namespace calmview::batch
