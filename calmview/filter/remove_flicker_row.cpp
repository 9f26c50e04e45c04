// RemoveFlickerRow.  The decisions are made in double precision, where the carries (a tenth of
// a sum) are not exact, and the results must be the very bytes of that computation.  Without a
// carry every quantity is a whole number, so those pixels are decided in integers; a pixel
// that follows a treated pixel repeats the double computation exactly, step by step.  The pull
// is done in integers for the dominations 0, 0.25, 0.5, 0.75 and 1, where its double form is
// exact, and in double for any other.
#include "remove_flicker_row.h"

#include "cpu_features.h"
#include "three_channel_sums.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace calmview {

namespace {

struct Pull {
    bool ShowOnly;
    int Threshold;
    double ThresholdD;
    double Domination;
    int Quarters; // 4 x domination when that is a whole number 0..4, else -1
};

// Brings one channel of the pixel and its partner to within the threshold of each other.
inline void PullChannel(uint8_t &current, uint8_t &partner, const Pull &pull) {
    const int a = current;
    const int b = partner;
    const int d = a - b;
    if (std::abs(d) <= pull.Threshold) {
        return;
    }
    const int s = d >= 0 ? 1 : -1;
    if (pull.Quarters >= 0) {
        // 4 x (D a + (1 - D)(b + sT)) and 4 x (D (a - sT) + (1 - D) b): both pulled values lie
        // between a and b, so the numerators are not negative and the shift truncates.
        const int q = pull.Quarters;
        current = static_cast<uint8_t>((q * a + (4 - q) * (b + s * pull.Threshold)) >> 2);
        partner = static_cast<uint8_t>((q * (a - s * pull.Threshold) + (4 - q) * b) >> 2);
        return;
    }
    const double D = pull.Domination;
    const double u = D * a + (1.0 - D) * b;
    current = static_cast<uint8_t>(static_cast<int>(u + (1.0 - D) * s * pull.ThresholdD));
    partner = static_cast<uint8_t>(static_cast<int>(u - s * D * pull.ThresholdD));
}

// Bytes of pixels decided at once: enough for the vector units, small enough for the stack
// and the first-level cache.  A multiple of 3 and 4.
constexpr size_t kChunkBytes = 768;

// Partner of a treated pixel, per byte of a chunk.
enum : uint8_t { kUntouched = 0, kPartnerUp = 1, kPartnerDown = 2 };

// One chunk of a row.  Before any of its pixels is treated (a pixel's treatment changes only
// its own bytes): the sums of the differences to the row above and below, and whether the
// pixel passes the comb and strength tests when no carry leans on it.  Then the decisions,
// which need no pixel to be treated first, and last the treatments themselves.
struct Chunk {
    int32_t SumUp[kChunkBytes];
    int32_t SumDown[kChunkBytes];
    uint8_t Candidate[kChunkBytes + 8]; // per pixel, 0 or 1, padded for word-wise skipping
    uint8_t Partner[kChunkBytes];       // per byte: kUntouched, kPartnerUp or kPartnerDown
};

template <int kChannels> struct ChannelCount {
    static constexpr int Value(int) { return kChannels; }
};
template <> struct ChannelCount<0> {
    static int Value(int runtime) { return runtime; }
};

// Fills the sums and candidate flags of pixels `from` .. `pixels` - 1 of the chunk.
template <int kChannels>
__attribute__((always_inline)) inline void
PrepareSums(const uint8_t *cur, const uint8_t *up, const uint8_t *down, size_t from, size_t pixels,
            int runtimeChannels, int32_t strength, Chunk &chunk) {
    const int C = ChannelCount<kChannels>::Value(runtimeChannels);
    for (size_t j = from; j < pixels; ++j) {
        int32_t su = 0;
        int32_t sd = 0;
        for (int k = 0; k < C; ++k) {
            const size_t at = j * size_t(C) + size_t(k);
            su += int32_t(cur[at]) - int32_t(up[at]);
            sd += int32_t(cur[at]) - int32_t(down[at]);
        }
        chunk.SumUp[j] = su;
        chunk.SumDown[j] = sd;
        const int32_t au = su < 0 ? -su : su;
        const int32_t ad = sd < 0 ? -sd : sd;
        const bool comb = (su ^ sd) >= 0 && su != 0 && sd != 0;
        chunk.Candidate[j] = uint8_t(comb & ((au < ad ? au : ad) > strength));
    }
}

template <int kChannels>
void PrepareChunk(const uint8_t *cur, const uint8_t *up, const uint8_t *down, size_t pixels,
                  int runtimeChannels, int32_t strength, Chunk &chunk) {
    const int C = ChannelCount<kChannels>::Value(runtimeChannels);
    size_t done = 0;
    if (kChannels == 3 && Avx2Available()) {
        const size_t groups = pixels / 32;
        // No sum of three byte differences exceeds 765, so a larger strength may be cut.
        ThreeChannelSumsAvx2(cur, up, down, groups, std::min(strength, 32767), chunk.SumUp,
                             chunk.SumDown, chunk.Candidate);
        done = groups * 32;
    }
    PrepareSums<kChannels>(cur, up, down, done, pixels, runtimeChannels, strength, chunk);
    std::memset(chunk.Candidate + pixels, 0, 8);
    std::memset(chunk.Partner, kUntouched, pixels * size_t(C));
}

// Treats the bytes the decisions marked, in quarter-domination integers.  Every byte is
// computed and the marked ones are kept, so that the loop runs on vectors.  With a threshold
// of 255 or more no byte difference exceeds it, so the arithmetic fits 16 bits.
// kQuarters is 4 x the domination, a constant so that its products become shifts and adds.
template <int kQuarters>
__attribute__((always_inline)) inline void
PullQuarterBytes(uint8_t *__restrict cur, uint8_t *__restrict up, uint8_t *__restrict down,
                 const uint8_t *__restrict partner, size_t bytes, int threshold) {
    constexpr int16_t q = int16_t(kQuarters);
    constexpr int16_t r = int16_t(4 - kQuarters);
    const int16_t T = int16_t(threshold < 255 ? threshold : 255);
    // Masks (0 or -1) rather than branches or conditional expressions, which the vectoriser
    // does not take.
    for (size_t i = 0; i < bytes; ++i) {
        const int16_t a = cur[i];
        const int16_t u = up[i];
        const int16_t d = down[i];
        const int16_t withUp = int16_t(-int16_t(partner[i] == kPartnerUp));
        const int16_t marked = int16_t(-int16_t(partner[i] != kUntouched));
        const int16_t b = int16_t((u & withUp) | (d & ~withUp));
        const int16_t difference = int16_t(a - b);
        const int16_t negative = int16_t(difference >> 15);
        const int16_t size = int16_t((difference ^ negative) - negative);
        const int16_t pulled = int16_t(marked & -int16_t(size > T));
        const int16_t sT = int16_t((T ^ negative) - negative);
        const int16_t newCurrent = int16_t((q * a + r * (b + sT)) >> 2);
        const int16_t newPartner = int16_t((q * (a - sT) + r * b) >> 2);
        cur[i] = uint8_t((newCurrent & pulled) | (a & ~pulled));
        up[i] = uint8_t((newPartner & pulled & withUp) | (u & ~(pulled & withUp)));
        down[i] = uint8_t((newPartner & pulled & ~withUp) | (d & ~(pulled & ~withUp)));
    }
}

// The pull for a domination of `quarters` / 4.
__attribute__((always_inline)) inline void PullQuartersOf(uint8_t *cur, uint8_t *up, uint8_t *down,
                                                          const uint8_t *partner, size_t bytes,
                                                          int quarters, int threshold) {
    switch (quarters) {
    case 0:
        PullQuarterBytes<0>(cur, up, down, partner, bytes, threshold);
        break;
    case 1:
        PullQuarterBytes<1>(cur, up, down, partner, bytes, threshold);
        break;
    case 2:
        PullQuarterBytes<2>(cur, up, down, partner, bytes, threshold);
        break;
    case 3:
        PullQuarterBytes<3>(cur, up, down, partner, bytes, threshold);
        break;
    default:
        PullQuarterBytes<4>(cur, up, down, partner, bytes, threshold);
        break;
    }
}

// The same loops built for processors with AVX2.
__attribute__((target("avx2"))) void PullQuartersAvx2(uint8_t *cur, uint8_t *up, uint8_t *down,
                                                      const uint8_t *partner, size_t bytes,
                                                      int quarters, int threshold) {
    PullQuartersOf(cur, up, down, partner, bytes, quarters, threshold);
}

void PullQuarters(uint8_t *cur, uint8_t *up, uint8_t *down, const uint8_t *partner, size_t bytes,
                  int quarters, int threshold) {
    if (Avx2Available()) {
        PullQuartersAvx2(cur, up, down, partner, bytes, quarters, threshold);
    } else {
        PullQuartersOf(cur, up, down, partner, bytes, quarters, threshold);
    }
}

// The next pixel at or after j whose candidate flag is set, or `pixels`.
inline size_t NextCandidate(const Chunk &chunk, size_t j, size_t pixels) {
    while (j < pixels) {
        uint64_t word;
        std::memcpy(&word, chunk.Candidate + j, sizeof word);
        if (word != 0) {
            return j + size_t(__builtin_ctzll(word) / 8);
        }
        j += 8;
    }
    return pixels;
}

template <int kChannels> struct RowScan {
    int RuntimeChannels;
    const Pull &P;
    uint8_t *Cur;
    uint8_t *Up;
    uint8_t *Down;
    double StrengthD; // C x T, as the double computation has it
    // The carry between two pixels: a tenth of the sum towards the farther neighbour, added
    // to that side's sum of the next pixel.
    // The channel count, a constant for the common counts.
    static constexpr int kC = kChannels;
    int Channels() const { return kC != 0 ? kC : RuntimeChannels; }

    bool Carrying = false;
    bool CarriedUp = false;
    double Carry = 0.0;
    // The marked pixels of the chunk at hand lie in First .. Last - 1.
    size_t FirstMarked = ~size_t(0);
    size_t LastMarked = 0;

    void Mark(Chunk &chunk, size_t j, bool partnerUp) {
        FirstMarked = std::min(FirstMarked, j);
        LastMarked = j + 1;
        std::memset(chunk.Partner + j * size_t(Channels()), partnerUp ? kPartnerUp : kPartnerDown,
                    size_t(Channels()));
    }

    // A candidate met without a carry: every decision is a whole-number comparison.
    void DecideCandidate(Chunk &chunk, size_t j) {
        const int32_t su = chunk.SumUp[j];
        const int32_t sd = chunk.SumDown[j];
        const bool partnerUp = std::abs(su) < std::abs(sd);
        Carrying = true;
        CarriedUp = !partnerUp;
        Carry = 0.1 * double(partnerUp ? sd : su);
        Mark(chunk, j, partnerUp);
    }

    // A pixel with a carry.  The carried sum starts from the carry and takes one difference at
    // a time, as the double computation does (no pixel of the chunk is treated yet); the other
    // side's sum is a whole number.  The carry runs from pixel to pixel through this step, so
    // nothing on its way waits for a load or a branch: both carried sums and both next carries
    // are computed, and the decisions pick among them.  Returns false when the pixel is not
    // treated, which ends the carry.
    bool DecideCarried(Chunk &chunk, size_t j, size_t p) {
        double carriedUp = Carry;
        double carriedDown = Carry;
        for (int k = 0; k < Channels(); ++k) {
            carriedUp += int(Cur[p + size_t(k)]) - int(Up[p + size_t(k)]);
            carriedDown += int(Cur[p + size_t(k)]) - int(Down[p + size_t(k)]);
        }
        const double carried = CarriedUp ? carriedUp : carriedDown;
        const int32_t other = CarriedUp ? chunk.SumDown[j] : chunk.SumUp[j];
        const bool comb = (carried > 0 && other > 0) | (carried < 0 && other < 0);
        const double otherSize = double(std::abs(other));
        const double carriedSize = std::fabs(carried);
        const bool strong = StrengthD < std::min(otherSize, std::fabs(carried - Carry));
        // Partner up when |SU| < |SD|; ties go down.
        const bool partnerUp = CarriedUp ? carriedSize < otherSize : otherSize < carriedSize;
        const bool treated = comb & strong;
        const double carryOfCarried = 0.1 * carried;
        const double carryOfOther = 0.1 * double(other);
        const double next = CarriedUp == !partnerUp ? carryOfCarried : carryOfOther;
        Carry = treated ? next : 0.0;
        CarriedUp = !partnerUp;
        if (treated) {
            Mark(chunk, j, partnerUp);
        }
        return treated;
    }

    // Decides `count` pixels from byte `offset` on, whose sums are prepared in `chunk`.
    void Decide(Chunk &chunk, size_t count, size_t offset) {
        size_t j = 0;
        while (j < count) {
            if (!Carrying) {
                // Without a carry only candidates change anything, and they are treated.
                j = NextCandidate(chunk, j, count);
                if (j >= count) {
                    return;
                }
                DecideCandidate(chunk, j);
                ++j;
            }
            while (j < count) {
                const bool treated = DecideCarried(chunk, j, offset + j * size_t(Channels()));
                ++j;
                if (!treated) {
                    Carrying = false;
                    break;
                }
            }
        }
    }

    // Treats the marked pixels of `count` pixels from byte `offset` on.
    void Treat(const Chunk &chunk, size_t offset) {
        if (LastMarked == 0) {
            return;
        }
        const size_t from = FirstMarked * size_t(Channels());
        const size_t bytes = (LastMarked - FirstMarked) * size_t(Channels());
        FirstMarked = ~size_t(0);
        LastMarked = 0;
        uint8_t *cur = Cur + offset + from;
        uint8_t *up = Up + offset + from;
        uint8_t *down = Down + offset + from;
        const uint8_t *partner = chunk.Partner + from;
        if (P.ShowOnly) {
            // The pixel and the one above it are painted black, whichever the partner.
            for (size_t i = 0; i < bytes; ++i) {
                if (partner[i] != kUntouched) {
                    up[i] = 0;
                    cur[i] = 0;
                }
            }
        } else if (P.Quarters >= 0) {
            PullQuarters(cur, up, down, partner, bytes, P.Quarters, P.Threshold);
        } else {
            for (size_t i = 0; i < bytes; ++i) {
                if (partner[i] != kUntouched) {
                    PullChannel(cur[i], partner[i] == kPartnerUp ? up[i] : down[i], P);
                }
            }
        }
    }
};

// kChannels is the channel count, or 0 for a count known only at run time.
template <int kChannels>
void FilterRow(size_t width, int runtimeChannels, const Pull &pull, uint8_t *row) {
    const int C = ChannelCount<kChannels>::Value(runtimeChannels);
    const size_t R = width * size_t(C);
    // C x T; no sum of bytes can exceed it beyond this, which keeps it in 32 bits.
    const int32_t strength = int32_t(std::min<int64_t>(int64_t(C) * pull.Threshold, 1 << 30));
    RowScan<kChannels> scan{C, pull, row, row - R, row + R, double(C) * pull.ThresholdD};
    const size_t chunkPixels = std::max<size_t>(1, kChunkBytes / size_t(C));
    Chunk chunk;
    for (size_t first = 0; first < width; first += chunkPixels) {
        const size_t count = std::min(chunkPixels, width - first);
        const size_t offset = first * size_t(C);
        PrepareChunk<kChannels>(scan.Cur + offset, scan.Up + offset, scan.Down + offset, count, C,
                                strength, chunk);
        scan.Decide(chunk, count, offset);
        scan.Treat(chunk, offset);
    }
}

} // namespace

void RemoveFlickerRow(size_t width, int channels, uint32_t threshold, uint32_t /*flickL*/,
                      double domination, bool showOnly, uint8_t *row) {
    // The chunk's per-byte marks hold at least one pixel of up to 255 bytes.
    if (width == 0 || channels <= 0 || channels > 255) {
        return;
    }
    const double quarters = domination * 4.0;
    const bool wholeQuarters =
        quarters >= 0.0 && quarters <= 4.0 && quarters == std::floor(quarters);
    const Pull pull{showOnly, int(threshold), double(threshold), domination,
                    wholeQuarters ? int(quarters) : -1};
    switch (channels) {
    case 3:
        FilterRow<3>(width, channels, pull, row);
        break;
    case 4:
        FilterRow<4>(width, channels, pull, row);
        break;
    default:
        FilterRow<0>(width, channels, pull, row);
        break;
    }
}

} // namespace calmview
