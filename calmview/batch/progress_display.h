// What calmview-batch tells the person running it, on standard error: a progress bar redrawn in
// place when that is a terminal, one plain line per written file otherwise (logs of cluster
// jobs), a line "NAME: what went wrong" for every failure, and a summary at the end.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace calmview::batch {

class ProgressDisplay {
  public:
    ProgressDisplay(std::FILE *out, bool terminal, size_t total);

    // Safe to call from several threads.
    void Started(const std::string &input);
    void Written(const std::string &input, const std::string &target);
    void Failed(const std::string &input, const std::string &message);

    // "calmview-batch: W written, F failed, S.s s" (and how many were left when stopped).
    void Summary(bool stopped);

    size_t WrittenCount() const { return WrittenFiles; }
    size_t FailedCount() const { return FailedFiles; }

  private:
    void DrawBar();
    void ClearBar();

    std::FILE *Out;
    bool Terminal;
    size_t Total;
    size_t WrittenFiles = 0;
    size_t FailedFiles = 0;
    std::string Current;
    std::chrono::steady_clock::time_point Start;
    std::chrono::steady_clock::time_point LastDraw;
    bool BarShown = false;
    std::mutex Lock;
};

} // namespace calmview::batch
