// Building the 11-bit AC look-up from a decoding table.  Codes of up to 8 bits come from the
// table's combined 8-bit look-up, codes of 9 to 11 bits from the same per-length search the
// block decoders run, so that a table of any content decodes alike through both.
#include "wide_ac_table.h"

#include <iterator>

namespace rastrum {

namespace {

uint32_t WideEntry(int32_t codeLength, int32_t symbol, int32_t index) {
    const int32_t size = symbol & 15;
    const int32_t run = (symbol >> 4) & 15;
    const int32_t total = codeLength + size;
    uint32_t entry = static_cast<uint32_t>((size << 12) | (run << 8) | total);
    if (size == 0 || total > kWideLookupBits) {
        return entry | kWideEntryOther;
    }
    int32_t value = (index >> (kWideLookupBits - total)) & ((1 << size) - 1);
    if (value < (1 << (size - 1))) {
        value -= (1 << size) - 1;
    }
    return entry | (static_cast<uint32_t>(value) << 16);
}

} // namespace

void BuildWideAcTable(const HuffmanTable &table, WideAcTable &wide) {
    constexpr int32_t kIndexCount = 1 << kWideLookupBits;
    constexpr int32_t kShortBits = 8;
    for (int32_t index = 0; index < kIndexCount; ++index) {
        const int32_t fast = table.FastLookup[index >> (kWideLookupBits - kShortBits)];
        if (fast != 0) {
            const int32_t size = (fast >> 12) & 15;
            const int32_t run = (fast >> 8) & 15;
            wide.Entries[index] = WideEntry((fast & 255) - size, (run << 4) | size, index);
            continue;
        }
        // The search from length 9 as far as the index reaches; past it the decoder searches on.
        uint32_t entry = kWideEntryOther;
        for (int32_t length = kShortBits + 1; length <= kWideLookupBits; ++length) {
            const int32_t code = index >> (kWideLookupBits - length);
            if (table.MaxCode[length] >= code) {
                // A table that is not canonical may point outside its symbols; the decoder's
                // search then meets that code itself.
                const int32_t at = table.FirstSymbol[length] + code - table.MinCode[length];
                if (at >= 0 && at < static_cast<int32_t>(std::size(table.Symbols))) {
                    entry = WideEntry(length, table.Symbols[at], index);
                }
                break;
            }
        }
        wide.Entries[index] = entry;
    }
}

} // namespace rastrum
