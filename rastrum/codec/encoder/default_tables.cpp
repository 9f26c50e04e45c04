// The example tables of T.81 Annex K, installed when the caller supplies no tables of its own.
#include <cstring>
#include <initializer_list>

#include "encoder.h"

namespace rastrum::encoder {

namespace {

// Tables K.1 and K.2 in zig-zag order.
const uint8_t kLuminanceQuant[64] = {
    16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40, //
    26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51, //
    56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87, //
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
// Same zig-zag order as the luminance table; InstallDefaultTables puts this one in slot 1 and the
// luminance table in slot 0.
const uint8_t kChrominanceQuant[64] = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Tables K.3 and K.4: DC luminance and chrominance.
const uint8_t kDcLuminanceCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// Each count is the number of codes of one length, 1 to 16. Both DC count tables sum to 12 (1 + 5
// + six 1s, and 3 + nine 1s), which is why one value list serves both.
const uint8_t kDcChrominanceCounts[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
// Shared by the luminance and chrominance DC descriptors; both counts tables sum to its 12
// entries.
const uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Table K.5: AC luminance.
const uint8_t kAcLuminanceCounts[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
// 162 entries: the luminance AC counts sum to 37 over lengths 1 to 15, plus 0x7d (125) at length
// 16.
const uint8_t kAcLuminanceValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// Table K.6: AC chrominance.
const uint8_t kAcChrominanceCounts[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
// The chrominance AC counts likewise sum to 43 over lengths 1 to 15, plus 0x77 (119), giving 162.
const uint8_t kAcChrominanceValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// Entry c is the table selector of component c. The first component uses table 0 and the other
// three use table 1. It is copied into both the DC and the AC selectors.
constexpr uint8_t kTableOfComponent[4] = {0, 1, 1, 1};

// The record's descriptors are not const (they also carry the caller's tables); the encoder only
// reads through them, so the defaults stay in read-only memory.
uint8_t *Table(const uint8_t *values) {
    return const_cast<uint8_t *>(values);
}

// True only when the caller set the flag and at least one descriptor carries values. A set flag
// with every descriptor empty still falls back to the defaults.
bool CallerQuantTables(const CodecState &state) {
    if (state.UseRawQuantTables == 0) {
        return false;
    }
    for (const RawQuantTable &table : state.RawQuantTables) {
        if (table.Values != nullptr) {
            return true;
        }
    }
    return false;
}

// A Huffman descriptor counts as supplied only when both its counts and its values are present;
// one pointer alone is not enough here.
bool CallerHuffmanTables(const CodecState &state) {
    if (state.UseRawHuffmanTables == 0) {
        return false;
    }
    for (const RawHuffmanTable &table : state.RawHuffmanTables) {
        if (table.Counts != nullptr && table.Values != nullptr) {
            return true;
        }
    }
    return false;
}

// Compares addresses, not contents: a caller's copy with equal values is not a default, and null
// matches none of the tables.
bool IsDefault(const uint8_t *values) {
    for (const uint8_t *table :
         {kLuminanceQuant, kChrominanceQuant, kDcLuminanceCounts, kDcChrominanceCounts, kDcValues,
          kAcLuminanceCounts, kAcLuminanceValues, kAcChrominanceCounts, kAcChrominanceValues}) {
        if (values == table) {
            return true;
        }
    }
    return false;
}

} // namespace

// Every slot of both arrays is checked, not only the counted ones.
void ForgetDefaultTables(CodecState &state) {
    for (RawQuantTable &table : state.RawQuantTables) {
        if (IsDefault(table.Values)) {
            table = RawQuantTable{};
        }
    }
    for (RawHuffmanTable &table : state.RawHuffmanTables) {
        // A descriptor is cleared whole when either pointer is built-in, so caller counts paired
        // with kDcValues are dropped too.
        if (IsDefault(table.Counts) || IsDefault(table.Values)) {
            table = RawHuffmanTable{};
        }
    }
}

// Quantisation and Huffman tables are decided separately, so a caller may supply one kind and get
// the built-in other kind.
void InstallDefaultTables(CodecState &state) {
    if (!CallerQuantTables(state)) {
        // Clearing the whole array first means slots 2 and 3 keep no pointer from an earlier set
        // of tables.
        std::memset(state.RawQuantTables, 0, sizeof state.RawQuantTables);
        state.RawQuantTables[0] = RawQuantTable{Table(kLuminanceQuant), 0};
        state.RawQuantTables[1] = RawQuantTable{Table(kChrominanceQuant), 1};
        state.QuantTableCount = 2;
        // With the count at 2, CheckTableSettings examines only slots 0 and 1.
        state.RawQuantTableCount = 2;
    }
    if (!CallerHuffmanTables(state)) {
        std::memset(state.RawHuffmanTables, 0, sizeof state.RawHuffmanTables);
        // Entries run DC, AC, DC, AC, because CheckTableSettings requires entry k to have class k
        // % 2.
        state.RawHuffmanTables[0] =
            RawHuffmanTable{Table(kDcLuminanceCounts), Table(kDcValues), 0, 0};
        state.RawHuffmanTables[1] =
            RawHuffmanTable{Table(kAcLuminanceCounts), Table(kAcLuminanceValues), 1, 0};
        state.RawHuffmanTables[2] =
            RawHuffmanTable{Table(kDcChrominanceCounts), Table(kDcValues), 0, 1};
        state.RawHuffmanTables[3] =
            RawHuffmanTable{Table(kAcChrominanceCounts), Table(kAcChrominanceValues), 1, 1};
        state.AcTableCount = 2;
        state.DcTableCount = 2;
        // This count is in pairs: CheckTableSettings walks 2 × 2 = 4 entries.
        state.RawHuffmanTableCount = 2;
        // Selectors are replaced only together with the built-in Huffman tables; with the caller's
        // own tables, the selectors already in the record stay.
        std::memcpy(state.DcTableOfComponent, kTableOfComponent, sizeof kTableOfComponent);
        std::memcpy(state.AcTableOfComponent, kTableOfComponent, sizeof kTableOfComponent);
    }
}

} // namespace rastrum::encoder
