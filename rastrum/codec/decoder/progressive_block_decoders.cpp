// Progressive block decoding: first and refining passes of the DC coefficient and of an AC band,
// with end-of-band runs that span blocks.  Each works on the block's slot in CoefficientStore.
// The AC passes hold up to 63 bits and decode straight from them while enough are held; near a
// marker or the end of the bytes they take the refilling path that stops exactly there.
#include <emmintrin.h>

#include <algorithm>

#include "block_bit_reader.h"

namespace rastrum {

namespace {

int32_t FinishBlock(int32_t result) {
    return result == kMarkerStop ? 0 : result;
}

// The last zig-zag index of the scan's band; a stream that names a band end past 63 is held to
// the block.
int32_t BandEnd(const ScanHeader &scan) {
    return std::min(scan.SpectralEnd, 63);
}

int32_t ShiftLeft(int32_t value, int32_t shift) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) << shift);
}

// The next symbol (without its value bits) while kStepBits are held: the code's length from the
// combined look-up, or the per-length search for a longer code.
inline int32_t HeldSymbol(BlockBitReader &reader, const HuffmanTable &table) {
    const int32_t fast = table.FastLookup[reader.Peek8()];
    if (fast != 0) {
        const int32_t size = (fast >> 12) & 15;
        reader.Drop((fast & 255) - size);
        return (((fast >> 8) & 15) << 4) | size;
    }
    int32_t symbol = 0;
    reader.SearchHeld(table, symbol);
    return symbol;
}

// The next n bits (1..16), refilling first when fewer are held; missing bits read as 0.
inline int32_t NextBits(BlockBitReader &reader, int32_t n, uint32_t &bits) {
    if (reader.Count() < n) {
        reader.FillWide();
        if (reader.Count() < n) {
            const int32_t result = reader.Ensure(n);
            if (result != 0) {
                return result;
            }
            bits = reader.Get(n);
            return 0;
        }
    }
    bits = reader.GetHeld(n);
    return 0;
}

// Reads an end-of-band length: 2^run plus run more bits.
int32_t ReadEobRun(BlockBitReader &reader, int32_t run, int32_t &eobRun) {
    int32_t length = 1 << run;
    if (run > 0) {
        uint32_t bits = 0;
        const int32_t result = NextBits(reader, run, bits);
        if (result != 0) {
            return result;
        }
        length += static_cast<int32_t>(bits);
    }
    eobRun = length;
    return 0;
}

// Bits first..63 of a 64-bit zig-zag mask (first 0..64).
inline uint64_t FromIndex(int32_t first) {
    return first >= 64 ? 0 : ~uint64_t{0} << first;
}

// For each byte value and rank n (0..7), the position of its (n + 1)-th set bit (8 if none).
struct SelectInByte {
    uint8_t Of[256][8];
};

constexpr SelectInByte MakeSelectInByte() {
    SelectInByte table{};
    for (int32_t value = 0; value < 256; ++value) {
        int32_t rank = 0;
        for (int32_t bit = 0; bit < 8; ++bit) {
            table.Of[value][bit] = 8;
        }
        for (int32_t bit = 0; bit < 8; ++bit) {
            if ((value >> bit) & 1) {
                table.Of[value][rank++] = static_cast<uint8_t>(bit);
            }
        }
    }
    return table;
}

constexpr SelectInByte kSelectInByte = MakeSelectInByte();

// A 64-bit mask with the running count of its set bits per byte, so that the index of its n-th
// set bit costs a few operations and one look-up.
struct BitRanks {
    uint64_t Bits;
    uint64_t Running; // byte i: the set bits in bytes 0..i (at most 64)
};

inline BitRanks RankBits(uint64_t x) {
    uint64_t counts = x - ((x >> 1) & 0x5555555555555555ull);
    counts = (counts & 0x3333333333333333ull) + ((counts >> 2) & 0x3333333333333333ull);
    counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return {x, counts * 0x0101010101010101ull};
}

// The index of the (n + 1)-th set bit (n = 0..78), or 64 when there are fewer: the byte that
// holds it from the running counts, then the bit within that byte from a table.
inline int32_t SelectBit(const BitRanks &ranks, int32_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    // Bytes whose running count exceeds n; no byte borrows, as counts and n + 1 stay below 128.
    const uint64_t reached =
        ((ranks.Running | kHighs) - static_cast<uint64_t>(n + 1) * kOnes) & kHighs;
    if (reached == 0) {
        return 64;
    }
    const int32_t shift = __builtin_ctzll(reached) & ~7;
    const int32_t before = static_cast<int32_t>(((ranks.Running << 8) >> shift) & 0xFF);
    const uint32_t byte = static_cast<uint32_t>(ranks.Bits >> shift) & 0xFF;
    return shift + kSelectInByte.Of[byte][n - before];
}

