// The bit reader as the block decoders use it: accumulator, bit count and byte position live in
// locals for the whole block and go back to the stream once, when the reader is destroyed.  It
// refills exactly when the stream-level reader would (fewer than 8 bits before a symbol, fewer
// than n bits before n value bits) and up to the same point (more than 24 bits), so the bytes
// taken and the bits held after every block are those of FillBits and DecodeSymbol.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "entropy_decoder.h"
#include "wide_ac_table.h"

namespace rastrum {

// The per-length search of DecodeSymbol, starting with a code of `firstLength` bits.
int32_t DecodeSymbolFrom(CodecStream &stream, const HuffmanTable &table, int32_t firstLength,
                         int32_t &symbol);

// The value of s value bits v (s = 1..16): a leading 0 bit means a negative value.
inline int32_t ExtendValue(uint32_t bits, int32_t size) {
    const int32_t value = static_cast<int32_t>(bits);
    return value < (1 << (size - 1)) ? value - ((1 << size) - 1) : value;
}

// A prediction plus a difference, wrapped to 16 bits.
inline int32_t AddPrediction(int32_t predictor, int32_t difference) {
    return static_cast<int16_t>(static_cast<uint16_t>(predictor + difference));
}

// A code and its value bits are at most 32 bits: with that many held, a step needs no test.
inline constexpr int32_t kStepBits = 32;

// The extended value of `size` (0..16) value bits, without a branch; 0 for size 0.
inline int32_t Extend(uint32_t valueBits, int32_t size) {
    const int32_t bits = static_cast<int32_t>(valueBits);
    const int32_t span = (1 << size) - 1;
    return bits <= (span >> 1) ? bits - span : bits;
}

// The entry of the wide look-up for the top bits of a held register.
struct WideLookup {
    const WideAcTable &Table;
    uint32_t Entry(uint64_t bits) const { return Table.Entries[bits >> (64 - kWideLookupBits)]; }
};

// The same kind of entry from a table's own 8-bit look-up, for decoders without a wide table:
// symbols whose code and value bits fit in 8 bits are finished by the look-up, all others
// (codes over 8 bits with taken bits 0) take the general step.
struct ShortLookup {
    const HuffmanTable &Table;
    uint32_t Entry(uint64_t bits) const {
        const auto fast = static_cast<uint32_t>(Table.FastLookup[bits >> 56]);
        const bool other = (fast & 0xF000) == 0 || (fast & 255) > 8;
        return other ? (fast & 0xFFFF) | kWideEntryOther : fast;
    }
};

class BlockBitReader {
  public:
    explicit BlockBitReader(CodecStream &stream) : stream_(stream) { Load(); }
    BlockBitReader(const BlockBitReader &) = delete;
    BlockBitReader &operator=(const BlockBitReader &) = delete;
    ~BlockBitReader() { Store(); }

    // Appends whole bytes until more than 24 bits are held; plain data bytes are taken here,
    // 0xFF, the end of the buffer and a pending marker go through FillBits.
    int32_t Fill(int32_t wanted) {
        if (count_ > 24) {
            return 0;
        }
        // The usual case: the bytes needed (one to four) are buffered and none is 0xFF; they
        // are appended at once.
        if (count_ >= -7 && limit_ - pos_ >= 4) {
            const int32_t bytes = (32 - count_) >> 3;
            const uint32_t word = (uint32_t{pos_[0]} << 24) | (uint32_t{pos_[1]} << 16) |
                                  (uint32_t{pos_[2]} << 8) | uint32_t{pos_[3]};
            const int32_t bits = bytes * 8;
            const uint32_t taken = static_cast<uint32_t>(uint64_t{word} >> (32 - bits));
            // Bytes beyond the ones taken are made non-zero so that only taken 0xFF bytes
            // (zero bytes of the complement) are found.
            const uint32_t unused = static_cast<uint32_t>(~0ull << bits);
            const uint32_t complement = ~taken | unused;
            if (((complement - 0x01010101u) & ~complement & 0x80808080u) == 0) {
                accumulator_ = (accumulator_ << bits) | taken;
                pos_ += bytes;
                count_ += bits;
                return 0;
            }
        }
        while (count_ <= 24) {
            if (pos_ == limit_ || *pos_ == 0xFF) {
                return FillThroughStream(wanted);
            }
            accumulator_ = (accumulator_ << 8) | *pos_++;
            count_ += 8;
        }
        return 0;
    }

