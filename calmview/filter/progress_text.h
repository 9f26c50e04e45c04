// The progress text of the working image's row loops.
#pragma once

#include <cstdint>
#include <string>

#include "status_panel.h"

namespace calmview {

// At every row whose index is a multiple of 40 (row 0 included) the panel, when there is one,
// shows row x 100 / height as a plain decimal number (integer division, no percent sign).
inline void ReportProgress(StatusPanel *panel, int row, int height) {
    if (panel != nullptr && row % 40 == 0 && height > 0) {
        panel->SetText(std::to_string(int64_t(row) * 100 / height));
    }
}

} // namespace calmview