// Which coefficients of the block are non-zero, one bit per zig-zag index: a row of eight at a
// time in natural order, then moved to zig-zag order by table.
inline uint64_t NonZeroMask(const int16_t *block) {
    const __m128i zero = _mm_setzero_si128();
    uint64_t zigzag = 0;
    for (int32_t rows = 0; rows < 8; rows += 2) {
        const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 8 * rows));
        const __m128i lower =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 8 * rows + 8));
        const __m128i zeros =
            _mm_packs_epi16(_mm_cmpeq_epi16(upper, zero), _mm_cmpeq_epi16(lower, zero));
        const uint32_t nonZero = ~static_cast<uint32_t>(_mm_movemask_epi8(zeros));
        zigzag |= kZigZagMasks.Of[rows][nonZero & 0xFF] |
                  kZigZagMasks.Of[rows + 1][(nonZero >> 8) & 0xFF];
    }
    return zigzag;
}

// A non-zero coefficient after its correction bit: when the bit is 1 and the coefficient lacks
// bit Al (plusOne = 2^Al), its magnitude grows by 2^Al.  Without branches: the bits are close to
// random, so a branch on them would miss half the time.
inline int16_t Corrected(int32_t coefficient, uint64_t bit, int32_t plusOne) {
    const int32_t negative = coefficient >> 31; // 0 or -1
    const int32_t step = (plusOne ^ negative) - negative;
    const int32_t grows = -static_cast<int32_t>(bit & ((coefficient & plusOne) == 0));
    return static_cast<int16_t>(coefficient + (step & grows));
}

// The correction bits of `mask` one by one through the refilling path, which stops at a marker
// exactly.
[[gnu::noinline]] int32_t CorrectBitByBit(BlockBitReader &reader, int16_t *block, uint64_t mask,
                                          int32_t plusOne) {
    while (mask != 0) {
        const int32_t k = __builtin_ctzll(mask);
        mask &= mask - 1;
        uint32_t bit = 0;
        const int32_t result = NextBits(reader, 1, bit);
        if (result != 0) {
            return result;
        }
        int16_t &coefficient = block[kZigZagToNatural[k]];
        coefficient = Corrected(coefficient, bit, plusOne);
    }
    return 0;
}

// Gives every non-zero coefficient named in `mask` (zig-zag indices, lowest first) its correction
// bit.  When all the bits are held (after at most one wide fill) they are taken at once and read
// from the top of a word.
inline int32_t CorrectAll(BlockBitReader &reader, int16_t *block, uint64_t mask, int32_t plusOne) {
    if (mask == 0) {
        return 0;
    }
    // The set bits from the running counts: without a popcount instruction in the build,
    // the compiler's own count is a library call.
    const auto needed = static_cast<int32_t>(RankBits(mask).Running >> 56);
    if (reader.Count() < needed) {
        reader.FillWide();
        if (reader.Count() < needed) {
            return CorrectBitByBit(reader, block, mask, plusOne);
        }
    }
    uint64_t bits = reader.TakeTop(needed);
    while (mask != 0) {
        const int32_t k = __builtin_ctzll(mask);
        mask &= mask - 1;
        int16_t &coefficient = block[kZigZagToNatural[k]];
        coefficient = Corrected(coefficient, bits >> 63, plusOne);
        bits <<= 1;
    }
    return 0;
}

int32_t AcFirst(BlockBitReader &reader, CodecStream &stream, const ScanHeader &scan,
                const HuffmanTable &ac, int16_t *block) {
    if (stream.EobRun > 0) {
        --stream.EobRun;
        return 0;
    }
    const int32_t end = BandEnd(scan);
    for (int32_t k = scan.SpectralStart; k <= end; ++k) {
        if (reader.Count() < kStepBits) {
            reader.FillWide();
        }
        int32_t symbol = 0;
        int32_t value = 0;
        int32_t result = 0;
        const bool held = reader.Count() >= kStepBits;
        if (held) {
            symbol = HeldStep(reader, ac, value);
        } else if ((result = reader.Symbol(ac, symbol)) != 0) {
            return result;
        }
        const int32_t run = symbol >> 4;
        const int32_t size = symbol & 15;
        if (size != 0) {
            k += run;
            if (!held) {
                uint32_t bits = 0;
                result = NextBits(reader, size, bits);
                if (result != 0) {
                    return result;
                }
                value = ExtendValue(bits, size);
            }
            block[kZigZagToNatural[k]] = static_cast<int16_t>(ShiftLeft(value, scan.ApproxLow));
        } else if (run == 15) {
            k += 15;
        } else {
            int32_t eobRun = 0;
            result = ReadEobRun(reader, run, eobRun);
            if (result != 0) {
                return result;
            }
            stream.EobRun = eobRun - 1;
            break;
        }
    }
    return 0;
}

