// calmview-batch: removes interlace flicker from many pictures without a window.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "batch_main.h"

namespace {

std::atomic<bool> StopRequested{false};

// The first Ctrl-C lets the pictures in progress finish (no file is left half written); a
// second one ends the program at once.
void OnInterrupt(int) {
    StopRequested = true;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace

int main(int argc, char **argv) {
    calmview::batch::KeepPictureBuffersInTheHeap();
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const calmview::batch::Console console{std::cin, stdout, stderr, ::isatty(STDERR_FILENO) != 0};
    return calmview::batch::RunCommandLine(arguments, console, StopRequested);
}
