/*
 * Reads back the quantised DCT coefficients of each component of a JPEG stream by running
 * TurboJPEG's lossless transform with output suppressed and a custom filter. TurboJPEG calls the
 * filter for each region of each component. The filter finds that component's entry in the vector
 * handed over through transform.data, sizes its block grid on first use, and copies the region's
 * blocks into place.
 */
#include "support/reference_coefficients.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstring>

namespace fixtures {

namespace {

int CollectCoefficients(short *coefficients, tjregion array, tjregion plane, int component, int,
                        tjtransform *transform) {
    auto &all = *static_cast<std::vector<ComponentCoefficients> *>(transform->data);
    // The vector grows to reach the component's index, so entries for lower indices exist even
    // before their first call.
    if (all.size() <= size_t(component)) {
        all.resize(component + 1);
    }
    ComponentCoefficients &out = all[component];
    if (out.Blocks.empty()) {
        out.BlocksWide = plane.w / 8;
        out.BlocksHigh = plane.h / 8;
        out.Blocks.assign(size_t(out.BlocksWide) * out.BlocksHigh * 64, 0);
    }
    const int wide = array.w / 8;
    for (int by = 0; by < array.h / 8; ++by) {
        for (int bx = 0; bx < wide; ++bx) {
            const int row = array.y / 8 + by;
            const int column = array.x / 8 + bx;
            // Blocks of a region that fall outside the plane's grid are skipped; a region at
            // array.x 16 starts at grid column 2.
            if (row < out.BlocksHigh && column < out.BlocksWide) {
                std::memcpy(&out.Blocks[(size_t(row) * out.BlocksWide + column) * 64],
                            coefficients + (size_t(by) * wide + bx) * 64, 64 * sizeof(short));
            }
        }
    }
    return 0;
}

} // namespace

std::vector<ComponentCoefficients> ReferenceCoefficients(std::vector<uint8_t> &jpeg) {
    std::vector<ComponentCoefficients> all;
    tjhandle handle = tjInitTransform();
    tjtransform transform{};
    transform.op = TJXOP_NONE;
    transform.options = TJXOPT_NOOUTPUT;
    transform.data = &all;
    transform.customFilter = CollectCoefficients;
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
    EXPECT_EQ(tjTransform(handle, jpeg.data(), jpeg.size(), 1, &output, &outputSize, &transform, 0),
              0)
        << tjGetErrorStr2(handle);
    tjFree(output);
    tjDestroy(handle);
    return all;
}

} // namespace fixtures
