// The progressive encoder's stages: the fixed scan scripts, the coefficient store, the optimal
// Huffman tables of T.81 K.2, and the two passes over each scan (counting the symbols, then
// coding them).
#pragma once

#include <cstdint>

#include "rastrum.h"

namespace rastrum::encoder {

inline constexpr int32_t kMostScans = 11;
inline constexpr int32_t kEobRunLimit = 32767;
// Correction bits of an AC refinement scan are buffered up to this many (one byte each).
inline constexpr int32_t kCorrectionBitLimit = 1000;

// The scans of one progressive write, held without allocation.
struct ScanScript {
    int32_t Count = 0;
    ScanHeader Scans[kMostScans] = {};
    ScanComponent Components[kMostScans][4] = {};
};

// The script for JpegChannels and JpegColour; -8 when there is none.
int32_t BuildScanScript(const CodecState &state, ScanScript &script);

// Fills CoefficientStore with every MCU transformed and quantised (blocks in work-area order,
// coefficients in natural order).  -18 when a component has no prepared quantisation table.
int32_t ComputeCoefficients(CodecState &state);

// Symbol counts of one scan, by Huffman table id; symbol 256 is the code point kept free.
struct SymbolCounts {
    int64_t Counts[4][257];
};

// The counting pass: every symbol the coding pass would write, counted for its table id.
// 0, or -21 for a coefficient no size category holds.
int32_t GatherScanStatistics(const CodecState &state, const ScanHeader &scan, SymbolCounts &counts);

// The coding pass with the encode tables in DcHuffmanTables / AcHuffmanTables by table id.
// Ends the scan with the pending end-of-band run, the last byte completed with 0-bits.
int32_t EncodeProgressiveScan(CodecState &state, const ScanHeader &scan);

// T.81 K.2 for 257 symbols (ties of the smallest count go to the larger symbol), code lengths
// limited to 16 bits, one code point kept free.  Fills the 16 counts and the values of a
// DHT-form table and returns the number of values.
int32_t BuildOptimalTable(const int64_t counts[257], uint8_t bits[16], uint8_t values[256]);

} // namespace rastrum::encoder
