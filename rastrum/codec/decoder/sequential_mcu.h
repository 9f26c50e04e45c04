// One MCU of a sequential scan: its blocks decoded in scan order into WorkArea, each then
// dequantised or copied to the raw planes; or the same blocks only walked to keep the stream
// and the predictions in step.
#pragma once

#include <cstdint>
#include <memory>

#include "rastrum.h"
#include "scan_geometry.h"
#include "wide_ac_table.h"

namespace rastrum {

struct SequentialBlockPlan {
    const HuffmanTable *Dc = nullptr;
    const HuffmanTable *Ac = nullptr;
    const WideAcTable *WideAc = nullptr; // with the wide block decoder only
    int32_t *Predictor = nullptr;
    const int16_t *Quant = nullptr;
    int32_t FrameIndex = 0;
    int32_t BlocksPerRow = 1; // H of the component (1 for a single-component scan)
    int32_t BlockRows = 1;    // V of the component (1 for a single-component scan)
    int32_t ColumnInMcu = 0;  // k
    int32_t RowInMcu = 0;     // i
};

struct SequentialMcuPlan {
    int32_t Count = 0;
    bool Raw = false;
    SequentialBlockPlan Blocks[kMaxMcuBlocks];
    // The wide look-ups of the scan's AC tables, one per component at most, when the record's
    // table holds the wide block decoder.
    std::unique_ptr<WideAcTable[]> WideAcTables;
};

// Lists the blocks of one MCU of a scan that SequentialGeometry accepted, and builds the wide
// AC look-ups where the wide block decoder will use them.
void PlanSequentialMcu(const CodecState &state, ScanHeader &scan, const ScanGeometry &geometry,
                       SequentialMcuPlan &plan);

// Decodes the MCU at (column, row) into WorkArea; 0 or the block decoder's negative result.
int32_t DecodeSequentialMcu(CodecState &state, const SequentialMcuPlan &plan, int32_t column,
                            int32_t row);

// The MCU's blocks as DecodeBlockWide decodes them, with the plan's wide AC look-ups (every
// block has one) and one bit reader for the whole MCU, into consecutive blocks of `workArea`.
// 0 or the first negative result; `decoded` counts the blocks decoded before it.
int32_t DecodeMcuWideTable(CodecStream &stream, const SequentialMcuPlan &plan, int16_t *workArea,
                           int32_t &decoded);

// Walks the MCU's blocks with SkipBlock, using the first block of WorkArea as scratch space.
int32_t SkipSequentialMcu(CodecState &state, const SequentialMcuPlan &plan);

} // namespace rastrum
