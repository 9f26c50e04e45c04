// The encoder driver: set-up, the header writer with its table writer, the sequential image
// encoder with its MCU loops, and the hand-over to the progressive encoder.  Every operation
// returns 0 or a result code (1 when a write stopped early at the caller's request).
#pragma once

#include <cstdint>

#include "rastrum.h"

namespace rastrum::encoder {

// The checks a fresh write needs beyond the caller-side parameter check, made on the inner
// record before any file is created or byte written: settings that would make the stream
// unreadable or make the encoder reach outside the record or the caller's pixel buffer.
int32_t CheckWriteSettings(const CodecState &state, int32_t mode);
// The same for the tables the set-up leaves in place (the caller's or the defaults).
int32_t CheckTableSettings(const CodecState &state);

// Default tables (unless the caller supplied its own), colour conversion flag, component
// records and frame geometry; run at the start of every write call.  The outer record's
// ColourConversionWanted chooses the quantisation tables of subsampled layouts.
void EncoderSetUp(CodecProperties &record);
void InstallDefaultTables(CodecState &state);
// Clears the table descriptors that point at the built-in tables.  Every write call ends with
// it: a read fills the buffers of non-empty descriptors with the tables it finds, and the
// built-in tables must never be written into (the next write installs them again).
void ForgetDefaultTables(CodecState &state);

// Everything a write call does after the set-up: the header of a fresh write, then the image
// for modes 8, 9, 12 and 13.  Sets JpegBufferSize of the inner record on success.
int32_t EncodeImage(CodecState &state);

// Opens the output stream and writes the header of the current mode.
int32_t WriteHeader(CodecState &state);
// Writes the quantisation tables (scaled and prepared) and, for sequential writes, the Huffman
// tables with their encode tables.
int32_t WriteTables(CodecState &state);
// The tables of an entropy-only write: quantisation tables not yet prepared on this record are
// scaled and prepared, the sequential encode tables built; nothing is written.
int32_t PrepareEarlierTables(CodecState &state);

// The image of a sequential write, continued where an earlier call stopped.
int32_t EncodeSequential(CodecState &state);
// The MCU loop, without and with restart markers; 1 when the caller asked to stop.
int32_t EncodeMcus(CodecState &state, ScanHeader &scan);
int32_t EncodeMcusWithRestarts(CodecState &state, ScanHeader &scan);

// The image of a progressive write (always in one call).
int32_t EncodeProgressive(CodecState &state);

// Fills the work area with the MCU at (column, row) from the caller's raw planes: plane c is
// McusPerRow x H x 8 values wide and holds 8 x V rows per MCU row.  When the planes hold
// samples (a non-zero flag word) 128 is subtracted from every value.
void CopyMcuFromPlanes(CodecState &state, int32_t column, int32_t row);

// The first pixel row of the picture: the buffer's first row, or its last for bottom-up rows.
uint8_t *TopPixelRow(const CodecState &state);

} // namespace rastrum::encoder
