/*
 * Runs the batch program from already-split arguments. It parses them, answers help, version and
 * usage errors at once, then gathers input names from the command line and every file list. It
 * plans the files, processes them with the chosen number of jobs while a ProgressDisplay reports
 * progress, and turns the outcome into an exit code. The stop flag is only passed through to
 * RunFiles.
 */
#include "batch_main.h"

#include <malloc.h>
#include <sched.h>

#include <fstream>

#include "batch_options.h"
#include "batch_plan.h"
#include "batch_runner.h"
#include "file_list.h"
#include "progress_display.h"

namespace calmview::batch {

namespace {

constexpr const char *kProgram = "calmview-batch";
constexpr const char *kVersion = "0.8.1.1";

// Prints to the error stream and always returns exit code 2.
int UsageError(const Console &console, const std::string &message) {
    std::fprintf(console.Errors, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 message.c_str(), kProgram);
    return kExitUsage;
}

} // namespace

int AvailableCores() {
    // The affinity mask, not the machine's count: a cluster job is often given fewer cores.
    cpu_set_t set;
    CPU_ZERO(&set);
    // pid 0 asks about the calling thread. A failed call or an empty mask falls back to 1, so the
    // result is never zero.
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return CPU_COUNT(&set);
    }
    return 1;
}

void KeepPictureBuffersInTheHeap() {
    // 256 << 20 is 256 MiB: blocks below that come from the heap, not from fresh mappings. Freed
    // memory at the top of the heap is kept until 512 MiB is free.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

int RunCommandLine(const std::vector<std::string> &arguments, Console console,
                   const std::atomic<bool> &stop) {
    // Help and version return 0 without reading any file list.
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    switch (parsed.What) {
    case ParsedCommandLine::Action::Help:
        std::fputs(HelpText(AvailableCores()).c_str(), console.Out);
        return kExitAllWritten;
    case ParsedCommandLine::Action::Version:
        std::fprintf(console.Out, "%s %s\n", kProgram, kVersion);
        return kExitAllWritten;
    case ParsedCommandLine::Action::UsageError:
        return UsageError(console, parsed.Error);
    case ParsedCommandLine::Action::Run:
        break;
    }
    BatchOptions options = parsed.Options;
    std::vector<std::string> names = options.Files;
    for (const std::string &list : options.FileLists) {
        std::vector<std::string> listed;
        // The name "-" reads names from the console's standard input.
        if (list == "-") {
            listed = ReadFileList(console.StandardInput);
        } else {
            std::ifstream file(list);
            // An unreadable list ends the run with exit code 2 before any picture is processed.
            if (!file) {
                return UsageError(console, "cannot read the file list '" + list + "'");
            }
            listed = ReadFileList(file);
        }
        // Listed names follow the command-line names, in the order the lists were given.
        names.insert(names.end(), listed.begin(), listed.end());
    }
    const std::vector<PlannedFile> files = PlanFiles(SortedInputList(std::move(names)), options);
    // Jobs 0, the unset value, means one job per available core.
    const int jobs = options.Jobs > 0 ? options.Jobs : AvailableCores();

    ProgressDisplay display(console.Errors, console.ErrorsIsTerminal, files.size());
    const bool stopped = RunFiles(files, options, jobs, display, stop);
    display.Summary(stopped);
    // Exit code 1 if any picture failed, or if the run was stopped even with no failures.
    return display.FailedCount() == 0 && !stopped ? kExitAllWritten : kExitSomeFailed;
}

} // namespace calmview::batch
