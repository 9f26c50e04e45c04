/*
 * Builds interlaced test frames with a known answer. MakeTestFrame renders a scene's first moment
 * as the truth, renders a second moment with moved objects or a shifted camera, and Weave takes
 * the frame's odd rows from that second render. MotionName supplies the motion part of each
 * frame's name.
 */
#include "interlaced_frames.h"

#include <algorithm>
#include <cstring>

namespace test_frames {

namespace {

struct Step {
    double X, Y;
};

// Pans of a few pixels; vertical steps of one and two rows as well as none.
constexpr Step kPans[] = {{3, 0}, {2, 1}, {-4, 0}, {5, 2}, {1, -3}};

constexpr uint32_t kFirstMomentGrain = 1;
constexpr uint32_t kSecondMomentGrain = 2;

} // namespace

Picture Weave(const Picture &first, const Picture &second) {
    Picture woven = first;
    // Rows are packed BGR with no padding, so a 720-pixel row is 2160 bytes.
    const size_t rowLength = size_t(first.Width) * 3;
    for (int y = 1; y < first.Height; y += 2) {
        std::memcpy(woven.Bgr.data() + size_t(y) * rowLength,
                    second.Bgr.data() + size_t(y) * rowLength, rowLength);
    }
    return woven;
}

TestFrame MakeTestFrame(const Scene &scene, size_t sceneIndex, Motion motion, int width,
                        int height) {
    TestFrame frame;
    frame.Name = scene.Name + "/" + MotionName(motion);
    // The two moments use different grain seeds, so their sensor noise differs even where the
    // scene itself does not.
    frame.Truth = Render(scene, width, height, 0, 0, 0, kFirstMomentGrain);
    switch (motion) {
    case Motion::None:
        frame.Frame = frame.Truth;
        break;
    case Motion::MovedObjects:
        frame.Frame = Weave(frame.Truth, Render(scene, width, height, 0, 0, 1, kSecondMomentGrain));
        break;
    case Motion::CameraPan: {
        // The pan depends only on the scene's index: index 3 gets (5, 2), and index 6 wraps around
        // to (2, 1).
        const Step pan = kPans[sceneIndex % std::size(kPans)];
        frame.Frame =
            Weave(frame.Truth, Render(scene, width, height, pan.X, pan.Y, 0, kSecondMomentGrain));
        break;
    }
    }
    return frame;
}

const char *MotionName(Motion motion) {
    switch (motion) {
    case Motion::None:
        return "clean";
    case Motion::MovedObjects:
        return "moved";
    case Motion::CameraPan:
        return "panned";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

} // namespace test_frames
