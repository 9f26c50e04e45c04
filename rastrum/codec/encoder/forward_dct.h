// The transform stage of the encoder: quality scaling of the quantisation tables, their
// preparation for the quantiser, and the forward DCT and quantiser routines of both methods.
// Blocks are 64 int16 in natural order, transformed and quantised in place.
#pragma once

#include <cstdint>

#include "rastrum.h"

namespace rastrum::encoder {

// The AAN scale factors folded into the method-A quantiser, by zig-zag position.
extern const int32_t kAanFactors[64];

// Scales a base table (64 values, zig-zag order) for a quality (below 1 counts as 1, above 100
// as 100) into 64 values 1..255 in the same order: the values the DQT segment carries.
void ScaleQuantTable(int32_t quality, const uint8_t *base, int16_t *scaled);

// Turn a scaled table (zig-zag order) in place into the quantiser's reciprocals in natural order,
// stored as unsigned 16-bit values: A folds in the AAN factors of ForwardDctA, B is 32768 / q.
void PrepareQuantTableA(int16_t *table);
void PrepareQuantTableB(int16_t *table);

// Forward DCT, method A: outputs 8 x s(u) x s(v) x F(u, v) (AAN scaling left in).
void ForwardDctA(int16_t *block);
// Forward DCT, method B: outputs F(u, v), rounded.
void ForwardDctB(int16_t *block);
// The same with AVX2, for records whose processor class gets the AVX2 routines.
void ForwardDctBAvx2(int16_t *block);
// ForwardDctBAvx2 followed by QuantizeAvx2 with `table`, in one pass; and the same for two
// blocks at once, each with its own table.
void ForwardDctQuantizeBAvx2(int16_t *block, const int16_t *table);
void ForwardDctQuantizeBPairAvx2(int16_t *first, const int16_t *firstTable, int16_t *second,
                                 const int16_t *secondTable);

// The quantiser of both methods: each coefficient x becomes (x * r + 16384) >> 15 with r the
// unsigned reciprocal at the same position, kept to 16 bits.
void Quantize(int16_t *block, const int16_t *table);
// The same with AVX2.
void QuantizeAvx2(int16_t *block, const int16_t *table);

} // namespace rastrum::encoder
