// Picture quality of the ways to take a comb out of an interlaced frame, against the truth the
// frame was made from: the flicker filter (kind 10, threshold 10, domination 0.5, three runs),
// plain field interpolation (every odd row the rounded average of its neighbours) and the
// comb-adaptive interpolation (kind 3, threshold 10).  Frames come from several drawn
// photographs, each clean, with moved objects and with a camera pan.  Prints PSNR in dB, and
// how many bytes per million a second kind 3 run on its own result changes:
//   deinterlace_quality [WIDTH HEIGHT]     (default 720 x 576)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "filter/memory_view.h"
#include "filter/t_filter.h"
#include "interlaced_frames.h"
#include "photographs.h"

namespace {

using test_frames::Motion;
using test_frames::Picture;

// Identical pictures are reported as 99 dB, so that averages stay finite.
double Psnr(const Picture &result, const Picture &truth) {
    double squares = 0;
    for (size_t i = 0; i < truth.Bgr.size(); ++i) {
        const double d = double(result.Bgr[i]) - double(truth.Bgr[i]);
        squares += d * d;
    }
    if (squares == 0) {
        return 99.0;
    }
    return std::min(99.0, 10 * std::log10(255.0 * 255.0 * double(truth.Bgr.size()) / squares));
}

Picture RunFilter(const Picture &frame, int kind, int runs) {
    calmview::MemoryView view;
    view.SizeBitmap(frame.Width, frame.Height, 24);
    const calmview::BitmapMemory bitmap = view.Bitmap();
    const size_t rowLength = size_t(frame.Width) * 3;
    for (int y = 0; y < frame.Height; ++y) {
        std::memcpy(bitmap.Bits + size_t(frame.Height - 1 - y) * bitmap.Stride(),
                    frame.Bgr.data() + size_t(y) * rowLength, rowLength);
    }
    calmview::TFilter image;
    image.LoadFromView(&view);
    image.View = nullptr;
    for (int run = 0; run < runs; ++run) {
        image.Apply(kind, 10, 5, 0.5, false);
    }
    Picture result = frame;
    std::memcpy(result.Bgr.data(), image.CurrentPixels, result.Bgr.size());
    return result;
}

// Every odd row between two rows becomes the average of its neighbours, rounded half up.
Picture FieldInterpolation(const Picture &frame) {
    Picture result = frame;
    const size_t rowLength = size_t(frame.Width) * 3;
    for (int y = 1; y + 1 < frame.Height; y += 2) {
        const uint8_t *above = frame.Bgr.data() + size_t(y - 1) * rowLength;
        const uint8_t *below = above + 2 * rowLength;
        uint8_t *row = result.Bgr.data() + size_t(y) * rowLength;
        for (size_t i = 0; i < rowLength; ++i) {
            row[i] = uint8_t((above[i] + below[i] + 1) >> 1);
        }
    }
    return result;
}

struct Scores {
    double Flicker = 0, Field = 0, Interpolation = 0;
};

// Bytes that a second kind 3 run changes, per million bytes.
double SecondRunChanges(const Picture &frame) {
    const Picture once = RunFilter(frame, calmview::kInterpolationFilterKind, 1);
    const Picture twice = RunFilter(once, calmview::kInterpolationFilterKind, 1);
    size_t changed = 0;
    for (size_t i = 0; i < once.Bgr.size(); ++i) {
        changed += once.Bgr[i] != twice.Bgr[i] ? 1 : 0;
    }
    return 1e6 * double(changed) / double(once.Bgr.size());
}

} // namespace

int main(int argc, char **argv) {
    const int width = argc == 3 ? std::atoi(argv[1]) : 720;
    const int height = argc == 3 ? std::atoi(argv[2]) : 576;
    if (width < 8 || height < 8 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "usage: %s [WIDTH HEIGHT], each 8..8192\n", argv[0]);
        return 2;
    }
    const auto scenes = test_frames::Photographs();
    std::printf("PSNR against the truth, dB, %d x %d\n", width, height);
    std::printf("%-20s %9s %9s %9s %9s %9s %12s\n", "frame", "kind 10", "field", "kind 3",
                "3 - field", "3 - 10", "rerun ppm");
    std::map<Motion, std::vector<Scores>> byMotion;
    for (Motion motion : {Motion::MovedObjects, Motion::CameraPan, Motion::None}) {
        for (size_t i = 0; i < scenes.size(); ++i) {
            const auto frame = test_frames::MakeTestFrame(scenes[i], i, motion, width, height);
            Scores s;
            s.Flicker = Psnr(RunFilter(frame.Frame, calmview::kFlickerFilterKind, 3), frame.Truth);
            s.Field = Psnr(FieldInterpolation(frame.Frame), frame.Truth);
            s.Interpolation =
                Psnr(RunFilter(frame.Frame, calmview::kInterpolationFilterKind, 1), frame.Truth);
            std::printf("%-20s %9.2f %9.2f %9.2f %+9.2f %+9.2f %12.1f\n", frame.Name.c_str(),
                        s.Flicker, s.Field, s.Interpolation, s.Interpolation - s.Field,
                        s.Interpolation - s.Flicker, SecondRunChanges(frame.Frame));
            std::fflush(stdout);
            byMotion[motion].push_back(s);
        }
    }

    std::printf("\n%-20s %9s %9s %9s %9s %9s\n", "average", "kind 10", "field", "kind 3",
                "3 - field", "3 - 10");
    for (const auto &[motion, list] : byMotion) {
        Scores mean;
        for (const Scores &s : list) {
            mean.Flicker += s.Flicker / double(list.size());
            mean.Field += s.Field / double(list.size());
            mean.Interpolation += s.Interpolation / double(list.size());
        }
        std::printf("%-20s %9.2f %9.2f %9.2f %+9.2f %+9.2f\n", test_frames::MotionName(motion),
                    mean.Flicker, mean.Field, mean.Interpolation, mean.Interpolation - mean.Field,
                    mean.Interpolation - mean.Flicker);
    }

    // The goals: ahead of both on every moved frame and 1.5 dB ahead of field interpolation on
    // average; at most 0.2 dB behind it on every pan; at least 40 dB on every clean photograph.
    bool movedAhead = true;
    double movedMargin = 0;
    for (const Scores &s : byMotion[Motion::MovedObjects]) {
        movedAhead = movedAhead && s.Interpolation > s.Flicker && s.Interpolation > s.Field;
        movedMargin += (s.Interpolation - s.Field) / double(byMotion[Motion::MovedObjects].size());
    }
    bool panClose = true;
    for (const Scores &s : byMotion[Motion::CameraPan]) {
        panClose = panClose && s.Interpolation >= s.Field - 0.2;
    }
    bool cleanKept = true;
    for (const Scores &s : byMotion[Motion::None]) {
        cleanKept = cleanKept && s.Interpolation >= 40.0;
    }
    std::printf("\nmoved: ahead of kind 10 and field on every frame: %s; average margin over "
                "field %+.2f dB (goal +1.50): %s\n",
                movedAhead ? "yes" : "NO", movedMargin, movedMargin >= 1.5 ? "yes" : "NO");
    std::printf("panned: no frame more than 0.2 dB behind field: %s\n", panClose ? "yes" : "NO");
    std::printf("clean: every photograph at least 40 dB: %s\n", cleanKept ? "yes" : "NO");
    return movedAhead && movedMargin >= 1.5 && panClose && cleanKept ? 0 : 1;
}
