// Forward DCT and quantisation of the blocks of one MCU, as the record's routines give them.
#pragma once

#include <cstdint>

#include "dispatch_table.h"

namespace rastrum::encoder {

// Transforms and quantises the blocks of the MCU in `blocks`: component c has blockCounts[c]
// blocks, quantised with the reciprocals tables[c].  With the AVX2 method-B pair the blocks go
// through the fused AVX2 routines two at a time; any other pair runs block by block.
void TransformMcu(const DispatchTable &dispatch, int16_t *blocks, int32_t components,
                  const int32_t *blockCounts, const int16_t *const *tables);

} // namespace rastrum::encoder
