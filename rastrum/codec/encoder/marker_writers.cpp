// The marker segment writers (except the comment, which has its own file).
#include "marker_writer.h"

#include "dispatch_table.h"

namespace rastrum::encoder {

namespace {

// The most values one table may list; a table with more is refused before it is written.
constexpr int32_t kMaxTableValues = 307;
// The Segment buffer below is sized for this many tables.
constexpr int32_t kMaxTablesPerSegment = 8;

// A segment under construction, with room for the largest one written here (a DHT of eight
// tables at their limit).
class Segment {
  public:
    // Only the low 8 bits of the value are kept, so Word(0x1234) writes 0x12 then 0x34, and any
    // bits above 16 are dropped.
    void Byte(int32_t value) { bytes_[size_++] = static_cast<uint8_t>(value); }
    void Word(int32_t value) {
        Byte(value >> 8);
        Byte(value);
    }
    void Bytes(const uint8_t *values, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            Byte(values[i]);
        }
    }
    // The whole segment goes to the PutBytes slot in one call, so each writer makes exactly one
    // hand-off.
    int32_t Put(CodecState &state) const {
        return state.Stream.Dispatch->PutBytes(state, bytes_, size_);
    }

  private:
    // Room for 2 marker bytes, 2 length bytes and, per table, 1 class/id byte, 16 counts and up to
    // 307 values: 4 + 8 × 324 = 2596 bytes.
    uint8_t bytes_[4 + kMaxTablesPerSegment * (17 + kMaxTableValues)];
    int32_t size_ = 0;
};

// Sums the sixteen per-length code counts. Each count is a byte, so the total can reach 16 × 255 =
// 4080; the callers check it against the value limit before building a segment.
int32_t CountValues(const uint8_t *counts) {
    int32_t total = 0;
    for (int32_t length = 0; length < 16; ++length) {
        total += counts[length];
    }
    return total;
}

void TableBytes(Segment &segment, const uint8_t *counts, const uint8_t *values, int32_t total,
                uint8_t tableClass, uint8_t id) {
    // Class in the high nibble, id in the low one; for example, class 1 with id 0 gives 0x10.
    segment.Byte(tableClass * 16 + id);
    segment.Bytes(counts, 16);
    segment.Bytes(values, total);
}

// The length counts 2 length bytes, 1 precision byte, 2 height bytes, 2 width bytes and 1 count
// byte, then 3 bytes per component; three components give 17.
int32_t FrameHeader(CodecState &state, uint8_t marker, bool countFromZero) {
    const int32_t count = state.ComponentCount;
    Segment segment;
    segment.Byte(0xFF);
    segment.Byte(marker);
    segment.Word(8 + 3 * count);
    segment.Byte(state.FramePrecision);
    segment.Word(state.FrameHeight);
    segment.Word(state.FrameWidth);
    segment.Byte(count);
    for (int32_t c = 0; c < count; ++c) {
        const FrameComponent &component = state.Components[c];
        // A lone component is always written with id 0 and 1x1 sampling, whatever its stored
        // factors. Otherwise ids start at 0 (progressive) or 1 (baseline), matching the ids the
        // scan headers below write.
        if (count == 1) {
            segment.Byte(0);
            segment.Byte(0x11);
        } else {
            segment.Byte(countFromZero ? c : c + 1);
            segment.Byte(component.HSampling * 16 + component.VSampling);
        }
        segment.Byte(component.QuantSelector);
    }
    return segment.Put(state);
}

} // namespace

int32_t WriteSoi(CodecState &state) {
    static const uint8_t kSoi[2] = {0xFF, 0xD8};
    return state.Stream.Dispatch->PutBytes(state, kSoi, 2);
}

int32_t WriteEoi(CodecState &state) {
    static const uint8_t kEoi[2] = {0xFF, 0xD9};
    return state.Stream.Dispatch->PutBytes(state, kEoi, 2);
}

int32_t WriteJfifSegment(CodecState &state) {
    static const uint8_t kIdentifier[5] = {'J', 'F', 'I', 'F', 0};
    Segment segment;
    segment.Byte(0xFF);
    segment.Byte(0xE0);
    // 2 length bytes + 5 identifier + 2 version + 1 units + 4 density + 2 thumbnail-size bytes =
    // 16.
    segment.Word(16);
    segment.Bytes(kIdentifier, 5);
    segment.Word(state.JfifVersion);
    segment.Byte(state.JfifUnits);
    segment.Word(state.JfifXDensity);
    segment.Word(state.JfifYDensity);
    segment.Byte(0); // no thumbnail
    segment.Byte(0);
    return segment.Put(state);
}

int32_t WriteAdobeSegment(CodecState &state, uint8_t transform) {
    static const uint8_t kIdentifier[5] = {'A', 'd', 'o', 'b', 'e'};
    Segment segment;
    segment.Byte(0xFF);
    segment.Byte(0xEE);
    // 2 length bytes + 5 identifier + 2 version + 2 + 2 flags + 1 transform = 14.
    segment.Word(14);
    segment.Bytes(kIdentifier, 5);
    segment.Word(state.AdobeVersion);
    segment.Word(state.AdobeFlags0);
    segment.Word(state.AdobeFlags1);
    segment.Byte(transform);
    return segment.Put(state);
}

