// The console report every benchmark program here prints, plus the processor time of each
// benchmark kept for the ratios printed after it (processor time, because other work on the
// machine stretches the wall-clock time).  With repetitions the median run stands for the
// benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class SecondsReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if ((run.run_type == Run::RT_Iteration && run.repetitions <= 1) ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
                seconds_[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
    }

    // The processor time of the named benchmark, when it ran.
    std::optional<double> Seconds(const std::string &name) const {
        const auto found = seconds_.find(name);
        if (found == seconds_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    const std::map<std::string, double> &All() const { return seconds_; }

  private:
    std::map<std::string, double> seconds_;
};

// Runs the benchmarks named on the command line (all by default), then prints the ratios.
inline int RunAndPrintRatios(int argc, char **argv,
                             const std::function<void(const SecondsReporter &)> &printRatios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SecondsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
