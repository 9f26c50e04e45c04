#include "cpu_features.h"

#include <cstdlib>
#include <cstring>

namespace calmview {

bool Avx2Available() {
    // CALMVIEW_AVX2=0 keeps the filters on their plain routines on any processor, so that a
    // machine with AVX2 can show that both forms give the same bytes.
    static const bool available = [] {
        const char *setting = std::getenv("CALMVIEW_AVX2");
        const bool refused = setting != nullptr && std::strcmp(setting, "0") == 0;
        return !refused && __builtin_cpu_supports("avx2");
    }();
    return available;
}

} // namespace calmview
