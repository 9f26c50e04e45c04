// Which loader a file of the image list goes to.
#pragma once

#include <string>

namespace calmview {

enum class PictureKind { Jpeg, Bmp, Other };

// By the extension of the file-name part (from its last "."), without regard to letter case:
// ".jpg" and ".jpeg" are JPEG files, ".bmp" BMP files, anything else (no extension included)
// is neither.
PictureKind PictureKindOf(const std::string &name);

} // namespace calmview