int32_t WriteQuantTable(CodecState &state, uint8_t id, const int16_t *values) {
    Segment segment;
    segment.Byte(0xFF);
    segment.Byte(0xDB);
    // 2 length bytes + 1 precision/id byte + 64 values; the zero high nibble of the id byte marks
    // 8-bit precision.
    segment.Word(67);
    segment.Byte(id);
    for (int i = 0; i < 64; ++i) {
        segment.Byte(values[i]);
    }
    return segment.Put(state);
}

int32_t WriteHuffmanTables(CodecState &state) {
    // Every table's size is checked and the length summed before anything is built, so an
    // oversized table makes the call fail with nothing written. The length starts at 2 for the
    // length field itself.
    const int32_t tables = 2 * state.RawHuffmanTableCount;
    int32_t length = 2;
    for (int32_t k = 0; k < tables; ++k) {
        const int32_t total = CountValues(state.RawHuffmanTables[k].Counts);
        if (total > kMaxTableValues) {
            return CODEC_BAD_HUFFMAN_TABLE;
        }
        length += 17 + total;
    }
    Segment segment;
    segment.Byte(0xFF);
    segment.Byte(0xC4);
    segment.Word(length);
    for (int32_t k = 0; k < tables; ++k) {
        const RawHuffmanTable &table = state.RawHuffmanTables[k];
        TableBytes(segment, table.Counts, table.Values, CountValues(table.Counts), table.TableClass,
                   table.TableId);
    }
    return segment.Put(state);
}

int32_t WriteHuffmanTable(CodecState &state, const uint8_t *counts, const uint8_t *values,
                          uint8_t tableClass, uint8_t id) {
    const int32_t total = CountValues(counts);
    // A single table here may hold at most 305 values. The length is 19 + total: 2 length bytes, 1
    // class/id byte and 16 counts.
    if (total > kMaxTableValues - 2) {
        return CODEC_BAD_HUFFMAN_TABLE;
    }
    Segment segment;
    segment.Byte(0xFF);
    segment.Byte(0xC4);
    segment.Word(19 + total);
    TableBytes(segment, counts, values, total, tableClass, id);
    return segment.Put(state);
}

int32_t WriteFrameHeader(CodecState &state) {
    return FrameHeader(state, 0xC0, false);
}

int32_t WriteProgressiveFrameHeader(CodecState &state) {
    return FrameHeader(state, 0xC2, true);
}

int32_t WriteRestartInterval(CodecState &state) {
    Segment segment;
    segment.Byte(0xFF);
    segment.Byte(0xDD);
    segment.Word(4);
    segment.Word(state.RestartInterval);
    return segment.Put(state);
}

int32_t WriteScanHeader(CodecState &state, int32_t count, const uint8_t *dcIds,
                        const uint8_t *acIds) {
    Segment segment;
    segment.Byte(0xFF);
    segment.Byte(0xDA);
    // 2 length bytes, 1 count byte and 3 spectral/approximation bytes, plus 2 per component.
    segment.Word(6 + 2 * count);
    segment.Byte(count);
    for (int32_t c = 0; c < count; ++c) {
        // Same ids as the baseline frame header: 0 for a lone component, 1, 2, … otherwise.
        segment.Byte(count == 1 ? 0 : c + 1);
        segment.Byte(dcIds[c] * 16 + acIds[c]);
    }
    // Ss 0, Se 63 and Ah = Al = 0 give one sequential scan of all 64 coefficients.
    segment.Byte(0);  // Ss
    segment.Byte(63); // Se
    segment.Byte(0);  // Ah, Al
    return segment.Put(state);
}

int32_t WriteProgressiveScanHeader(CodecState &state, const ScanHeader &scan, const uint8_t *dcIds,
                                   const uint8_t *acIds) {
    const int32_t count = scan.ScanComponentCount;
    Segment segment;
    segment.Byte(0xFF);
    segment.Byte(0xDA);
    segment.Word(6 + 2 * count);
    segment.Byte(count);
    for (int32_t i = 0; i < count; ++i) {
        // The id written is the frame index, matching the progressive frame header's ids counted
        // from zero. The table ids are looked up by that index, not by position in the scan.
        const int32_t c = scan.Components[i].FrameIndex;
        segment.Byte(c);
        segment.Byte(dcIds[c] * 16 + acIds[c]);
    }
    segment.Byte(scan.SpectralStart);
    segment.Byte(scan.SpectralEnd);
    // ApproxHigh 1 with ApproxLow 0 gives 0x10.
    segment.Byte(scan.ApproxHigh * 16 + scan.ApproxLow);
    return segment.Put(state);
}

int32_t WriteRestartMarker(CodecState &state, int32_t n) {
    if (n < 0 || n > 7) {
        return CODEC_BAD_RST_MARKER;
    }
    // 0xD0 + n gives RST0..RST7; n = 3 writes FF D3.
    const uint8_t marker[2] = {0xFF, static_cast<uint8_t>(0xD0 + n)};
    return state.Stream.Dispatch->PutBytes(state, marker, 2);
}

} // namespace rastrum::encoder
