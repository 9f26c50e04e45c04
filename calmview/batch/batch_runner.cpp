/*
 * Spreads the planned files over a pool of threads that take the next index from a shared counter,
 * so files start in list order and each is taken once. Each worker keeps its own image and view
 * from file to file; refused files are reported as failures without being loaded.
 */
#include "batch_runner.h"

#include <algorithm>
#include <thread>

#include "picture_job.h"

namespace calmview::batch {

bool RunFiles(const std::vector<PlannedFile> &files, const BatchOptions &options, int jobs,
              ProgressDisplay &display, const std::atomic<bool> &stop) {
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    auto worker = [&] {
        TFilter image;
        MemoryView view;
        // next++ is atomic, so no two workers get the same index; stop is checked only before a
        // file, so files in progress finish.
        for (size_t i = next++; i < files.size() && !stop; i = next++) {
            const PlannedFile &file = files[i];
            if (!file.Refusal.empty()) {
                display.Failed(file.Input, file.Refusal);
                ++done;
                continue;
            }
            display.Started(file.Input);
            const JobResult result = RunPictureJob(file.Input, options, image, view);
            if (result.Written) {
                display.Written(file.Input, result.Target);
            } else {
                display.Failed(file.Input, result.Message);
            }
            ++done;
        }
    };
    // A jobs value below 1 counts as 1, and there are never more threads than files: 3 files with
    // jobs 8 give 3 threads.
    const size_t threads = std::min(files.size(), size_t(std::max(jobs, 1)));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker(); // the main thread is one of the jobs
    for (std::thread &thread : pool) {
        thread.join();
    }
    // done counts refused and failed files too, so it falls short of the list only when stop ended
    // the loops early.
    return done.load() < files.size();
}

} // namespace calmview::batch
