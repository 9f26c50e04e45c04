// Pixel buffers of the working image.  They come from malloc and go back with free, because
// Rastrum's decoder releases the caller's buffer when a fill fails.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace calmview {

struct FreeDeleter {
    void operator()(uint8_t *pixels) const { std::free(pixels); }
};

using PixelBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

// Null when the memory is not there.
inline PixelBuffer AllocatePixels(size_t bytes) {
    return PixelBuffer(static_cast<uint8_t *>(std::malloc(bytes > 0 ? bytes : 1)));
}

} // namespace calmview
