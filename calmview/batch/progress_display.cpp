/*
 * Keeps the written and failed counts under one mutex and reports each event on the output stream.
 * On a terminal a single bar line is redrawn in place; a failure clears the bar, prints its line,
 * then redraws the bar below it, so messages never mix with the bar. Elsewhere each written file
 * gets its own numbered line. Summary clears the bar and prints the totals and the elapsed time.
 */
#include "progress_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace calmview::batch {

namespace {

// Takes the column count from the terminal; a failed query or fewer than 40 columns falls back to
// 80.
int TerminalWidth(std::FILE *out) {
    winsize size{};
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col >= 40) {
        return size.ws_col;
    }
    return 80;
}

std::string Clock(double seconds) {
    const long whole = long(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

} // namespace

ProgressDisplay::ProgressDisplay(std::FILE *out, bool terminal, size_t total)
    : Out(out), Terminal(terminal), Total(total), Start(std::chrono::steady_clock::now()) {}

void ProgressDisplay::Started(const std::string &input) {
    std::lock_guard<std::mutex> hold(Lock);
    Current = input;
    // Starting a file redraws at most once per 100 ms, so many small files do not flood the
    // terminal.
    if (Terminal && std::chrono::steady_clock::now() - LastDraw > std::chrono::milliseconds(100)) {
        DrawBar();
    }
}

void ProgressDisplay::Written(const std::string &input, const std::string &target) {
    std::lock_guard<std::mutex> hold(Lock);
    ++WrittenFiles;
    if (Terminal) {
        DrawBar();
    } else {
        // The count shown is files finished so far, failed ones included: [5/20] after 4 written
        // and 1 failed.
        std::fprintf(Out, "[%zu/%zu] %s -> %s\n", WrittenFiles + FailedFiles, Total, input.c_str(),
                     target.c_str());
    }
}

void ProgressDisplay::Failed(const std::string &input, const std::string &message) {
    std::lock_guard<std::mutex> hold(Lock);
    ++FailedFiles;
    // Failure lines appear on both kinds of output; ClearBar does nothing when no bar is shown.
    ClearBar();
    std::fprintf(Out, "%s: %s\n", input.c_str(), message.c_str());
    if (Terminal) {
        DrawBar();
    }
}

void ProgressDisplay::Summary(bool stopped) {
    std::lock_guard<std::mutex> hold(Lock);
    ClearBar();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    // Refused files pass through Failed too, so left counts only files never reported.
    const size_t left = Total - WrittenFiles - FailedFiles;
    std::fprintf(Out, "calmview-batch: %zu written, %zu failed", WrittenFiles, FailedFiles);
    if (stopped && left > 0) {
        std::fprintf(Out, ", %zu not started (stopped)", left);
    }
    std::fprintf(Out, ", %.1f s\n", seconds);
    std::fflush(Out);
}

void ProgressDisplay::DrawBar() {
    const auto now = std::chrono::steady_clock::now();
    LastDraw = now;
    const size_t done = WrittenFiles + FailedFiles;
    const double seconds = std::chrono::duration<double>(now - Start).count();
    // The rate is taken over the whole run: 30 done in 12 s is 2.5/s, and 70 of 100 left then
    // gives 28 s, shown as 0:28 left. No estimate is shown until something is done.
    const double rate = seconds > 0 ? double(done) / seconds : 0.0;
    const std::string left = rate > 0 ? Clock(double(Total - done) / rate) + " left" : "";
    char figures[128];
    std::snprintf(figures, sizeof figures, " %zu/%zu %.1f/s %s ", done, Total, rate, left.c_str());

    const int width = TerminalWidth(Out);
    const int barWidth = 24;
    // 30 of 100 done fills int(7.2) = 7 of the 24 cells; an empty list shows the bar full.
    const int filled = Total > 0 ? int(double(done) / double(Total) * barWidth) : barWidth;
    std::string line;
    line.reserve(size_t(barWidth) + 160 + Current.size());
    line.append(1, '[').append(size_t(filled), '#').append(size_t(barWidth - filled), '.');
    line.append(1, ']').append(figures).append(Current);
    // The line is cut to one less than the width so it never wraps, which would break the
    // carriage-return redraw.
    if (line.size() > size_t(width - 1)) {
        line.resize(size_t(width - 1));
    }
    // \r returns to the first column and \033[K erases the old line, which may have been longer.
    std::fprintf(Out, "\r\033[K%s", line.c_str());
    std::fflush(Out);
    BarShown = true;
}

void ProgressDisplay::ClearBar() {
    if (BarShown) {
        std::fprintf(Out, "\r\033[K");
        BarShown = false;
    }
}

} // namespace calmview::batch
