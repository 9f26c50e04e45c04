// Photograph-like scenes drawn from code: a landscape, a printed page, woven fabric, a street
// of houses and a portrait.  Between them they hold gradients, hard and soft edges, textures,
// noise, text-like strokes and fine horizontal detail (blinds, rules, threads, mortar).
#pragma once

#include <vector>

#include "scene.h"

namespace test_frames {

// Every scene, each with a few objects that move by a few pixels to the second moment.
std::vector<Scene> Photographs();

} // namespace test_frames
