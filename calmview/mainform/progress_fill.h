#pragma once

#include <string_view>

// How many pixels of a progress panel of the given width are filled for its text, a
// percentage such as "50". A text that is not a number fills nothing.
int ProgressFillWidth(std::string_view text, int panelWidth);
