// One fuzzed write: CodecWrite driven by a record and a pixel buffer made from arbitrary bytes.
// Shared by the encoder fuzzer and the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzing {

// Returns the result of the last CodecWrite (or of the refused set-up); never fails otherwise.
// Any access outside the buffers it hands to the codec is a finding of the sanitizers.
int32_t WriteOnce(const uint8_t *data, size_t size);

} // namespace fuzzing
