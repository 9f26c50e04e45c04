// Plain objects in the working image's seams, and pictures put into it through the view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filter/event_pump.h"
#include "filter/memory_view.h"
#include "filter/status_panel.h"
#include "filter/t_filter.h"

namespace engine_test {

struct RecordingPanel : calmview::StatusPanel {
    std::vector<std::string> Texts;
    void SetText(const std::string &text) override { Texts.push_back(text); }
};

struct CountingPump : calmview::EventPump {
    int Calls = 0;
    void ProcessPendingEvents() override { ++Calls; }
};

// Puts a GeneralBuffer (blue, green, red, rows top-down) into the view's bitmap and loads it
// into the working image, as a paste does.
void LoadPicture(calmview::TFilter &image, calmview::MemoryView &view, int width, int height,
                 const std::vector<uint8_t> &bgr);

// The working image's current picture as a GeneralBuffer.
std::vector<uint8_t> CurrentPicture(const calmview::TFilter &image);

// The view's bitmap read back as a GeneralBuffer (rows top-down, padding dropped).
std::vector<uint8_t> ViewPicture(calmview::MemoryView &view);

// A frame with interlace flicker: a smooth picture whose odd rows are brighter in some areas
// and darker in others, with noise, so that carries, ties and every branch occur.
std::vector<uint8_t> MakeFlickerPicture(int width, int height, uint32_t seed);

std::string TempDirectory();

} // namespace engine_test
