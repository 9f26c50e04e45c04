// Feeds arbitrary bytes to CodecWrite: picture sizes, row strides (also bottom-up), pixel
// layouts and coded colours, sampling, quality, both transform methods, caller tables, comments,
// restart intervals, writes stopped after every MCU, progressive writes, raw planes, memory
// targets of every size and full files.  Every input must end in a result code without any
// access outside the buffers handed to the codec.
#include <cstddef>
#include <cstdint>

#include "write_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 16)) {
        return -1;
    }
    fuzzing::WriteOnce(data, size);
    return 0;
}
