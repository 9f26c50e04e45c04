// What the processor offers beyond the x86-64 baseline, asked once.
#pragma once

namespace calmview {

// True when the processor runs AVX2 instructions and CALMVIEW_AVX2 is not "0".
bool Avx2Available();

} // namespace calmview
