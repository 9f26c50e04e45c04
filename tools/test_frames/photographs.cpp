/*
 * Defines five photograph-like scenes, each a background function plus three moving objects built
 * by Ball, Board and Blob. The objects' Coverage and Paint take coordinates relative to the
 * object's position, and StepX and StepY shift them at the second moment. Every texture comes from
 * LatticeValue and FractalNoise with fixed seeds, so drawing a scene again at other coordinates
 * reproduces the same picture content. Photographs returns the scenes in a fixed order, which
 * MakeTestFrame uses to pick each scene's pan.
 */
#include "photographs.h"

#include <algorithm>
#include <cmath>

#include "value_noise.h"

namespace test_frames {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Factors above 1 can push a channel past 255; Render's byte conversion clamps it later.
Colour Shade(const Colour &c, double factor) {
    return {c.Red * factor, c.Green * factor, c.Blue * factor};
}

// Turns a test into 1 or 0, so tests can be summed as ink or used directly as coverage.
double Inside(bool condition) {
    return condition ? 1.0 : 0.0;
}

// Ink of text-like writing: rows of glyphs made of stems, bars and dots, strokes one or two
// pixels wide, words separated by gaps.  0 paper, 1 ink.
double TextInk(double x, double y, double lineHeight, uint32_t seed) {
    // With a lineHeight of 13, the glyphs occupy rows 2.6 up to 10.4 of each 13-row line, and the
    // rest is line spacing.
    const double line = std::floor(y / lineHeight);
    const double inLine = y - line * lineHeight;
    const double glyphHeight = lineHeight * 0.6;
    const double top = lineHeight * 0.2;
    if (inLine < top || inLine >= top + glyphHeight) {
        return 0;
    }
    const double cellWidth = glyphHeight * 0.7;
    // Cells are 0.7 of the glyph height wide, 5.46 pixels for a line height of 13.
    const double cell = std::floor(x / cellWidth);
    const double inCell = x - cell * cellWidth;
    // The value depends only on the cell and line, so every pixel of a cell draws the same glyph.
    const double shape = LatticeValue(int64_t(cell), int64_t(line), seed);
    if (shape < 0.15) { // a blank between words
        return 0;
    }
    const double gy = inLine - top;
    // The low six bits of the scaled value choose which strokes a glyph has.
    const auto bits = uint32_t(shape * 4095);
    // Strokes are at least one pixel wide: a line height of 13 gives 0.975, raised to 1.
    const double stem = std::max(1.0, glyphHeight / 8);
    const double right = cellWidth * 0.65;
    double ink = 0;
    // In order: left stem, right stem, top bar, middle bar, bottom bar, and a diagonal from (1, 0)
    // down to (right, glyphHeight).
    ink += Inside((bits & 1) && inCell >= 1 && inCell < 1 + stem);
    ink += Inside((bits & 2) && inCell >= right - stem && inCell < right);
    ink += Inside((bits & 4) && gy < 1 && inCell >= 1 && inCell < right);
    ink += Inside((bits & 8) && gy >= glyphHeight / 2 && gy < glyphHeight / 2 + 1 && inCell >= 1 &&
                  inCell < right);
    ink += Inside((bits & 16) && gy >= glyphHeight - 1 && inCell >= 1 && inCell < right);
    ink += Inside((bits & 32) && std::fabs(inCell - 1 - gy * (right - 1) / glyphHeight) < 0.8);
    // Crossing strokes add up past 1, so the total is capped to full ink.
    return std::min(1.0, ink);
}

SceneObject Ball(double x, double y, double radius, Colour a, Colour b, double stepX,
                 double stepY) {
    SceneObject ball;
    ball.Coverage = [radius](double u, double v) {
        // A hard-edged disc centred on the object's position.
        return Inside(u * u + v * v < radius * radius);
    };
    ball.Paint = [=](double u, double v) {
        // Slanted stripes with a period of 7 along u * 0.6 + v.
        const double stripes = std::sin((u * 0.6 + v) * 2 * kPi / 7) > 0 ? 1.0 : 0.0;
        // Lighting falls off from the upper left: 1.3 at (-r, -r), 0.9 at the centre and 0.5 at
        // (r, r).
        const double light = 1.1 - 0.5 * (u + v + radius) / (2.5 * radius);
        return Shade(Mix(a, b, stripes), light);
    };
    ball.X = x;
    ball.Y = y;
    ball.StepX = stepX;
    ball.StepY = stepY;
    return ball;
}

// A board with writing on it, like a sign or the side of a van.
SceneObject Board(double x, double y, double width, double height, Colour paint, Colour ink,
                  double stepX, double stepY, uint32_t seed) {
    SceneObject board;
    // Unlike Ball and Blob, the board's position is its top-left corner.
    board.Coverage = [=](double u, double v) {
        return Inside(u >= 0 && u < width && v >= 0 && v < height);
    };
    board.Paint = [=](double u, double v) {
        // A 3-pixel border in darkened paint.
        const bool frame = u < 3 || v < 3 || u >= width - 3 || v >= height - 3;
        if (frame) {
            return Shade(paint, 0.55);
        }
        // Grime varies the paint between 0.9 and 1.1 of its colour.
        const double grime = 0.9 + 0.2 * FractalNoise(u / 9, v / 9, seed, 3);
        return Mix(Shade(paint, grime), ink, TextInk(u - 6, v - 4, 13, seed));
    };
    board.X = x;
    board.Y = y;
    board.StepX = stepX;
    board.StepY = stepY;
    return board;
}

// A soft textured blob: a leaf, a bird, a face in a crowd.
SceneObject Blob(double x, double y, double radiusX, double radiusY, Colour colour, double stepX,
                 double stepY, uint32_t seed) {
    SceneObject blob;
    blob.Coverage = [=](double u, double v) {
        // r is 1 on the ellipse's edge.
        const double r = (u * u) / (radiusX * radiusX) + (v * v) / (radiusY * radiusY);
        // Coverage is full inside r = 5/6 and fades to 0 at the edge, e.g. 0.6 at r = 0.9, which
        // gives a soft rim.
        return std::clamp((1.0 - r) * 6, 0.0, 1.0);
    };
    blob.Paint = [=](double u, double v) {
        const double texture = FractalNoise(u / 5, v / 5, seed, 4);
        // A darker line through the centre along v = 0.3u.
        const double vein = std::fabs(v - 0.3 * u) < 1.0 ? 0.7 : 1.0;
        return Shade(colour, (0.7 + 0.6 * texture) * vein);
    };
    blob.X = x;
    blob.Y = y;
    blob.StepX = stepX;
    blob.StepY = stepY;
    return blob;
}

Scene Landscape() {
    Scene scene;
    scene.Name = "landscape";
    scene.Background = [](double x, double y) -> Colour {
        // Two sines make a rolling horizon that lies between rows 172 and 288.
        const double horizon = 230 + 40 * std::sin(x / 130) + 18 * std::sin(x / 37 + 1);
        if (y < horizon) {
            const Colour sky = Mix({70, 120, 210}, {200, 220, 240}, y / 300);
            // Only noise above about 0.45 makes cloud, and it is solid from about 0.91.
            const double cloud =
                std::clamp(FractalNoise(x / 90, y / 40, 3, 5) * 2.2 - 1.0, 0.0, 1.0);
            return Mix(sky, {245, 245, 250}, cloud);
        }
        // A house with a window whose blinds are four rows apart.
        if (x > 420 && x < 560 && y > horizon - 90 && y < horizon + 60) {
            if (x > 450 && x < 520 && y > horizon - 60 && y < horizon) {
                // Each 4-row period has 1.5 dark rows, which gives detail close to the row pitch.
                return std::fmod(y, 4.0) < 1.5 ? Colour{90, 80, 70} : Colour{225, 215, 190};
            }
            const double plaster = 0.85 + 0.3 * FractalNoise(x / 3, y / 3, 9, 3);
            return Shade({200, 170, 140}, plaster);
        }
        const double grass = FractalNoise(x / 25, y / 6, 5, 6);
        const double blade =
            std::sin(x * 1.7 + 3 * FractalNoise(x / 4, y / 30, 6, 2)) > 0.6 ? 0.8 : 1.0;
        // Depth grows downward from the horizon, so the grass brightens toward the bottom of the
        // picture.
        const double depth = (y - horizon) / 350;
        // Fence rails two rows high.
        if (std::fabs(y - (horizon + 70)) < 1.0 || std::fabs(y - (horizon + 90)) < 1.0) {
            return {120, 90, 60};
        }
        // Fence posts are 4 pixels wide every 40 columns, between 60 and 100 rows below the
        // horizon.
        if (std::fmod(x, 40.0) < 4 && y > horizon + 60 && y < horizon + 100) {
            return {110, 80, 55};
        }
        return Shade(Mix({60, 130, 40}, {110, 150, 50}, grass), (0.7 + 0.5 * depth) * blade);
    };
    // Each object has its own step, so in the moved frame objects shift by different amounts and
    // in different directions.
    scene.Objects.push_back(Ball(180, 420, 40, {220, 40, 30}, {245, 240, 230}, 4, 0));
    scene.Objects.push_back(Blob(300, 110, 26, 10, {50, 45, 40}, -3, 1, 17));
    scene.Objects.push_back(Board(560, 380, 120, 60, {240, 200, 40}, {20, 20, 20}, 3, -1, 23));
    return scene;
}

Scene Document() {
    Scene scene;
    scene.Name = "document";
    scene.Background = [](double x, double y) -> Colour {
        const Colour paper =
            Shade({245, 240, 225}, 0.92 + 0.08 * FractalNoise(x / 60, y / 60, 31, 3));
        // Body text lines are 16 rows high, starting at (40, 30).
        double ink = TextInk(x - 40, y - 30, 16, 33);
        if (std::fmod(y, 96.0) < 1.0) { // ruled lines, one row high
            // Taking the maximum keeps text full strength where it crosses a rule.
            ink = std::max(ink, 0.6);
        }
        if (x > 380 && x < 650 && y > 300 && y < 500) { // a table with thin lines
            // Grid lines fall every 20 rows and every 45 columns.
            const bool gridLine = std::fmod(y - 300, 20.0) < 1.0 || std::fmod(x - 380, 45.0) < 1.0;
            if (gridLine) {
                return Colour{40, 40, 60};
            }
            return Mix(Colour{235, 235, 250}, {30, 30, 90}, TextInk(x - 384, y - 304, 10, 35));
        }
        return Mix(paper, {25, 25, 35}, ink);
    };
    scene.Objects.push_back(Blob(200, 400, 40, 30, {230, 190, 160}, 3, 2, 41)); // a hand
    scene.Objects.push_back(Board(500, 60, 150, 70, {250, 250, 160}, {10, 10, 120}, -4, 0, 43));
    scene.Objects.push_back(Ball(100, 150, 22, {30, 60, 200}, {250, 250, 250}, 2, 2));
    return scene;
}

Scene Fabric() {
    Scene scene;
    scene.Name = "fabric";
    scene.Background = [](double x, double y) -> Colour {
        // The warp repeats every 5 columns and the weft every 5.5 rows.
        const double warp = 0.5 + 0.5 * std::sin(x * 2 * kPi / 5);
        const double weft = 0.5 + 0.5 * std::sin(y * 2 * kPi / 5.5);
        // Three-row stripes are offset every 17 rows, and the value mod 4 picks one of four
        // colours: rows 0 to 2 are red, rows 3 to 5 beige, and row 17 gives 5 + 1 = 6, so blue.
        const double band = std::fmod(std::floor(y / 3) + std::floor(y / 17), 4.0);
        const Colour base = band < 1   ? Colour{150, 40, 50}
                            : band < 2 ? Colour{200, 180, 150}
                            : band < 3 ? Colour{40, 60, 110}
                                       : Colour{170, 120, 60};
        // Fold gives large soft shading, while fuzz varies almost from pixel to pixel.
        const double fold = 0.75 + 0.35 * FractalNoise(x / 120, y / 80, 51, 3);
        const double fuzz = 0.9 + 0.2 * FractalNoise(x / 1.5, y / 1.5, 52, 2);
        return Shade(base, fold * fuzz * (0.8 + 0.2 * (warp * weft)));
    };
    scene.Objects.push_back(Ball(250, 280, 55, {240, 230, 60}, {30, 120, 40}, 5, 0));
    scene.Objects.push_back(Blob(520, 160, 60, 35, {160, 100, 70}, -2, 2, 57));
    scene.Objects.push_back(Board(420, 400, 180, 80, {230, 230, 235}, {200, 20, 20}, 3, 1, 59));
    return scene;
}

Scene Street() {
    Scene scene;
    scene.Name = "street";
    scene.Background = [](double x, double y) -> Colour {
        const double roofLine = 80 + 60 * std::floor(LatticeValue(int64_t(x / 110), 0, 61) * 3);
        if (y < roofLine) {
            return Mix(Colour{150, 180, 220}, {230, 235, 240}, y / 250);
        }
        if (y > 450) { // road with lane marks
            const double asphalt = 70 + 25 * FractalNoise(x / 2, y / 2, 63, 2);
            // Lane marks are about 4 rows high at row 500, in dashes 40 columns long with
            // 40-column gaps.
            const bool mark = std::fabs(y - 500) < 2 && std::fmod(x, 80.0) < 40;
            return mark ? Colour{230, 230, 220} : Colour{asphalt, asphalt, asphalt + 5};
        }
        const auto house = int64_t(x / 110);
        const Colour wall = Mix({170, 90, 70}, {220, 200, 170}, LatticeValue(house, 1, 65));
        const double brickRow = std::floor(y / 6);
        // Odd brick rows are shifted by half a brick, 9 of 18 columns.
        const double brickX = x + (std::fmod(brickRow, 2.0) == 0 ? 0 : 9);
        // Mortar lines are 1 pixel thick, every 6 rows and every 18 columns.
        const bool mortar = std::fmod(y, 6.0) < 1 || std::fmod(brickX, 18.0) < 1;
        const double windowX = std::fmod(x, 55.0);
        // Windows repeat every 55 columns and every 70 rows below the roof line.
        const double windowY = std::fmod(y - roofLine, 70.0);
        if (windowX > 15 && windowX < 40 && windowY > 20 && windowY < 55) {
            const double glass = 0.5 + 0.5 * FractalNoise(x / 20, y / 20, 67, 2);
            return Mix(Colour{40, 60, 80}, {150, 170, 190}, glass);
        }
        const double dirt = 0.85 + 0.25 * FractalNoise(x / 7, y / 7, 69, 3);
        return mortar ? Colour{190, 190, 180} : Shade(wall, dirt);
    };
    scene.Objects.push_back(Board(100, 390, 200, 80, {200, 30, 30}, {250, 250, 250}, 5, 0, 71));
    scene.Objects.push_back(Blob(470, 380, 18, 45, {60, 60, 90}, -2, 1, 73)); // a walker
    scene.Objects.push_back(Ball(620, 300, 25, {250, 150, 30}, {40, 40, 40}, -3, 2));
    return scene;
}

Scene Portrait() {
    Scene scene;
    scene.Name = "portrait";
    scene.Background = [](double x, double y) -> Colour {
        // Out-of-focus lights behind a face.
        Colour back = Mix({40, 50, 70}, {90, 70, 60}, x / 720);
        // Twelve lights, placed by lattice values over a 720 x 576 area.
        for (int i = 0; i < 12; ++i) {
            const double cx = 720 * LatticeValue(i, 1, 81);
            const double cy = 576 * LatticeValue(i, 2, 81);
            const double d = std::hypot(x - cx, y - cy);
            // Each light adds half its colour within 30 pixels and fades to nothing at 40.
            back = Mix(back, {250, 220, 150}, 0.5 * std::clamp((40 - d) / 10, 0.0, 1.0));
        }
        // The face is an ellipse centred at (360, 300) with radii 150 across and 200 down.
        const double fx = (x - 360) / 150;
        const double fy = (y - 300) / 200;
        const double face = fx * fx + fy * fy;
        if (face < 1) {
            // The face is brighter toward its centre and on its left side.
            const double light = 0.75 + 0.3 * (1 - face) - 0.15 * fx;
            Colour skin = Shade({225, 180, 150}, light);
            // Distance to the nearer eye centre: under 5 is pupil, under 12 is iris.
            const double eye = std::min(std::hypot(x - 305, y - 260), std::hypot(x - 415, y - 260));
            if (eye < 12) {
                skin = eye < 5 ? Colour{20, 20, 20} : Colour{90, 120, 160};
            }
            if (std::fabs(y - 250) < 1.5 && eye < 25) { // eyelids, fine lines
                skin = Shade(skin, 0.5);
            }
            // The mouth is a parabola 90 pixels wide, 4 pixels high; at x = 405 it sits 0.002 * 45
            // * 45 = 4.05 rows below 390.
            if (std::fabs(y - 390 - 0.002 * (x - 360) * (x - 360)) < 2 && std::fabs(x - 360) < 45) {
                skin = {150, 60, 60};
            }
            return skin;
        }
        // Hair fills the ring just outside the face, only above row 340.
        if (fy < 0.2 && face < 1.5) { // hair: fine curved strands
            // The strands wave with y, which gives fine curved edges.
            const double strand = std::sin((x + 25 * std::sin(y / 30)) * 2.2);
            return Shade({70, 45, 25}, 0.7 + 0.3 * strand);
        }
        return back;
    };
    scene.Objects.push_back(Blob(140, 470, 60, 45, {200, 160, 130}, 4, -2, 91)); // a hand waving
    scene.Objects.push_back(Ball(600, 120, 30, {250, 250, 250}, {200, 30, 120}, -3, 1));
    scene.Objects.push_back(Board(480, 440, 160, 70, {30, 30, 30}, {250, 250, 250}, 2, 1, 93));
    return scene;
}

} // namespace

// The order fixes each scene's pan: landscape at index 0 gets (3, 0) and portrait at index 4 gets
// (1, -3).
std::vector<Scene> Photographs() {
    return {Landscape(), Document(), Fabric(), Street(), Portrait()};
}

} // namespace test_frames
