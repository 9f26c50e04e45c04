// Runs the planned files on several threads.  Each thread has its own working image and view;
// Rastrum keeps no state between calls, so decodes and encodes run side by side.
#pragma once

#include <atomic>
#include <vector>

#include "batch_options.h"
#include "batch_plan.h"
#include "progress_display.h"

namespace calmview::batch {

// Takes files in list order until all are done or `stop` becomes true (files in progress are
// finished).  Returns true when it was stopped before the end.
bool RunFiles(const std::vector<PlannedFile> &files, const BatchOptions &options, int jobs,
              ProgressDisplay &display, const std::atomic<bool> &stop);

} // namespace calmview::batch