// The refinement walks the band with masks of its non-zero and zero coefficients: the run of a
// symbol counts zero coefficients only, and every non-zero coefficient passed takes a correction
// bit.
int32_t AcRefine(BlockBitReader &reader, CodecStream &stream, const ScanHeader &scan,
                 const HuffmanTable &ac, int16_t *block) {
    const int32_t plusOne = 1 << scan.ApproxLow;
    const int32_t minusOne = -plusOne;
    const int32_t end = BandEnd(scan);
    int32_t k = scan.SpectralStart;
    // Empty when the scan names a band end before its start.
    const uint64_t band = FromIndex(k) & (~uint64_t{0} >> (63 - end));
    const uint64_t nonZero = NonZeroMask(block) & band;
    int32_t result = 0;
    if (stream.EobRun == 0) {
        // The band's zero coefficients, counted from Ss: a symbol's run is counted in them.  A
        // new coefficient lands on one of them, and every later walk starts behind it, so the
        // mask of the block's start serves the whole block.
        const BitRanks zeros = RankBits(~nonZero & band);
        int32_t zerosPassed = 0;
        for (; k <= end; ++k) {
            if (reader.Count() < kStepBits) {
                reader.FillWide();
            }
            int32_t symbol = 0;
            int32_t value = 0;
            if (reader.Count() >= kStepBits) {
                const int32_t fast = ac.FastLookup[reader.Peek8()];
                if (fast != 0 && ((fast >> 12) & 15) == 1) {
                    // The usual symbol, a new coefficient: its code and sign bit in one go.
                    reader.Drop(fast & 255);
                    symbol = (((fast >> 8) & 15) << 4) | 1;
                    value = reader.Taken(1) != 0 ? plusOne : minusOne;
                } else {
                    symbol = HeldSymbol(reader, ac);
                }
            } else if ((result = reader.Symbol(ac, symbol)) != 0) {
                return result;
            }
            int32_t run = symbol >> 4;
            const int32_t size = symbol & 15;
            if (size != 0) {
                // Whatever the size, one bit follows: the new coefficient's sign.
                if (value == 0) {
                    uint32_t bit = 0;
                    result = NextBits(reader, 1, bit);
                    if (result != 0) {
                        return result;
                    }
                    value = bit != 0 ? plusOne : minusOne;
                }
            } else if (run != 15) {
                result = ReadEobRun(reader, run, stream.EobRun);
                if (result != 0) {
                    return result;
                }
                break;
            }
            // The walk stops at the zero coefficient after `run` zeros, or past the band.
            const int32_t found = SelectBit(zeros, zerosPassed + run);
            const int32_t target = found < 64 ? found : end + 1;
            zerosPassed += run + 1;
            result =
                CorrectAll(reader, block, nonZero & FromIndex(k) & ~FromIndex(target), plusOne);
            if (result != 0) {
                return result;
            }
            k = target;
            if (value != 0) {
                block[kZigZagToNatural[k]] = static_cast<int16_t>(value);
            }
        }
    }
    if (stream.EobRun > 0) {
        result = CorrectAll(reader, block, nonZero & FromIndex(k), plusOne);
        if (result != 0) {
            return result;
        }
        --stream.EobRun;
    }
    return 0;
}

} // namespace

int32_t DecodeDcFirst(CodecStream &stream, const ScanHeader &scan, const HuffmanTable &dc,
                      int32_t *predictor, int16_t *block) {
    BlockBitReader reader(stream);
    int32_t difference = 0;
    const int32_t result = DecodeDcDifference(reader, dc, difference);
    if (result != 0) {
        return FinishBlock(result);
    }
    *predictor = AddPrediction(*predictor, difference);
    block[0] = static_cast<int16_t>(ShiftLeft(*predictor, scan.ApproxLow));
    return 0;
}

int32_t DecodeDcRefine(CodecStream &stream, const ScanHeader &scan, int16_t *block) {
    BlockBitReader reader(stream);
    const int32_t result = reader.Ensure(1);
    if (result != 0) {
        return FinishBlock(result);
    }
    if (reader.Get(1) != 0) {
        block[0] = static_cast<int16_t>(block[0] | ShiftLeft(1, scan.ApproxLow));
    }
    return 0;
}

int32_t DecodeAcFirst(CodecStream &stream, const ScanHeader &scan, const HuffmanTable &ac,
                      int16_t *block) {
    BlockBitReader reader(stream);
    return FinishBlock(AcFirst(reader, stream, scan, ac, block));
}

int32_t DecodeAcRefine(CodecStream &stream, const ScanHeader &scan, const HuffmanTable &ac,
                       int16_t *block) {
    BlockBitReader reader(stream);
    return FinishBlock(AcRefine(reader, stream, scan, ac, block));
}

} // namespace rastrum
