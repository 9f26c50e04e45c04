// The command line of calmview-batch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filter/picture_entry.h"
#include "filter/t_filter.h"

namespace calmview::batch {

struct BatchOptions {
    int32_t FilterKind = kFlickerFilterKind;    // --kind flicker; interpolate is kind 3
    PictureField KeptField = PictureField::Top; // --field: the field interpolation keeps
    uint16_t Threshold = 10;                    // --strength normal
    double Domination = 0.5;                    // --type normal
    int RepeatCount = 3;
    bool ShowOnly = false;
    SaveSettings Save; // JPEG at quality 96 into "NoFlick/"
    bool InPlace = false;
    int Jobs = 0; // 0: one per core
    std::vector<std::string> Files;
    std::vector<std::string> FileLists; // --files-from, "-" for standard input
    int ShardIndex = 0;
    int ShardCount = 1;
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, UsageError } What = Action::Run;
    BatchOptions Options;
    std::string Error; // for UsageError: what is wrong, one line
};

// Parses the arguments after the program name.  Options and file names may be mixed; "--"
// ends the options.  Values attach as "-q80", "-q 80", "--quality=80" or "--quality 80".
ParsedCommandLine ParseCommandLine(const std::vector<std::string> &arguments);

// The --help text: fits an 80 x 24 terminal.
std::string HelpText(int defaultJobs);

} // namespace calmview::batch
