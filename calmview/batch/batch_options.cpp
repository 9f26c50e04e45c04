/*
 * Turns the batch program's arguments into a ParsedCommandLine. A one-use Parser walks the
 * arguments once: it identifies each option by its long or short form, takes its value either
 * inline or from the next argument, and writes it into BatchOptions. Only the first error is
 * recorded, and the walk stops there. Help and version return as soon as they are seen. The named
 * strength and type choices are resolved after the walk, so an explicit threshold or domination
 * overrides them whatever the order. HelpText builds the usage text around the default job count.
 */
#include "batch_options.h"

#include <charconv>
#include <optional>

namespace calmview::batch {

namespace {

struct NamedValue {
    const char *Name;
    double Value;
};

// The preferences' "Filter Strength:" and "Filter Type" choices.
constexpr NamedValue kStrengths[] = {
    {"min", 0}, {"weak", 5}, {"normal", 10}, {"strong", 15}, {"max", 20}};
// Domination values, from 1.0 down to 0.0; "normal" here is 0.5, separate from "normal" in the
// strengths.
constexpr NamedValue kTypes[] = {{"double-lines", 1.0},
                                 {"line-dominated", 0.75},
                                 {"normal", 0.5},
                                 {"background-dominated", 0.25},
                                 {"remove-lines", 0.0}};

// The match is exact and case-sensitive, so "Normal" finds nothing.
template <size_t N>
std::optional<double> Lookup(const NamedValue (&table)[N], const std::string &name) {
    for (const NamedValue &entry : table) {
        if (name == entry.Name) {
            return entry.Value;
        }
    }
    return std::nullopt;
}

// The whole text must parse and fall in low..high inclusive: "12x" fails on the leftover text,
// "300" fails for 0..255, and "+5" and " 5" fail because from_chars accepts neither.
std::optional<long> WholeNumber(const std::string &text, long low, long high) {
    long value = 0;
    const char *end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || rest != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> Decimal(const std::string &text, double low, double high) {
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    // The negated range test also rejects "nan", since both comparisons are false for NaN. "0.75"
    // passes; "1.5" and "inf" fail.
    if (text.empty() || error != std::errc() || rest != end || !(value >= low && value <= high)) {
        return std::nullopt;
    }
    return value;
}

// Leading and trailing blanks and control characters go, as in the preferences' target box.
std::string Trimmed(const std::string &text) {
    size_t first = 0;
    size_t last = text.size();
    // Bytes up to 0x20 are trimmed. The unsigned cast keeps bytes of 0x80 and above, such as UTF-8
    // letters; "  NF- \t" becomes "NF-", and an all-blank value becomes empty.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') {
        --last;
    }
    return text.substr(first, last - first);
}

struct KnownOption {
    char Short; // 0: long form only
    const char *Long;
    bool TakesValue;
};

constexpr KnownOption kOptions[] = {
    {'k', "kind", true},      {0, "field", true},      {'s', "strength", true},
    {'t', "threshold", true}, {'y', "type", true},     {'d', "domination", true},
    {'r', "repeat", true},    {'f', "format", true},   {'q', "quality", true},
    {'o', "target", true},    {'j', "jobs", true},     {0, "show-only", false},
    {0, "in-place", false},   {0, "files-from", true}, {0, "shard", true},
    {'h', "help", false},     {0, "version", false},
};

// Holds its state in members, so each parse needs a fresh Parser.
class Parser {
  public:
    explicit Parser(const std::vector<std::string> &arguments) : Arguments(arguments) {}

