// Sets RASTRUM_USECPU (which CodecInit reads) for the lifetime of the object, or removes it for
// a null value, and restores the variable as it was afterwards.
#pragma once

#include <cstdlib>
#include <string>

namespace fixtures {

class UseCpuVariable {
  public:
    explicit UseCpuVariable(const char *value) {
        const char *previous = std::getenv(kName);
        hadPrevious_ = previous != nullptr;
        if (hadPrevious_) {
            previous_ = previous;
        }
        if (value == nullptr) {
            unsetenv(kName);
        } else {
            setenv(kName, value, 1);
        }
    }
    ~UseCpuVariable() {
        if (hadPrevious_) {
            setenv(kName, previous_.c_str(), 1);
        } else {
            unsetenv(kName);
        }
    }
    UseCpuVariable(const UseCpuVariable &) = delete;
    UseCpuVariable &operator=(const UseCpuVariable &) = delete;

  private:
    static constexpr const char *kName = "RASTRUM_USECPU";
    bool hadPrevious_ = false;
    std::string previous_;
};

} // namespace fixtures