    // Appends bytes until at least 56 bits are held, eight bytes at once when none of them is
    // 0xFF (cheap enough to run before every symbol: with 56 bits held it appends nothing).
    // It stops quietly where Fill would have to decide something (a marker, 0xFF 0xFF, the
    // end of the buffered bytes, bits already missing after exhausted input), so the caller
    // falls back to Fill then; a held bit is the same bit whichever fill took it.
    void FillWide() {
        if (count_ >= 0 && limit_ - pos_ >= 8) {
            const int32_t bits = ((63 - count_) >> 3) << 3; // 0..56
            uint64_t word = 0;
            std::memcpy(&word, pos_, sizeof word);
            // Two shifts, so that taking no byte needs no shift by 64.
            const uint64_t taken = (__builtin_bswap64(word) >> 1) >> (63 - bits);
            // 0xFF bytes are the zero bytes of the complement; bytes not taken are set.
            const uint64_t complement = ~taken | (~uint64_t{0} << bits);
            if (((complement - 0x0101010101010101ull) & ~complement & 0x8080808080808080ull) == 0) {
                accumulator_ = (accumulator_ << bits) | taken;
                pos_ += bits >> 3;
                count_ += bits;
                return;
            }
        }
        FillWideBytes();
    }

    // Decodes AC coefficients of a block from zig-zag index k on, for as long as 32 bits can be
    // held with appends that meet no marker.  The held bits sit at the top of a local register
    // (the next code is always at its top), and below them the register may already carry the
    // bits of bytes not yet counted; they are the bytes that follow, so appending them again
    // changes nothing.  Eight bytes are appended before every three symbols: 56 bits or more
    // are then held, enough for three symbols that the look-up finishes alone (at most 11 code
    // and value bits each); after a longer one a test decides.  Such a symbol costs one look-up,
    // one shift and one store.  True when an end of block was decoded; false with k at the next
    // index when the block is complete or the refilling path has to take over.
    template <bool KeepCoefficients, typename Lookup>
    bool HeldRun(const HuffmanTable &ac, const Lookup &lookup, int16_t *block, int32_t &k) {
        int32_t count = count_;
        if (count < 0) {
            return false; // bits already missing after exhausted input: the refilling path's case
        }
        uint64_t bits = count > 0 ? accumulator_ << (64 - count) : 0; // count is 0..63 here
        uint8_t *pos = pos_;
        const uint8_t *const limit = limit_;
        // 0: go on, 1: end of block decoded, 2: the block is complete.
        auto step = [&]() -> int32_t {
            const uint32_t entry = lookup.Entry(bits);
            if ((entry & kWideEntryOther) == 0) {
                const auto total = static_cast<int32_t>(entry & 63);
                bits <<= total;
                count -= total;
                k += static_cast<int32_t>(entry >> 8) & 15;
                if constexpr (KeepCoefficients) {
                    block[kZigZagToNatural[k]] = static_cast<int16_t>(entry >> 16);
                }
                ++k;
                return k > 63 ? 2 : 0;
            }
            auto total = static_cast<int32_t>(entry & 63); // code and value bits
            auto size = static_cast<int32_t>(entry >> 12) & 15;
            auto run = static_cast<int32_t>(entry >> 8) & 15;
            if (total == 0) {
                // Longer codes by the per-length search on the top 17 bits; one that matches
                // no length takes 17 bits and decodes as symbol 0.
                const int32_t next = static_cast<int32_t>(bits >> 47);
                int32_t length = 9;
                int32_t code = next >> 8;
                while (length <= 16 && ac.MaxCode[length] < code) {
                    ++length;
                    code = next >> (17 - length);
                }
                const int32_t symbol =
                    length > 16 ? 0
                                : ac.Symbols[ac.FirstSymbol[length] + code - ac.MinCode[length]];
                size = symbol & 15;
                run = symbol >> 4;
                total = length + size;
            }
            // The value bits are the lowest `size` bits of the taken ones rotated down.
            const auto valueBits =
                static_cast<uint32_t>(std::rotl(bits, total)) & ((1u << size) - 1u);
            bits <<= total;
            count -= total;
            if (size == 0) {
                if (run != 15) {
                    return 1;
                }
                k += 16;
            } else {
                k += run;
                if constexpr (KeepCoefficients) {
                    block[kZigZagToNatural[k]] = static_cast<int16_t>(Extend(valueBits, size));
                }
                ++k;
            }
            return k > 63 ? 2 : 0;
        };
        int32_t state = 0;
        while (state == 0) {
            if (limit - pos >= 8) {
                uint64_t word = 0;
                std::memcpy(&word, pos, sizeof word);
                word = __builtin_bswap64(word);
                // Any 0xFF among the eight bytes (a zero byte of the complement) sends the
                // append the byte-wise way.
                const uint64_t complement = ~word;
                if (((complement - 0x0101010101010101ull) & ~complement & 0x8080808080808080ull) ==
                    0) {
                    const int32_t added = (63 - count) & ~7; // 0..56 bits of whole bytes
                    bits |= word >> count;
                    pos += added >> 3;
                    count += added;
                } else {
                    AppendBytes(bits, count, pos);
                }
            } else {
                AppendBytes(bits, count, pos);
            }
            if (count < kStepBits) {
                break;
            }
            state = step();
            if (state == 0 && count >= kStepBits) {
                state = step();
            }
            if (state == 0 && count >= kStepBits) {
                state = step();
            }
        }
        accumulator_ = (bits >> 1) >> (63 - count);
        count_ = count;
        pos_ = pos;
        return state == 1;
    }

