/*
 * Converts a progress panel's percentage text into the pixel width of its filled part.
 */
#include "mainform/progress_fill.h"

#include "value_boxes/number_text.h"

#include <algorithm>
#include <cmath>

int ProgressFillWidth(std::string_view text, int panelWidth) {
    const std::optional<double> percent = TryParseDecimal(text, '.');
    if (!percent || panelWidth <= 0) {
        return 0;
    }
    // The width is truncated and then clamped to the panel. "33.3" on 50 px gives 16.65, so 16;
    // "150" gives 75, which is clamped to 50.
    const double filled = std::trunc(*percent * 0.01 * panelWidth);
    return static_cast<int>(std::clamp(filled, 0.0, static_cast<double>(panelWidth)));
}
