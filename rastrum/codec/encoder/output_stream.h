// The encoder's output stream: bytes go straight into the caller's memory, or through the
// record's 4096-byte file buffer into the file.  Entropy-coded bits are collected in a 64-bit
// word and stored 32 at a time, with a 0x00 byte stuffed after every 0xFF; marker segments are
// put as raw bytes after the pending bits have been completed.
#pragma once

#include <cstdint>
#include <cstring>

#include "rastrum.h"

namespace rastrum::encoder {

// A copy of the stream's pending bits and position that the block coders keep in local
// variables while they code, so that the compiler can hold them in registers (stores through a
// byte pointer would otherwise force every stream field to be reloaded); SaveBitWriter writes it
// back.  Pending bits sit at the low end of Bits, oldest first, Free counts the bits still free
// in the 64-bit word; a full word is stored as 8 bytes at once.
struct BitWriter {
    uint64_t Bits;
    int32_t Free;
    uint8_t *Pos;
    uint8_t *End;
    CodecStream *Stream;
};

inline BitWriter LoadBitWriter(CodecStream &stream) {
    return BitWriter{stream.BitAccumulator, 64 - stream.BitCount, stream.StreamPos,
                     stream.StreamEnd, &stream};
}

// Adds to StreamByteCount, which stops at the largest int32 rather than wrapping for outputs
// of more than 2 GiB (only files can be that large).
inline void CountBytes(CodecStream &stream, int64_t added) {
    const int64_t total = int64_t{stream.StreamByteCount} + added;
    stream.StreamByteCount = static_cast<int32_t>(total < INT32_MAX ? total : INT32_MAX);
}

inline void SaveBitWriter(const BitWriter &writer) {
    CodecStream &stream = *writer.Stream;
    CountBytes(stream, writer.Pos - stream.StreamPos);
    stream.BitAccumulator = writer.Bits;
    stream.BitCount = 64 - writer.Free;
    stream.StreamPos = writer.Pos;
    stream.StreamBytesLeft = static_cast<int32_t>(writer.End - writer.Pos);
}

// Stores one byte, and the stuffed 0x00 after 0xFF.  A full file buffer is written to the file
// first (-23 when that fails); a full memory target gives -28.
int32_t StoreByte(CodecStream &stream, uint8_t byte);

struct StoredWord {
    uint8_t *Pos;
    int32_t Result;
};

// The eight bytes of `word` through StoreByte, the stream's position being `pos`: the path for
// words holding 0xFF and for the last bytes before the end of the window.  Takes no writer, so
// that a writer never has its address taken and stays in registers.
StoredWord EmitWordSlowly(CodecStream &stream, uint8_t *pos, uint64_t word);

// True when one of the eight bytes is 0xFF.
inline bool HasFfByte(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    return ((~word - kOnes) & word & kHighs) != 0;
}

inline int32_t EmitWord(BitWriter &writer, uint64_t word) {
    if (HasFfByte(word) || writer.End - writer.Pos < 8) [[unlikely]] {
        const StoredWord stored = EmitWordSlowly(*writer.Stream, writer.Pos, word);
        writer.Pos = stored.Pos;
        return stored.Result;
    }
    const uint64_t bigEndian = __builtin_bswap64(word);
    std::memcpy(writer.Pos, &bigEndian, 8);
    writer.Pos += 8;
    return CODEC_SUCCESS;
}

// Appends the low `length` bits of `bits` (0 <= length <= 32; no bits above them may be set),
// most significant first.  0, -23 or -28.
inline int32_t PutBits(BitWriter &writer, uint64_t bits, int32_t length) {
    writer.Free -= length;
    if (writer.Free >= 0) [[likely]] {
        writer.Bits = (writer.Bits << length) | bits;
        return CODEC_SUCCESS;
    }
    // The first `room` bits complete the word; the others stay pending.
    const int32_t room = length + writer.Free;
    const uint64_t word = (writer.Bits << room) | (bits >> -writer.Free);
    writer.Free += 64;
    writer.Bits = bits;
    return EmitWord(writer, word);
}

// Stores every pending bit; the last byte is completed with 0-bits.  0, -23 or -28.
int32_t CompletePendingBits(BitWriter &writer);

// The OpenOutput slot: the stream runs over FileBuffer when a file is open, else over the
// caller's JpegBuffer of JpegBufferSize bytes.  Nothing pending, no byte counted.
int32_t OpenOutput(CodecState &state);

// The PutBytes slot: completes the pending bits, then appends `count` bytes unchanged.  In memory
// at least one byte must stay free after the call, else -28 before the bytes are copied.
int32_t PutBytes(CodecState &state, const uint8_t *bytes, int32_t count);

// PutBytes of nothing, then, when a file is open, writes the buffered bytes to it.  0, -23, -28.
int32_t FlushOutput(CodecState &state);

} // namespace rastrum::encoder