    // The last n bits (0..16) taken, as they were: for value bits dropped with their code.
    uint32_t Taken(int32_t n) const {
        return static_cast<uint32_t>(accumulator_ >> count_) & ((1u << n) - 1u);
    }

    // The next n bits (1..16) while at least n are held, without any test.
    uint32_t GetHeld(int32_t n) {
        count_ -= n;
        return static_cast<uint32_t>(accumulator_ >> count_) & ((1u << n) - 1u);
    }

    // The held bits at the top of a word, of which the next n (1..count) are taken: for a row
    // of single bits the caller reads from the top one by one.
    uint64_t TakeTop(int32_t n) {
        const uint64_t top = accumulator_ << (64 - count_);
        count_ -= n;
        return top;
    }

    // Makes sure n bits are held (fills only when fewer are).
    int32_t Ensure(int32_t n) { return count_ >= n ? 0 : Fill(n); }

    int32_t Count() const { return count_; }

    // The next 8 bits; only while at least 8 are held.
    uint32_t Peek8() const { return static_cast<uint32_t>(accumulator_ >> (count_ - 8)) & 255u; }

    void Drop(int32_t n) { count_ -= n; }

    // Removes the next n bits (1..16); bits missing after exhausted input read as 0.
    uint32_t Get(int32_t n) {
        count_ -= n;
        const uint64_t bits = count_ >= 0    ? (accumulator_ >> count_)
                              : count_ > -64 ? (accumulator_ << -count_)
                                             : 0;
        return static_cast<uint32_t>(bits) & ((1u << n) - 1u);
    }

    // One symbol through the 8-bit look-ahead, or the per-length search for longer codes.
    int32_t Symbol(const HuffmanTable &table, int32_t &symbol) {
        if (count_ < 8) {
            const int32_t result = Fill(0);
            if (result != 0) {
                return result;
            }
            if (count_ < 8) {
                return SearchThroughStream(table, 1, symbol);
            }
        }
        const uint32_t entry = table.Lookahead[Peek8()];
        if (entry == 0) {
            // With 17 bits held the search from length 9 needs no refill on its way: it can
            // run on the held bits here.
            if (count_ >= 17) {
                SearchHeld(table, symbol);
                return 0;
            }
            return SearchThroughStream(table, 9, symbol);
        }
        count_ -= static_cast<int32_t>(entry >> 16);
        symbol = static_cast<int32_t>(entry & 0xFFFF);
        return 0;
    }

    // The per-length search from length 9 on the next 17 held bits; a code that matches no
    // length up to 16 takes 17 bits and decodes as symbol 0.  Only while 17 bits are held.
    void SearchHeld(const HuffmanTable &table, int32_t &symbol) {
        const int32_t next = static_cast<int32_t>(accumulator_ >> (count_ - 17)) & 0x1FFFF;
        int32_t length = 9;
        int32_t code = next >> 8;
        while (length <= 16 && table.MaxCode[length] < code) {
            ++length;
            code = next >> (17 - length);
        }
        if (length > 16) {
            count_ -= 17;
            symbol = 0;
            return;
        }
        count_ -= length;
        symbol = table.Symbols[table.FirstSymbol[length] + code - table.MinCode[length]];
    }

