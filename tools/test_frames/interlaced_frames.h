// Interlaced test frames with a known truth: the first moment of a scene is the truth, a second
// moment (objects moved, or the camera panned) gives the odd rows of the frame.
#pragma once

#include <string>
#include <vector>

#include "scene.h"

namespace test_frames {

enum class Motion {
    None,         // the clean photograph: one moment, no comb
    MovedObjects, // the scene's objects moved by their steps, the background stayed
    CameraPan,    // everything moved by the same few pixels
};

struct TestFrame {
    std::string Name; // "scene/motion"
    Picture Truth;    // the first moment
    Picture Frame;    // what the tool is given
};

// Even rows from `first`, odd rows from `second` (pictures of one size).
Picture Weave(const Picture &first, const Picture &second);

// The frame of one scene and motion, width x height pixels.  The pan's step is chosen per scene
// index, a few pixels across and up to two rows down or up.
TestFrame MakeTestFrame(const Scene &scene, size_t sceneIndex, Motion motion, int width,
                        int height);

const char *MotionName(Motion motion);

} // namespace test_frames
