/*
 * Test helpers that move pictures between plain top-down BGR buffers and the working image through
 * a memory view, build a synthetic flicker frame, and hand out one shared temporary directory.
 * LoadPicture writes the buffer into the view's bitmap upside down, then loads the view into the
 * image. ViewPicture undoes that flip and drops the row padding. The directory is made on the
 * first TempDirectory call and removed when the program exits.
 */
#include "engine/engine_fixtures.h"

#include <cstring>
#include <filesystem>
#include <random>

namespace engine_test {

void LoadPicture(calmview::TFilter &image, calmview::MemoryView &view, int width, int height,
                 const std::vector<uint8_t> &bgr) {
    view.SizeBitmap(width, height, 24);
    const calmview::BitmapMemory bitmap = view.Bitmap();
    const size_t rowLength = size_t(width) * 3;
    for (int row = 0; row < height; ++row) {
        // Bitmap rows are stored bottom-up, so buffer row 0 lands in bitmap row height-1. Offsets
        // step by Stride, which may exceed rowLength, but only rowLength bytes are copied.
        std::memcpy(bitmap.Bits + size_t(height - 1 - row) * bitmap.Stride(),
                    bgr.data() + size_t(row) * rowLength, rowLength);
    }
    image.LoadFromView(&view);
}

std::vector<uint8_t> CurrentPicture(const calmview::TFilter &image) {
    if (image.CurrentPixels == nullptr) {
        return {};
    }
    // Assumes tightly packed pixels with no row padding, for example 3 x 3 x 3 = 27 bytes.
    const size_t size = size_t(image.Width) * image.Height * image.Channels;
    return std::vector<uint8_t>(image.CurrentPixels, image.CurrentPixels + size);
}

std::vector<uint8_t> ViewPicture(calmview::MemoryView &view) {
    const calmview::BitmapMemory bitmap = view.Bitmap();
    std::vector<uint8_t> bgr;
    const size_t rowLength = size_t(bitmap.Width) * 3;
    for (int row = 0; row < bitmap.Height; ++row) {
        const uint8_t *bits = bitmap.Bits + size_t(bitmap.Height - 1 - row) * bitmap.Stride();
        bgr.insert(bgr.end(), bits, bits + rowLength);
    }
    return bgr;
}

std::vector<uint8_t> MakeFlickerPicture(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    std::uniform_int_distribution<int> comb(-60, 60);
    std::vector<uint8_t> bgr(size_t(width) * height * 3);
    // Comb strength changes in patches, so that rows stand out, fall in, or do neither.
    std::vector<int> patch(size_t((width / 16) + 1) * ((height / 16) + 1));
    for (int &value : patch) {
        value = comb(random);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Only odd rows get the patch offset. For width 90 there are 6 patches per patch row,
            // so y=17, x=40 reads patch[1*6+2].
            const int offset = (y % 2) ? patch[size_t(y / 16) * (width / 16 + 1) + x / 16] : 0;
            for (int c = 0; c < 3; ++c) {
                // base lies in 60..199. Adding ±60 and ±6 gives -6..265, hence the clamp below.
                const int base = 60 + (x * (c + 1) * 3 + y * 2) % 140;
                const int value = base + offset + noise(random);
                bgr[(size_t(y) * width + x) * 3 + c] = static_cast<uint8_t>(value < 0     ? 0
                                                                            : value > 255 ? 255
                                                                                          : value);
            }
        }
    }
    return bgr;
}

namespace {

// Removed with everything in it when the test program ends.
struct TempRoot {
    std::string Path;
    TempRoot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "calmview-engine-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so it needs the string's mutable buffer.
        Path = mkdtemp(pattern.data());
    }
    ~TempRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

} // namespace

std::string TempDirectory() {
    // A function-local static is built once and destroyed at exit, so every call returns the same
    // path.
    static const TempRoot root;
    return root.Path;
}

} // namespace engine_test
