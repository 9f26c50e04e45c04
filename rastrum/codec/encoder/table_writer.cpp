// The table writer: quantisation tables scaled for the quality, written and prepared for the
// quantiser; the sequential Huffman tables written and turned into encode tables.  Entropy-only
// writes prepare the same tables without writing them.
#include "encoder.h"
#include "forward_dct.h"
#include "huffman_encoder.h"
#include "marker_writer.h"

namespace rastrum::encoder {

namespace {

void Prepare(const CodecState &state, int16_t *entries) {
    if (state.DctMethod == 0) {
        PrepareQuantTableA(entries);
    } else {
        PrepareQuantTableB(entries);
    }
}

// Scales table j of RawQuantTables into quantisation record j, which the table's id reaches.
QuantTable &ScaleInto(CodecState &state, int32_t j) {
    const RawQuantTable &raw = state.RawQuantTables[j];
    QuantTable &table = state.QuantTables[j];
    table.TableId = raw.TableId;
    table.Precision = 0;
    ScaleQuantTable(state.Quality, raw.Values, table.Entries);
    state.QuantTableOfId[raw.TableId] = &table;
    return table;
}

// Pair k (RawHuffmanTables 2k and 2k + 1) goes to the DC and AC records k, reached by the ids
// of its two tables.
int32_t BuildSequentialTables(CodecState &state) {
    for (int32_t k = 0; k < state.RawHuffmanTableCount; ++k) {
        const RawHuffmanTable &dc = state.RawHuffmanTables[2 * k];
        const RawHuffmanTable &ac = state.RawHuffmanTables[2 * k + 1];
        state.DcTableOfId[dc.TableId] = &state.DcHuffmanTables[k];
        state.AcTableOfId[ac.TableId] = &state.AcHuffmanTables[k];
        if (const int32_t result = BuildEncodeTable(dc.Counts, dc.Values, state.DcHuffmanTables[k]);
            result != CODEC_SUCCESS) {
            return result;
        }
        if (const int32_t result = BuildEncodeTable(ac.Counts, ac.Values, state.AcHuffmanTables[k]);
            result != CODEC_SUCCESS) {
            return result;
        }
    }
    return CODEC_SUCCESS;
}

} // namespace

int32_t WriteTables(CodecState &state) {
    for (int32_t j = 0; j < state.RawQuantTableCount; ++j) {
        QuantTable &table = ScaleInto(state, j);
        if (const int32_t result =
                WriteQuantTable(state, state.RawQuantTables[j].TableId, table.Entries);
            result != CODEC_SUCCESS) {
            return result;
        }
        Prepare(state, table.Entries);
    }
    if (state.Progressive == 1) {
        return CODEC_SUCCESS; // progressive Huffman tables are written scan by scan
    }
    if (const int32_t result = WriteHuffmanTables(state); result != CODEC_SUCCESS) {
        return result;
    }
    return BuildSequentialTables(state);
}

// Entropy-only writes: tables already prepared on this record (by a tables-only write, for
// example) are kept as they are.
int32_t PrepareEarlierTables(CodecState &state) {
    for (int32_t j = 0; j < state.RawQuantTableCount; ++j) {
        if (state.QuantTableOfId[state.RawQuantTables[j].TableId] == nullptr) {
            Prepare(state, ScaleInto(state, j).Entries);
        }
    }
    return BuildSequentialTables(state);
}

} // namespace rastrum::encoder
