// Writing a file so that its name never shows a partial file: the content goes to a temporary
// name in the same folder, which is renamed to the real name only when the writer succeeded.
// A failed write leaves an earlier file of that name as it was.
#pragma once

#include <functional>
#include <string>

namespace calmview {

struct TemporaryWriteCodes {
    int CannotCreate; // the temporary file cannot be made in the target's folder
    int CannotRename; // the finished file cannot take the target's name
};

// `write` gets the temporary name and returns 0 on success or its own failure code, which is
// passed on.
int WriteThroughTemporary(const std::string &name,
                          const std::function<int(const std::string &temporary)> &write,
                          TemporaryWriteCodes codes);

} // namespace calmview