    ParsedCommandLine Parse() {
        std::optional<double> strength;
        std::optional<double> type;
        // The walk stops as soon as an error is recorded. Position is advanced inside the loop as
        // well, when a value is taken from the next argument.
        for (Position = 0; Position < Arguments.size() && Result.Error.empty(); ++Position) {
            const std::string &argument = Arguments[Position];
            // Everything after "--" is a file name, even names starting with '-'.
            if (argument == "--") {
                Result.Options.Files.insert(Result.Options.Files.end(),
                                            Arguments.begin() + long(Position) + 1,
                                            Arguments.end());
                break;
            }
            // A lone "-" is a file name here, not standard input.
            if (argument.size() < 2 || argument[0] != '-') {
                Result.Options.Files.push_back(argument);
                continue;
            }
            const KnownOption *option = nullptr;
            std::optional<std::string> value;
            if (!Identify(argument, option, value)) {
                break;
            }
            if (option->TakesValue && !value) {
                // The next argument is taken even if it starts with '-', so "-o -x" sets the
                // target to "-x".
                if (Position + 1 >= Arguments.size()) {
                    Fail("option '" + argument + "' needs a value");
                    break;
                }
                value = Arguments[++Position];
            } else if (!option->TakesValue && value) {
                // Only long forms reach this point; "--help=1" is rejected here, while a short
                // flag with extra letters fails earlier in Identify.
                Fail("option '--" + std::string(option->Long) + "' takes no value");
                break;
            }
            Apply(*option, value.value_or(""), strength, type);
            // Help and version return at once, so "--help --bogus" prints help. "--bogus --help"
            // is an error, because the walk has already stopped.
            if (Result.What != ParsedCommandLine::Action::Run) {
                return Result;
            }
        }
        if (!Result.Error.empty()) {
            Result.What = ParsedCommandLine::Action::UsageError;
            return Result;
        }
        // An explicit threshold or domination wins over the named choice, in any order.
        if (!ThresholdGiven && strength) {
            Result.Options.Threshold = uint16_t(*strength);
        }
        if (!DominationGiven && type) {
            Result.Options.Domination = *type;
        }
        // Only checks that some input was named; a file list may still turn out empty.
        if (Result.Options.Files.empty() && Result.Options.FileLists.empty()) {
            Result.What = ParsedCommandLine::Action::UsageError;
            Result.Error = "no input files";
        }
        return Result;
    }

  private:
    bool Identify(const std::string &argument, const KnownOption *&option,
                  std::optional<std::string> &value) {
        // The long form splits at the first '='. "--kind=interpolate" gives the name "kind" and
        // the value "interpolate"; "--=x" gives an empty name, which matches nothing.
        if (argument[1] == '-') {
            const size_t equals = argument.find('=');
            const std::string name =
                argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            }
            for (const KnownOption &candidate : kOptions) {
                if (name == candidate.Long) {
                    option = &candidate;
                    return true;
                }
            }
        } else {
            for (const KnownOption &candidate : kOptions) {
                // Only the second character is matched. "-kinterpolate" carries its value inline,
                // "-hx" is unknown, and combined flags such as "-hj" are not split.
                if (candidate.Short != 0 && argument[1] == candidate.Short) {
                    option = &candidate;
                    if (argument.size() > 2) {
                        if (!candidate.TakesValue) {
                            break;
                        }
                        value = argument.substr(2);
                    }
                    return true;
                }
            }
        }
        Fail("unknown option '" + argument + "'");
        return false;
    }

    // Dispatches on the long name. On a bad value, Check records the error and a fallback is still
    // stored, but the walk then stops. Strength and type go out through the parameters, to be
    // resolved after the walk.
    void Apply(const KnownOption &option, const std::string &value, std::optional<double> &strength,
               std::optional<double> &type) {
        BatchOptions &options = Result.Options;
        const std::string name = option.Long;
        if (name == "kind") {
            const bool interpolate = value == "interpolate";
            Check(interpolate || value == "flicker", name, value, "flicker or interpolate");
            options.FilterKind = interpolate ? kInterpolationFilterKind : kFlickerFilterKind;
        } else if (name == "field") {
            const bool bottom = value == "bottom";
            Check(bottom || value == "top", name, value, "top or bottom");
            options.KeptField = bottom ? PictureField::Bottom : PictureField::Top;
        } else if (name == "strength") {
            strength = Lookup(kStrengths, value);
            Check(strength.has_value(), name, value, "min, weak, normal, strong or max");
        } else if (name == "threshold") {
            const auto number = WholeNumber(value, 0, 255);
            // ThresholdGiven is set only by a valid value, so a rejected threshold never overrides
            // a strength.
            ThresholdGiven = Check(number.has_value(), name, value, "a whole number 0..255");
            options.Threshold = uint16_t(number.value_or(0));
        } else if (name == "type") {
            type = Lookup(kTypes, value);
            Check(type.has_value(), name, value,
                  "double-lines, line-dominated, normal, background-dominated or remove-lines");
        } else if (name == "domination") {
            const auto number = Decimal(value, 0.0, 1.0);
            DominationGiven = Check(number.has_value(), name, value, "a number 0..1");
            options.Domination = number.value_or(0.0);
        } else if (name == "repeat") {
            const auto number = WholeNumber(value, 1, 10);
            Check(number.has_value(), name, value, "a whole number 1..10");
            options.RepeatCount = int(number.value_or(1));
        } else if (name == "format") {
            const bool bmp = value == "bmp";
            Check(bmp || value == "jpeg" || value == "jpg", name, value, "jpeg or bmp");
            // "jpg" is accepted as a spelling of jpeg.
            options.Save.FileType = bmp ? kFileTypeBmp : kFileTypeJpeg;
        } else if (name == "quality") {
            const auto number = WholeNumber(value, 1, 100);
            Check(number.has_value(), name, value, "a whole number 1..100");
            options.Save.JpegQuality = int32_t(number.value_or(1));
        } else if (name == "target") {
            options.Save.NewDir = Trimmed(value);
        } else if (name == "jobs") {
            const auto number = WholeNumber(value, 1, 1024);
            Check(number.has_value(), name, value, "a whole number 1..1024");
            options.Jobs = int(number.value_or(1));
        } else if (name == "show-only") {
            options.ShowOnly = true;
        } else if (name == "in-place") {
            options.InPlace = true;
        } else if (name == "files-from") {
            // Can repeat; each list is read later, in this order.
            options.FileLists.push_back(value);
        } else if (name == "shard") {
            ParseShard(value);
        } else if (name == "help") {
            Result.What = ParsedCommandLine::Action::Help;
        } else if (name == "version") {
            Result.What = ParsedCommandLine::Action::Version;
        }
    }

