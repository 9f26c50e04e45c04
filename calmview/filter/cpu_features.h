// What the processor offers beyond the x86-64 baseline, asked once.
#pragma once

namespace calmview {

// True when the processor runs AVX2 instructions.
bool Avx2Available();

} // namespace calmview
