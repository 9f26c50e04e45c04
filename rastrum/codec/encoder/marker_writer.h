// The marker segments the encoder writes.  Each writer builds one segment and hands it to the
// PutBytes slot, which first completes any pending entropy-coded bits.  Multi-byte numbers are
// big-endian and taken from the low 16 bits of their source.  Each returns 0 or the first
// error (-5, -6, -23, -25, -28).
#pragma once

#include <cstdint>

#include "rastrum.h"

namespace rastrum::encoder {

int32_t WriteSoi(CodecState &state);
int32_t WriteEoi(CodecState &state);
int32_t WriteJfifSegment(CodecState &state);
int32_t WriteAdobeSegment(CodecState &state, uint8_t transform);
// The caller's CommentText (CommentSize bytes, at most 65531), or the library banner when no
// text is set.
int32_t WriteComment(CodecState &state);
// One DQT segment of 8-bit precision: 64 values in the order given (zig-zag).
int32_t WriteQuantTable(CodecState &state, uint8_t id, const int16_t *values);
// One DHT segment holding the 2 x RawHuffmanTableCount tables of RawHuffmanTables.
int32_t WriteHuffmanTables(CodecState &state);
// One DHT segment holding one table.
int32_t WriteHuffmanTable(CodecState &state, const uint8_t *counts, const uint8_t *values,
                          uint8_t tableClass, uint8_t id);
int32_t WriteFrameHeader(CodecState &state);
int32_t WriteProgressiveFrameHeader(CodecState &state);
int32_t WriteRestartInterval(CodecState &state);
int32_t WriteScanHeader(CodecState &state, int32_t count, const uint8_t *dcIds,
                        const uint8_t *acIds);
int32_t WriteProgressiveScanHeader(CodecState &state, const ScanHeader &scan, const uint8_t *dcIds,
                                   const uint8_t *acIds);
// RSTn for n 0..7; -25 for any other n.
int32_t WriteRestartMarker(CodecState &state, int32_t n);

} // namespace rastrum::encoder
