// The AC look-up of the wide block decoder: indexed by the next 11 bits, one entry gives a short
// symbol's run, its size, the code and value bits it takes and, when those fit in the 11 bits,
// its extended value.  It belongs to one decode (built when a scan starts), not to the table
// record, whose 8-bit look-ups stay as they are.
#pragma once

#include <cstdint>

#include "rastrum.h"

namespace rastrum {

inline constexpr int32_t kWideLookupBits = 11;

// Entry layout: bits 0-5 the code and value bits taken, bits 8-11 the run, bits 12-15 the size,
// bits 16-31 the extended value.  kWideEntryOther marks entries the one-look-up step cannot
// finish: an end of block or a run of 16 zeros, value bits beyond the 11 (value 0 then), and
// codes longer than 11 bits (taken bits 0 then: the decoder searches from length 9 on).
inline constexpr uint32_t kWideEntryOther = 0x80;

struct WideAcTable {
    uint32_t Entries[1 << kWideLookupBits];
};

// Fills `wide` so that every entry gives what the 8-bit look-up and the per-length search of
// `table` give for codes starting with its 11 bits.
void BuildWideAcTable(const HuffmanTable &table, WideAcTable &wide);

} // namespace rastrum
