#include "safe_file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace calmview {

namespace {

// Unique among the threads of this process and, through the process id and a random start,
// among processes sharing a folder, also across machines on a shared file system.
std::string TemporaryName(const std::string &name) {
    static const uint64_t processTag = [] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ uint64_t(::getpid());
    }();
    static std::atomic<uint64_t> counter{0};
    const size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    char tag[48];
    std::snprintf(tag, sizeof tag, ".%016llx%04llx.part",
                  static_cast<unsigned long long>(processTag),
                  static_cast<unsigned long long>(counter.fetch_add(1) & 0xFFFF));
    return folder + "." + file + tag;
}

// Creates the temporary file, so that no other writer picks the same name; permissions follow
// the umask as for any new file.
bool Reserve(const std::string &temporary) {
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    return true;
}

} // namespace

int WriteThroughTemporary(const std::string &name,
                          const std::function<int(const std::string &temporary)> &write,
                          TemporaryWriteCodes codes) {
    std::string temporary;
    bool reserved = false;
    for (int attempt = 0; attempt < 8 && !reserved; ++attempt) {
        temporary = TemporaryName(name);
        reserved = Reserve(temporary);
        if (!reserved && errno != EEXIST) {
            break;
        }
    }
    if (!reserved) {
        return codes.CannotCreate;
    }
    int result = write(temporary);
    if (result == 0 && std::rename(temporary.c_str(), name.c_str()) != 0) {
        result = codes.CannotRename;
    }
    if (result != 0) {
        std::remove(temporary.c_str());
    }
    return result;
}

} // namespace calmview
