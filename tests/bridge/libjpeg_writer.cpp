/*
 * Writes JPEG test files with libjpeg's own encoder. Each function opens the path, attaches a
 * compress object to the file and sets the size, component count and input colour space. It then
 * calls jpeg_set_defaults, overrides the coded colour space, sampling, segments and quality, and
 * writes one packed scanline at a time from the caller's buffer before finishing, destroying and
 * closing. The input fields must be set before jpeg_set_defaults, which reads them, and the
 * overrides must come after it, which would otherwise reset them.
 */
#include "bridge/libjpeg_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace fixtures {

void WriteFourComponentJpeg(const std::string &path, int width, int height,
                            const std::vector<uint8_t> &cmyk, FourComponentCoding coding,
                            bool adobeSegment) {
    FILE *file = std::fopen(path.c_str(), "wb");
    // ASSERT_NE in a void function only returns from this function, so a file that cannot be
    // opened fails the test and writes nothing.
    ASSERT_NE(file, nullptr) << path;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg's standard error manager ends the process on an encoder error instead of returning
    // to the caller.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    // Chooses how the four input samples are coded: stored as they are, or converted to YCCK by
    // the encoder.
    jpeg_set_colorspace(&info, coding == FourComponentCoding::Cmyk ? JCS_CMYK : JCS_YCCK);
    // Overrides any subsampling that jpeg_set_colorspace picked, so every component keeps full
    // resolution and the decoded colours can be compared pixel by pixel.
    for (int c = 0; c < 4; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.write_Adobe_marker = adobeSegment ? TRUE : FALSE;
    info.write_JFIF_header = FALSE;
    // Quality 100 keeps the quantisation error small enough for the tests' tolerances; TRUE forces
    // baseline-compatible tables.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Row r starts at r * width * 4 bytes. libjpeg takes non-const rows but only reads them
        // here.
        JSAMPROW row = const_cast<JSAMPROW>(&cmyk[size_t(info.next_scanline) * width * 4]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void WriteUnknownComponentsJpeg(const std::string &path, int width, int height, int components,
                                const std::vector<uint8_t> &samples) {
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = JCS_UNKNOWN;
    jpeg_set_defaults(&info);
    // No colour conversion: the components are coded as given, with no JFIF or Adobe segment.
    jpeg_set_colorspace(&info, JCS_UNKNOWN);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(&samples[size_t(info.next_scanline) * width * components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

} // namespace fixtures
