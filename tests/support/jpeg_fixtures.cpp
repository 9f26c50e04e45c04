/*
 * Builds the synthetic test pictures, a per-run scratch directory and the file helpers that pass
 * pictures to and from the cjpeg and djpeg reference programs. Pictures travel as binary PGM or
 * PPM: WritePnm feeds EncodeWithCjpeg, and DecodeWithDjpeg reads djpeg's output back through
 * ReadPnm. Every generated file lives under the one directory returned by TempDirectory, which is
 * created on first use and deleted when the test program exits. I/O failures are reported with
 * ADD_FAILURE or EXPECT_EQ, so the current test is marked failed but keeps running.
 */
#include "support/jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fixtures {

namespace {

// Truncates rather than rounds after clamping, so 254.7 becomes 254; callers that want rounding
// add 0.5 first.
uint8_t ClampByte(double v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Removes the temporary directory when the test program ends.
struct TempRoot {
    std::filesystem::path Path;
    TempRoot() {
        // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the string's
        // writable buffer rather than a copy.
        std::string pattern = (std::filesystem::temp_directory_path() / "rastrum-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TempRoot() {
        // The error_code overload keeps remove_all from throwing inside a destructor that runs at
        // program exit.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

} // namespace

// Every pixel draws one noise value per stored channel in row-major order, so the same seed and
// size always give the same bytes.
Picture MakeRichPicture(int width, int height, int channels, uint32_t seed) {
    Picture picture{width, height, channels, {}};
    picture.Pixels.resize(static_cast<size_t>(width) * height * channels);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Normalised 0..1 coordinates; a width or height of 1 maps to 0 instead of dividing by
            // zero.
            const double fx = width > 1 ? double(x) / (width - 1) : 0.0;
            const double fy = height > 1 ? double(y) / (height - 1) : 0.0;
            // Stripe flips every 2 columns and 3 rows, square every 11 columns and 7 rows, giving
            // hard edges at several spatial frequencies.
            const bool stripe = ((x / 2 + y / 3) % 2) == 0;
            const bool square = ((x / 11) + (y / 7)) % 2 == 0;
            const double wave = 60.0 * std::sin(x * 0.21) * std::cos(y * 0.13);
            double rgb[3] = {
                40 + 180 * fx + wave + (square ? 30 : -30),
                30 + 190 * fy - wave + (stripe ? 25 : -25),
                220 - 150 * fx * fy + (x % 16 < 3 ? 60 : 0),
            };
            uint8_t *pixel = &picture.Pixels[(static_cast<size_t>(y) * width + x) * channels];
            if (channels == 1) {
                // Grey pictures use a luma-like weighted sum of the three colour terms instead of
                // a separate pattern.
                pixel[0] = ClampByte(0.3 * rgb[0] + 0.6 * rgb[1] + 0.1 * rgb[2] + noise(random));
            } else {
                for (int c = 0; c < channels; ++c) {
                    // c % 3 repeats the RGB pattern for any channel count above 3.
                    pixel[c] = ClampByte(rgb[c % 3] + noise(random));
                }
            }
        }
    }
    return picture;
}

Picture MakePhotoLikePicture(int width, int height, int channels, uint32_t seed) {
    Picture picture{width, height, channels, {}};
    picture.Pixels.resize(static_cast<size_t>(width) * height * channels);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.5);
    const double cx = width * 0.62;
    const double cy = height * 0.4;
    // The disc radius never drops below 4 pixels, so very small pictures still contain the shape.
    const double radius = std::max(4.0, std::min(width, height) * 0.28);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = width > 1 ? double(x) / (width - 1) : 0.0;
            const double fy = height > 1 ? double(y) / (height - 1) : 0.0;
            // Sky-like shading, darker ground below a soft horizon.
            const double horizon = 1.0 / (1.0 + std::exp((fy - 0.6) * 25.0));
            double rgb[3] = {90 + 80 * fx * horizon + 40 * (1 - horizon),
                             120 + 70 * horizon - 20 * fx, 200 * horizon + 60 * (1 - horizon) * fx};
            // A soft disc and fine texture on the ground.
            const double d = std::hypot(x - cx, y - cy) / radius;
            // Close to 1 inside the disc (d < 1) and falling smoothly to 0 outside it, so the edge
            // is soft rather than a step.
            const double disc = 1.0 / (1.0 + std::exp((d - 1.0) * 12.0));
            rgb[0] += 90 * disc;
            rgb[1] += 40 * disc;
            rgb[2] -= 80 * disc;
            // Texture is added only in the lower 35% of the picture, below the horizon.
            if (fy > 0.65) {
                const double texture = 12 * std::sin(x * 0.9 + y * 0.4) * std::sin(y * 0.7);
                rgb[0] += texture;
                rgb[1] += texture;
                rgb[2] += 0.5 * texture;
            }
            uint8_t *pixel = &picture.Pixels[(static_cast<size_t>(y) * width + x) * channels];
            // One noise sample per pixel is shared by all channels, so the noise changes
            // brightness without adding colour.
            const double n = noise(random);
            if (channels == 1) {
                // The extra 0.5 turns ClampByte's truncation into rounding to the nearest value.
                pixel[0] = ClampByte(0.3 * rgb[0] + 0.6 * rgb[1] + 0.1 * rgb[2] + n + 0.5);
            } else {
                for (int c = 0; c < channels; ++c) {
                    pixel[c] = ClampByte(rgb[c % 3] + n + 0.5);
                }
            }
        }
    }
    return picture;
}

