#include "cpu_features.h"

namespace calmview {

bool Avx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

} // namespace calmview