  private:
    // Appends single bytes to the top-aligned register of HeldRun up to 56 held bits, taking
    // stuffed zeros out; stops at a marker or the end of the buffered bytes.  The bits a word
    // append left below the held ones are those of the same bytes: it appends only words
    // without 0xFF, so no stuffed zero is among them.
    void AppendBytes(uint64_t &bits, int32_t &count, uint8_t *&pos) const {
        while (count < 56 && pos < limit_) {
            const uint8_t byte = *pos;
            if (byte == 0xFF) {
                if (limit_ - pos < 2 || pos[1] != 0x00) {
                    return;
                }
                ++pos; // the stuffed zero
            }
            ++pos;
            bits |= uint64_t{byte} << (56 - count);
            count += 8;
        }
    }

    // FillWide a byte at a time, up to a 0xFF that is not followed by a stuffed zero.
    void FillWideBytes() {
        while (count_ >= 0 && count_ < 56 && pos_ < limit_) {
            const uint8_t byte = *pos_;
            if (byte == 0xFF) {
                if (limit_ - pos_ < 2 || pos_[1] != 0x00) {
                    return;
                }
                ++pos_; // the stuffed zero
            }
            ++pos_;
            accumulator_ = (accumulator_ << 8) | byte;
            count_ += 8;
        }
    }

    void Load() {
        accumulator_ = stream_.BitAccumulator;
        count_ = stream_.BitCount;
        pos_ = stream_.StreamPos;
        // While a marker is pending no byte may be taken: the fast path sees an empty buffer.
        limit_ = stream_.PendingMarker != 0 ? pos_ : stream_.StreamEnd;
    }

    void Store() {
        const int32_t taken = static_cast<int32_t>(pos_ - stream_.StreamPos);
        stream_.StreamByteCount += taken;
        stream_.StreamBytesLeft -= taken;
        stream_.StreamPos = pos_;
        stream_.BitAccumulator = accumulator_;
        stream_.BitCount = count_;
    }

    int32_t FillThroughStream(int32_t wanted) {
        Store();
        const int32_t result = FillBits(stream_, wanted);
        Load();
        return result;
    }

    int32_t SearchThroughStream(const HuffmanTable &table, int32_t firstLength, int32_t &symbol) {
        Store();
        const int32_t result = DecodeSymbolFrom(stream_, table, firstLength, symbol);
        Load();
        return result;
    }

    CodecStream &stream_;
    uint64_t accumulator_ = 0;
    int32_t count_ = 0;
    uint8_t *pos_ = nullptr;
    const uint8_t *limit_ = nullptr;
};

// One symbol and its value bits while 32 bits are held (a code and its value bits never need more).
// A code of up to 8 bits takes its whole length (code and value bits) from one look-up; a longer
// one takes the per-length search.
inline int32_t HeldStep(BlockBitReader &reader, const HuffmanTable &table, int32_t &value) {
    const int32_t fast = table.FastLookup[reader.Peek8()];
    if (fast != 0) {
        reader.Drop(fast & 255);
        const int32_t size = (fast >> 12) & 15;
        value = Extend(reader.Taken(size), size);
        return (((fast >> 8) & 15) << 4) | size;
    }
    int32_t symbol = 0;
    reader.SearchHeld(table, symbol);
    const int32_t size = symbol & 15;
    value = Extend(reader.GetHeld(size), size);
    return symbol;
}

// The DC difference of a block: its size category (symbol & 15) and as many value bits.
inline int32_t DecodeDcDifference(BlockBitReader &reader, const HuffmanTable &dc,
                                  int32_t &difference) {
    if (reader.Count() < 8) {
        const int32_t result = reader.Fill(0);
        if (result != 0) {
            return result;
        }
    }
    if (reader.Count() >= 8) {
        const int32_t fast = dc.FastLookup[reader.Peek8()];
        if (fast != 0 && (fast & 255) <= 8) {
            reader.Drop(fast & 255);
            difference = fast >> 16;
            return 0;
        }
    }
    int32_t symbol = 0;
    const int32_t result = reader.Symbol(dc, symbol);
    if (result != 0) {
        return result;
    }
    const int32_t size = symbol & 15;
    difference = 0;
    if (size != 0) {
        const int32_t filled = reader.Ensure(size);
        if (filled != 0) {
            return filled;
        }
        difference = ExtendValue(reader.Get(size), size);
    }
    return 0;
}

} // namespace rastrum
