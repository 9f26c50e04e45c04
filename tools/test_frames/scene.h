// A procedural scene: a background and objects over it, drawn as pictures at any camera
// position and at any moment, so that a second moment can show moved objects or a panned
// camera while the first one stays the truth.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test_frames {

struct Colour {
    double Red = 0, Green = 0, Blue = 0; // 0..255
};

Colour Mix(const Colour &a, const Colour &b, double weightOfB);

// Something that moves over the background.  Shape and colour take coordinates relative to the
// object's position.
struct SceneObject {
    std::function<double(double x, double y)> Coverage; // 0..1
    std::function<Colour(double x, double y)> Paint;
    double X = 0, Y = 0;         // position at the first moment
    double StepX = 0, StepY = 0; // movement to the second moment
};

struct Scene {
    std::string Name;
    std::function<Colour(double x, double y)> Background;
    std::vector<SceneObject> Objects;
};

// A picture in the engine's layout: blue, green, red bytes, rows top-down, no padding.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bgr;
};

// Draws the scene with 2 x 2 samples per pixel and a light lens blur, as a camera whose top-left
// corner looks at (cameraX, cameraY), at moment 0 (objects at their positions) or 1 (moved by their
// steps). `grainSeed` adds a little sensor noise that differs from moment to moment (0: none).
Picture Render(const Scene &scene, int width, int height, double cameraX, double cameraY,
               int moment, uint32_t grainSeed);

} // namespace test_frames
