// The report of a call that stopped early: Roi right and bottom hold the MCU column and row
// reached and are turned into the pixel edge of that MCU.
#pragma once

#include "rastrum.h"

namespace rastrum {

void RoiToPixels(CodecState &state);

} // namespace rastrum