    void ParseShard(const std::string &value) {
        const size_t slash = value.find('/');
        // "3/8" gives index 3 of 8. With no slash, the substring is the whole text and count stays
        // -1, so the check fails. "8/8" fails because K must be below N, and "a/3" fails with
        // index -1.
        const long index = WholeNumber(value.substr(0, slash), 0, 1000000).value_or(-1);
        const long count = slash == std::string::npos
                               ? -1
                               : WholeNumber(value.substr(slash + 1), 1, 1000000).value_or(-1);
        // The shard fields change only when both numbers are valid.
        if (Check(index >= 0 && index < count, "shard", value, "K/N with 0 <= K < N")) {
            Result.Options.ShardIndex = int(index);
            Result.Options.ShardCount = int(count);
        }
    }

    // Returns `valid`, so callers can record whether a valid value was given.
    bool Check(bool valid, const std::string &option, const std::string &value,
               const std::string &expected) {
        if (!valid) {
            Fail("invalid value '" + value + "' for --" + option + ": expected " + expected);
        }
        return valid;
    }

    void Fail(const std::string &message) {
        // Later messages are dropped; the first problem is the one reported.
        if (Result.Error.empty()) {
            Result.Error = message;
        }
    }

    const std::vector<std::string> &Arguments;
    size_t Position = 0;
    ParsedCommandLine Result;
    bool ThresholdGiven = false;
    bool DominationGiven = false;
};

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string> &arguments) {
    return Parser(arguments).Parse();
}

// Only the default job count is filled in; every other default in the text is fixed wording.
std::string HelpText(int defaultJobs) {
    return "Usage: calmview-batch [OPTION]... FILE...\n"
           "Removes interlace flicker from JPEG and BMP pictures; each result is saved\n"
           "next to its source, in a subfolder and/or under a name prefix.\n"
           "\n"
           "  -k, --kind KIND       flicker: pull combing rows together (default);\n"
           "                        interpolate: rebuild combing pixels from one field\n"
           "      --field FIELD     kept by interpolate: top (even rows, default) or bottom\n"
           "  -s, --strength LEVEL  min, weak, normal, strong, max: threshold 0/5/10/15/20\n"
           "  -t, --threshold N     allowed difference per channel, 0..255 (default 10)\n"
           "  -y, --type TYPE       double-lines, line-dominated, normal,\n"
           "                        background-dominated, remove-lines: 1/0.75/0.5/0.25/0\n"
           "  -d, --domination X    weight of the flickering row, 0..1 (default 0.5)\n"
           "  -r, --repeat N        filter runs per picture, 1..10 (default 3)\n"
           "      --show-only       paint flicker areas black instead of removing them\n"
           "  -f, --format FORMAT   jpeg or bmp (default jpeg)\n"
           "  -q, --quality N       JPEG quality, 1..100 (default 96)\n"
           "  -o, --target TEXT     subfolder and/or prefix: \"NoFlick/\" (default), \"NF-\"\n"
           "      --in-place        allow a result to replace one of the input files\n"
           "  -j, --jobs N          pictures at a time (default: cores, here " +
           std::to_string(defaultJobs) +
           ")\n"
           "      --files-from LIST more file names, one a line, from LIST (- for stdin)\n"
           "      --shard K/N       only files K, K+N, K+2N... of the sorted list, 0<=K<N\n"
           "  -h, --help            show this help;  --version  show the version\n"
           "\n"
           "Exit status: 0 all written, 1 some failed, 2 usage error.\n";
}

} // namespace calmview::batch
