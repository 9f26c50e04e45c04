// Optimal Huffman tables from symbol counts (T.81 Annex K.2).
#include <algorithm>
#include <cstring>
#include <limits>

#include "progressive.h"

namespace rastrum::encoder {

namespace {

constexpr int32_t kSymbols = 257;
constexpr int32_t kReserved = 256;

// The symbol with the smallest non-zero count, ties going to the largest symbol; -1 if none.
int32_t Smallest(const int64_t frequency[kSymbols], int32_t excluded) {
    int32_t found = -1;
    int64_t smallest = std::numeric_limits<int64_t>::max();
    for (int32_t i = 0; i < kSymbols; ++i) {
        if (frequency[i] != 0 && frequency[i] <= smallest && i != excluded) {
            smallest = frequency[i];
            found = i;
        }
    }
    return found;
}

} // namespace

int32_t BuildOptimalTable(const int64_t counts[257], uint8_t bits[16], uint8_t values[256]) {
    int64_t frequency[kSymbols];
    std::memcpy(frequency, counts, sizeof frequency);
    frequency[kReserved] = 1;
    int32_t codeSize[kSymbols] = {};
    int32_t next[kSymbols];
    for (int32_t &link : next) {
        link = -1;
    }

    for (;;) {
        int32_t first = Smallest(frequency, -1);
        int32_t second = Smallest(frequency, first);
        if (second < 0) {
            break;
        }
        frequency[first] += frequency[second];
        frequency[second] = 0;
        ++codeSize[first];
        while (next[first] >= 0) {
            first = next[first];
            ++codeSize[first];
        }
        next[first] = second;
        ++codeSize[second];
        while (next[second] >= 0) {
            second = next[second];
            ++codeSize[second];
        }
    }

    // Code sizes cannot exceed the number of symbols; counts of every size are kept so that no
    // distribution of counts can overflow them.
    int32_t sizeCounts[kSymbols + 1] = {};
    int32_t longest = 0;
    for (int32_t i = 0; i < kSymbols; ++i) {
        if (codeSize[i] > 0) {
            ++sizeCounts[codeSize[i]];
            longest = std::max(longest, codeSize[i]);
        }
    }
    // T.81 Figure K.3: codes longer than 16 bits are moved up the tree.
    for (int32_t i = longest; i > 16; --i) {
        while (sizeCounts[i] > 0) {
            int32_t j = i - 2;
            while (sizeCounts[j] == 0) {
                --j;
            }
            sizeCounts[i] -= 2;
            sizeCounts[i - 1] += 1;
            sizeCounts[j + 1] += 2;
            sizeCounts[j] -= 1;
        }
    }
    // The reserved code point gives up the longest code.
    int32_t last = 16;
    while (last > 0 && sizeCounts[last] == 0) {
        --last;
    }
    if (last > 0) {
        --sizeCounts[last];
    }
    for (int32_t size = 1; size <= 16; ++size) {
        bits[size - 1] = static_cast<uint8_t>(sizeCounts[size]);
    }

    // T.81 Figure K.4: symbols by their first code size, then by value.
    int32_t count = 0;
    for (int32_t size = 1; size <= longest; ++size) {
        for (int32_t symbol = 0; symbol < kReserved; ++symbol) {
            if (codeSize[symbol] == size) {
                values[count++] = static_cast<uint8_t>(symbol);
            }
        }
    }
    return count;
}

} // namespace rastrum::encoder
