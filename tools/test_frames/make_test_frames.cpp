// Writes interlaced test frames with their truth as 24-bit BMP files, for looking at them or for
// running calmview-batch on them:
//   make_test_frames DIR [WIDTH HEIGHT]
// gives DIR/<scene>_<motion>_frame.bmp and DIR/<scene>_<motion>_truth.bmp for every scene and
// the motions clean, moved and panned (default 720 x 576).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "interlaced_frames.h"
#include "photographs.h"

namespace {

// Writes the lowest byte first, as BMP headers need: 54 over 4 bytes gives 0x36, 0, 0, 0.
void PutLittleEndian(std::ofstream &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(char((value >> (8 * i)) & 0xFF));
    }
}

// Each row is padded to a multiple of 4 bytes: a width of 721 gives 2163 bytes, rounded up to
// 2164. The header is 14 file bytes plus a 40-byte info header, so the pixels start at offset 54.
bool WriteBmp(const std::string &name, const test_frames::Picture &picture) {
    const uint32_t stride = (uint32_t(picture.Width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(picture.Height);
    std::ofstream out(name, std::ios::binary);
    out.write("BM", 2);
    PutLittleEndian(out, 54 + imageSize, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 54, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, uint32_t(picture.Width), 4);
    PutLittleEndian(out, uint32_t(picture.Height), 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 24, 2);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, imageSize, 4);
    PutLittleEndian(out, 3780, 4); // 96 dpi
    PutLittleEndian(out, 3780, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 0, 4);
    const std::string padding(stride - uint32_t(picture.Width) * 3, '\0');
    // A positive height in the header means rows are stored bottom-up, while Picture rows are
    // top-down, so they are written in reverse order.
    for (int y = picture.Height - 1; y >= 0; --y) {
        out.write(reinterpret_cast<const char *>(picture.Bgr.data()) +
                      size_t(y) * size_t(picture.Width) * 3,
                  std::streamsize(picture.Width) * 3);
        out.write(padding.data(), std::streamsize(padding.size()));
    }
    // The stream's state covers both a failed open and a failed write, so either one returns
    // false.
    return bool(out);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s DIR [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // atoi gives 0 for text that is not a number, and the range check below then rejects it.
    const int width = argc == 4 ? std::atoi(argv[2]) : 720;
    const int height = argc == 4 ? std::atoi(argv[3]) : 576;
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "the size must be 1..8192 pixels each way\n");
        return 2;
    }
    std::error_code error;
    // The error_code overload does not throw. If the folder cannot be made, the first WriteBmp
    // fails and the program exits with 1.
    std::filesystem::create_directories(folder, error);
    const auto scenes = test_frames::Photographs();
    for (size_t i = 0; i < scenes.size(); ++i) {
        for (auto motion : {test_frames::Motion::None, test_frames::Motion::MovedObjects,
                            test_frames::Motion::CameraPan}) {
            // The scene index is passed so that each scene gets its own pan step.
            const auto frame = test_frames::MakeTestFrame(scenes[i], i, motion, width, height);
            const std::string stem =
                folder + "/" + scenes[i].Name + "_" + test_frames::MotionName(motion);
            // Exit code 1 means a file could not be written, while 2 means bad arguments. If the
            // frame fails, the truth is not attempted.
            if (!WriteBmp(stem + "_frame.bmp", frame.Frame) ||
                !WriteBmp(stem + "_truth.bmp", frame.Truth)) {
                std::fprintf(stderr, "cannot write %s_*.bmp\n", stem.c_str());
                return 1;
            }
            std::printf("%s_frame.bmp, %s_truth.bmp\n", stem.c_str(), stem.c_str());
        }
    }
    return 0;
}
