/*
 * Turns a procedural scene into a BGR picture. Sample blends the background with each object at
 * one point and moment. Render averages four such samples per pixel, passes the result through
 * Blurred, then adds seeded grain and rounds every channel to a byte. Mix, which the scene code
 * also uses, keeps blends between their two end colours.
 */
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace test_frames {

Colour Mix(const Colour &a, const Colour &b, double weightOfB) {
    // Clamping lets callers pass raw ratios such as y / 300, which hold the end colour beyond
    // their range.
    const double w = std::clamp(weightOfB, 0.0, 1.0);
    return {a.Red + (b.Red - a.Red) * w, a.Green + (b.Green - a.Green) * w,
            a.Blue + (b.Blue - a.Blue) * w};
}

namespace {

// Objects are blended in vector order, so later ones cover earlier ones. Moment 0 ignores the
// steps, and zero coverage skips Paint.
Colour Sample(const Scene &scene, double x, double y, int moment) {
    Colour colour = scene.Background(x, y);
    for (const SceneObject &object : scene.Objects) {
        const double localX = x - object.X - moment * object.StepX;
        const double localY = y - object.Y - moment * object.StepY;
        const double coverage = object.Coverage(localX, localY);
        if (coverage > 0) {
            colour = Mix(colour, object.Paint(localX, localY), coverage);
        }
    }
    return colour;
}

// A lens is never perfectly sharp: a light blur, weights 1, 6, 1 across and down.
std::vector<Colour> Blurred(const std::vector<Colour> &sharp, int width, int height) {
    std::vector<Colour> across(sharp.size());
    std::vector<Colour> result(sharp.size());
    const auto blur = [](const Colour &a, const Colour &b, const Colour &c) {
        return Colour{(a.Red + 6 * b.Red + c.Red) / 8, (a.Green + 6 * b.Green + c.Green) / 8,
                      (a.Blue + 6 * b.Blue + c.Blue) / 8};
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            across[i] = blur(sharp[x > 0 ? i - 1 : i], sharp[i], sharp[x + 1 < width ? i + 1 : i]);
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            result[i] = blur(across[y > 0 ? i - size_t(width) : i], across[i],
                             across[y + 1 < height ? i + size_t(width) : i]);
        }
    }
    return result;
}

uint8_t ToByte(double value) {
    // Rounds to the nearest value and clamps: 255.6 gives 255 and -0.4 gives 0.
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

Picture Render(const Scene &scene, int width, int height, double cameraX, double cameraY,
               int moment, uint32_t grainSeed) {
    Picture picture{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    // The same seed always gives the same grain, so the seeds 1 and 2 used for the two moments are
    // reproducible.
    std::mt19937 random(grainSeed);
    // A spread of 0 for seed 0 is never drawn, because the grain is skipped below.
    std::normal_distribution<double> grain(0.0, grainSeed != 0 ? 0.8 : 0.0);
    std::vector<Colour> sharp(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour &sum = sharp[size_t(y) * size_t(width) + size_t(x)];
            // Four samples at quarter offsets, each weighted 1/4, added to a Colour that starts at
            // zero.
            for (double dy : {0.25, 0.75}) {
                for (double dx : {0.25, 0.75}) {
                    const Colour c = Sample(scene, cameraX + x + dx, cameraY + y + dy, moment);
                    sum.Red += c.Red / 4;
                    sum.Green += c.Green / 4;
                    sum.Blue += c.Blue / 4;
                }
            }
        }
    }
    const std::vector<Colour> blurred = Blurred(sharp, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour &sum = blurred[size_t(y) * size_t(width) + size_t(x)];
            uint8_t *pixel = picture.Bgr.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            // Grain is drawn blue, green, red for each pixel in turn, so the noise at a pixel
            // depends on the picture's size.
            pixel[0] = ToByte(sum.Blue + (grainSeed != 0 ? grain(random) : 0.0));
            pixel[1] = ToByte(sum.Green + (grainSeed != 0 ? grain(random) : 0.0));
            pixel[2] = ToByte(sum.Red + (grainSeed != 0 ? grain(random) : 0.0));
        }
    }
    return picture;
}

} // namespace test_frames
