// The COM segment: the caller's comment text, or the library banner with the internal version.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dispatch_table.h"
#include "marker_writer.h"

namespace rastrum::encoder {

namespace {

constexpr uint16_t kLongestComment = 65531; // the segment length field counts 2 more bytes
constexpr char kBannerFormat[] = "Rastrum JPEG Codec, version %s";

int32_t WriteCallerComment(CodecState &state) {
    if (state.CommentSize == 0) {
        return CODEC_SUCCESS;
    }
    if (state.CommentSize > kLongestComment) {
        state.CommentSize = kLongestComment;
    }
    const int32_t size = state.CommentSize;
    auto *segment = static_cast<uint8_t *>(std::calloc(static_cast<size_t>(size) + 4, 1));
    if (segment == nullptr) {
        return CODEC_MEMORY_ERROR;
    }
    segment[0] = 0xFF;
    segment[1] = 0xFE;
    segment[2] = static_cast<uint8_t>((size + 2) >> 8);
    segment[3] = static_cast<uint8_t>(size + 2);
    std::memcpy(segment + 4, state.CommentText, static_cast<size_t>(size));
    const int32_t result = state.Stream.Dispatch->PutBytes(state, segment, size + 4);
    std::free(segment);
    return result;
}

// The banner is followed by one zero byte, which the segment length counts.
int32_t WriteBanner(CodecState &state) {
    char text[80] = {};
    const int written =
        std::snprintf(text, sizeof text, kBannerFormat, CodecVersion()->InternalVersionText);
    const auto length = static_cast<int32_t>(std::strlen(text));
    if (written < 0 || length <= static_cast<int32_t>(sizeof kBannerFormat) - 1) {
        return CODEC_SUCCESS;
    }
    uint8_t segment[4 + sizeof text + 1] = {};
    segment[0] = 0xFF;
    segment[1] = 0xFE;
    segment[2] = static_cast<uint8_t>((length + 3) >> 8);
    segment[3] = static_cast<uint8_t>(length + 3);
    std::memcpy(segment + 4, text, static_cast<size_t>(length));
    return state.Stream.Dispatch->PutBytes(state, segment, length + 5);
}

} // namespace

int32_t WriteComment(CodecState &state) {
    return state.CommentText != nullptr ? WriteCallerComment(state) : WriteBanner(state);
}

} // namespace rastrum::encoder
