// The input list of calmview-batch: names from the command line and from lists, sorted, and
// the share of it one shard takes.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace calmview::batch {

// One path per line; empty lines are skipped and a carriage return before the line end is
// dropped, so lists written on Windows work too.
std::vector<std::string> ReadFileList(std::istream &list);

// Sorted by bytes, each name once: every machine that sorts the same list gets the same order.
std::vector<std::string> SortedInputList(std::vector<std::string> names);

// Positions K, K + N, K + 2N, ... (counted from 0) of the sorted list: N shards together take
// every file exactly once.
std::vector<size_t> ShardPositions(size_t count, int shardIndex, int shardCount);

} // namespace calmview::batch
