// What calmview-batch will do with each input before it touches a file: the target name, or
// the reason it refuses the input.
#pragma once

#include <string>
#include <vector>

#include "batch_options.h"

namespace calmview::batch {

struct PlannedFile {
    std::string Input;
    std::string Target;
    std::string Refusal; // empty when the file is to be processed
};

// Plans the files of this shard.  Refusals are decided on the whole sorted list, so that every
// shard sees the same: an input that is neither .jpg/.jpeg nor .bmp; a target that is one of
// the inputs (unless in-place writing is allowed); a target that an earlier input of the list
// already writes.
std::vector<PlannedFile> PlanFiles(const std::vector<std::string> &sortedInputs,
                                   const BatchOptions &options);

} // namespace calmview::batch
