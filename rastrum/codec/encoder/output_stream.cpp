// The output stream over memory or the file buffer.
#include "output_stream.h"

#include "dispatch_table.h"
#include "file_stream.h"

namespace rastrum::encoder {

namespace {

// Makes room for one byte: a full file buffer goes to the file (whole buffers only, until the
// final flush); a full memory target cannot take more.
int32_t MakeRoom(CodecStream &stream) {
    if (stream.StreamPos != stream.StreamEnd) {
        return CODEC_SUCCESS;
    }
    if (stream.FileMode == 0) {
        return CODEC_OUTPUT_BUFFER_TOO_SMALL;
    }
    const auto used = static_cast<int32_t>(stream.StreamPos - stream.StreamStart);
    if (!WriteFileBytes(stream.FileHandle, stream.StreamStart, used)) {
        return CODEC_FILE_ERROR;
    }
    stream.StreamPos = stream.StreamStart;
    stream.StreamBytesLeft = stream.StreamCapacity;
    return CODEC_SUCCESS;
}

int32_t StoreRawByte(CodecStream &stream, uint8_t byte) {
    if (const int32_t result = MakeRoom(stream); result != CODEC_SUCCESS) {
        return result;
    }
    *stream.StreamPos++ = byte;
    --stream.StreamBytesLeft;
    CountBytes(stream, 1);
    return CODEC_SUCCESS;
}

// Stores one byte, and the stuffed 0x00 after 0xFF.
int32_t StoreByte(CodecStream &stream, uint8_t byte) {
    if (const int32_t result = StoreRawByte(stream, byte); result != CODEC_SUCCESS) {
        return result;
    }
    return byte == 0xFF ? StoreRawByte(stream, 0x00) : CODEC_SUCCESS;
}

} // namespace

StoredWord EmitWordSlowly(CodecStream &stream, uint8_t *pos, uint64_t word) {
    // With room for the eight bytes and a stuffed zero after each, no check is needed per byte.
    // Every byte is followed by a 0x00 that the next byte overwrites unless the byte is 0xFF:
    // which bytes are 0xFF follows no pattern a branch could predict.
    if (stream.StreamEnd - pos >= 16) {
        for (int shift = 56; shift >= 0; shift -= 8) {
            const auto byte = static_cast<uint8_t>(word >> shift);
            pos[0] = byte;
            pos[1] = 0x00;
            pos += byte == 0xFF ? 2 : 1;
        }
        return StoredWord{pos, CODEC_SUCCESS};
    }
    CountBytes(stream, pos - stream.StreamPos);
    stream.StreamBytesLeft -= static_cast<int32_t>(pos - stream.StreamPos);
    stream.StreamPos = pos;
    int32_t result = CODEC_SUCCESS;
    for (int shift = 56; shift >= 0 && result == CODEC_SUCCESS; shift -= 8) {
        result = StoreByte(stream, static_cast<uint8_t>(word >> shift));
    }
    return StoredWord{stream.StreamPos, result};
}

int32_t CompletePendingBits(BitWriter &writer) {
    SaveBitWriter(writer);
    CodecStream &stream = *writer.Stream;
    int32_t result = CODEC_SUCCESS;
    while (stream.BitCount >= 8 && result == CODEC_SUCCESS) {
        stream.BitCount -= 8;
        result = StoreByte(stream, static_cast<uint8_t>(stream.BitAccumulator >> stream.BitCount));
    }
    if (stream.BitCount > 0 && result == CODEC_SUCCESS) {
        const auto last = static_cast<uint8_t>(stream.BitAccumulator << (8 - stream.BitCount));
        stream.BitCount = 0;
        result = StoreByte(stream, last);
    }
    writer = LoadBitWriter(stream);
    return result;
}

int32_t OpenOutput(CodecState &state) {
    CodecStream &stream = state.Stream;
    stream.FileMode = stream.FileHandle >= 0 ? 1 : 0;
    if (stream.FileMode != 0) {
        stream.StreamStart = stream.FileBuffer;
        stream.StreamCapacity = CODEC_FILE_BUFFER_SIZE;
    } else {
        // A caller filling the inner record may leave the buffer out: every store then fails
        // with -28 instead of touching memory.
        const bool usable = state.JpegBuffer != nullptr && state.JpegBufferSize > 0;
        stream.StreamStart = usable ? state.JpegBuffer : nullptr;
        stream.StreamCapacity = usable ? state.JpegBufferSize : 0;
    }
    stream.StreamPos = stream.StreamStart;
    stream.StreamEnd = stream.StreamStart + stream.StreamCapacity;
    stream.StreamBytesLeft = stream.StreamCapacity;
    stream.StreamByteCount = 0;
    stream.BitAccumulator = 0;
    stream.BitCount = 0;
    stream.EobRun = 0;
    return CODEC_SUCCESS;
}

int32_t PutBytes(CodecState &state, const uint8_t *bytes, int32_t count) {
    CodecStream &stream = state.Stream;
    BitWriter writer = LoadBitWriter(stream);
    if (const int32_t result = CompletePendingBits(writer); result != CODEC_SUCCESS) {
        return result;
    }
    SaveBitWriter(writer);
    if (stream.FileMode == 0) {
        if (count >= stream.StreamEnd - stream.StreamPos) {
            return CODEC_OUTPUT_BUFFER_TOO_SMALL;
        }
        if (count > 0) {
            std::memcpy(stream.StreamPos, bytes, static_cast<size_t>(count));
            stream.StreamPos += count;
            stream.StreamBytesLeft -= count;
            CountBytes(stream, count);
        }
        return CODEC_SUCCESS;
    }
    while (count > 0) {
        if (const int32_t result = MakeRoom(stream); result != CODEC_SUCCESS) {
            return result;
        }
        const auto room = static_cast<int32_t>(stream.StreamEnd - stream.StreamPos);
        const int32_t part = count < room ? count : room;
        std::memcpy(stream.StreamPos, bytes, static_cast<size_t>(part));
        stream.StreamPos += part;
        stream.StreamBytesLeft -= part;
        CountBytes(stream, part);
        bytes += part;
        count -= part;
    }
    return CODEC_SUCCESS;
}

int32_t FlushOutput(CodecState &state) {
    if (const int32_t result = state.Stream.Dispatch->PutBytes(state, nullptr, 0);
        result != CODEC_SUCCESS) {
        return result;
    }
    CodecStream &stream = state.Stream;
    if (stream.FileMode == 0) {
        return CODEC_SUCCESS;
    }
    const auto used = static_cast<int32_t>(stream.StreamPos - stream.StreamStart);
    if (used > 0 && !WriteFileBytes(stream.FileHandle, stream.StreamStart, used)) {
        return CODEC_FILE_ERROR;
    }
    stream.StreamPos = stream.StreamStart;
    stream.StreamBytesLeft = stream.StreamCapacity;
    return CODEC_SUCCESS;
}

} // namespace rastrum::encoder