std::string TempDirectory() {
    // A function-local static is created once on the first call, and its destructor removes the
    // directory when the program ends.
    static TempRoot root;
    return root.Path.string();
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed write only records a test failure; the caller continues with whatever reached the
    // file.
    if (!out) {
        ADD_FAILURE() << "cannot write " << path;
    }
}

std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        // An unreadable file yields an empty vector, which later size checks treat as mismatched
        // or truncated data.
        return {};
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WritePnm(const std::string &path, const Picture &picture) {
    std::ostringstream header;
    // A header such as "P6\n16 8\n255\n" followed directly by the raw samples; one channel selects
    // P5 and any other count P6.
    header << (picture.Channels == 1 ? "P5" : "P6") << "\n"
           << picture.Width << " " << picture.Height << "\n255\n";
    const std::string text = header.str();
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.insert(bytes.end(), picture.Pixels.begin(), picture.Pixels.end());
    WriteFile(path, bytes);
}

Picture ReadPnm(const std::string &path) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    Picture picture;
    size_t pos = 0;
    // Skips leading whitespace, then collects bytes up to the next whitespace; returns an empty
    // string at the end of the data.
    auto nextToken = [&]() {
        while (pos < bytes.size() && std::isspace(bytes[pos])) {
            ++pos;
        }
        std::string token;
        while (pos < bytes.size() && !std::isspace(bytes[pos])) {
            token += static_cast<char>(bytes[pos++]);
        }
        return token;
    };
    const std::string magic = nextToken();
    if (magic != "P5" && magic != "P6") {
        ADD_FAILURE() << path << " is not a binary PNM file";
        return picture;
    }
    picture.Channels = magic == "P5" ? 1 : 3;
    picture.Width = std::stoi(nextToken());
    picture.Height = std::stoi(nextToken());
    nextToken(); // maximum value, always 255 here
    // The samples start exactly one byte after the maximum value, so only that one whitespace byte
    // is skipped here.
    ++pos;       // the single white-space byte before the samples
    const size_t size = static_cast<size_t>(picture.Width) * picture.Height * picture.Channels;
    // The file must hold at least Width*Height*Channels sample bytes after the header; extra
    // trailing bytes are ignored.
    if (bytes.size() < pos + size) {
        ADD_FAILURE() << path << " is truncated";
        return picture;
    }
    picture.Pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                          bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
    return picture;
}

std::string EncodeWithCjpeg(const Picture &picture, const std::string &arguments,
                            const std::string &name) {
    // The PNM extension is added only to the source; the JPEG path is the name exactly as given.
    const std::string source =
        TempDirectory() + "/" + name + (picture.Channels == 1 ? ".pgm" : ".ppm");
    const std::string target = TempDirectory() + "/" + name;
    WritePnm(source, picture);
    const std::string command = std::string(CJPEG_PROGRAM) + " " + arguments + " -outfile '" +
                                target + "' '" + source + "'";
    // std::system returns 0 when the command exits with status 0; the command text is printed on
    // failure.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return target;
}

Picture DecodeWithDjpeg(const std::string &jpegPath, const std::string &arguments) {
    // djpeg writes its PNM next to the JPEG under a fixed suffix, which is then read back.
    const std::string target = jpegPath + ".djpeg.pnm";
    const std::string command = std::string(DJPEG_PROGRAM) + " " + arguments + " -pnm -outfile '" +
                                target + "' '" + jpegPath + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadPnm(target);
}

bool ReferenceToolsAvailable() {
    // CJPEG_PROGRAM and DJPEG_PROGRAM are tested as file paths, not looked up on the search path.
    return std::filesystem::exists(CJPEG_PROGRAM) && std::filesystem::exists(DJPEG_PROGRAM);
}

} // namespace fixtures
