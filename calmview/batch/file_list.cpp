/*
 * Reads plain name lists, turns all names into one sorted list without repeats, and picks the
 * positions that one shard takes from it.
 */
#include "file_list.h"

#include <algorithm>

namespace calmview::batch {

std::vector<std::string> ReadFileList(std::istream &list) {
    std::vector<std::string> names;
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            names.push_back(line);
        }
    }
    return names;
}

std::vector<std::string> SortedInputList(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    // unique drops only adjacent repeats, so it needs the sort first; names are compared as text,
    // so "a/x.jpg" and "./a/x.jpg" both stay.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<size_t> ShardPositions(size_t count, int shardIndex, int shardCount) {
    std::vector<size_t> positions;
    // With count 10, index 1 and shard count 3 this gives 1, 4, 7; an index at or past count gives
    // none.
    for (size_t at = size_t(shardIndex); at < count; at += size_t(shardCount)) {
        positions.push_back(at);
    }
    return positions;
}

} // namespace calmview::batch
