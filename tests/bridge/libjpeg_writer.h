// Four-component JPEG files written with the reference library's own encoder, which can store
// CMYK plain or as YCCK and with or without the Adobe segment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

enum class FourComponentCoding { Cmyk, Ycck };

// Writes width x height C, M, Y, K samples (four bytes per pixel, as stored in the file) at
// quality 100 with every component sampled 1 x 1.
void WriteFourComponentJpeg(const std::string &path, int width, int height,
                            const std::vector<uint8_t> &cmyk, FourComponentCoding coding,
                            bool adobeSegment);

// Writes width x height pixels of `components` samples each with no colour meaning (no JFIF or
// Adobe segment), every component sampled 1 x 1.
void WriteUnknownComponentsJpeg(const std::string &path, int width, int height, int components,
                                const std::vector<uint8_t> &samples);

} // namespace fixtures
