// calmview-batch as a function: the program's main and the benchmarks call it.
#pragma once

#include <atomic>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

namespace calmview::batch {

constexpr int kExitAllWritten = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

struct Console {
    std::istream &StandardInput; // for --files-from -
    std::FILE *Out;              // --help and --version
    std::FILE *Errors;           // progress, failures, summary
    bool ErrorsIsTerminal;       // draw a progress bar rather than plain lines
};

// Runs calmview-batch with the arguments after the program name and returns its exit code.
// Setting `stop` makes it finish the pictures in progress and start no more.
int RunCommandLine(const std::vector<std::string> &arguments, Console console,
                   const std::atomic<bool> &stop);

// The number of processors this process may run on (what --jobs defaults to).
int AvailableCores();

// Every picture allocates and releases buffers of a few megabytes.  Kept in the heap rather
// than mapped and unmapped each time, they are reused without the page faults that otherwise
// cost as much as the filtering.  Call once at start, before any thread is made.
void KeepPictureBuffersInTheHeap();

} // namespace calmview::batch
