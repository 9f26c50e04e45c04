// RemoveFlickerRow.  The decisions are made in double precision, where the carries (a tenth of
// a sum) are not exact, and the results must be the very bytes of that computation, so every
// pixel a carry reaches repeats the double arithmetic step by step, in its order.  What can be
// done ahead is done in vector passes per chunk of the row: finding the pixels that start a
// carry (candidates, decided in whole numbers), the pixel sums, and the byte differences.
//
// Along a comb the carry usually stays on one side pixel after pixel and every pixel is
// treated.  Such a run is walked in two passes: first only the chain of additions and products
// that carries the sum from pixel to pixel, then, in vectors, the decisions of every pixel
// from the sums found; the run ends at the first pixel whose decisions differ, and that pixel
// is decided step by step.  A long run is walked in parts side by side, to keep several chains
// in flight: every part but the first starts a few pixels early from no carry.  A carry fades
// by a factor of ten per pixel, so the part's carry becomes bit for bit the true one before its
// first pixel; the part before it tells whether it did, and when it did not the part is walked
// again from the true carry.  Either way the outcome is that of the plain walk.  With AVX2,
// runs of three- and four-byte pixels are walked in the lanes of one vector, four parts at a
// time, and checked as they go (flicker_run_lanes); other pixels use a chain per part in
// registers and a check afterwards.
#include "remove_flicker_row.h"

#include "cpu_features.h"
#include "flicker_pull.h"
#include "flicker_run_check.h"
#include "flicker_run_lanes.h"
#include "three_channel_candidates.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace calmview {

namespace {

// Bytes of pixels prepared at once, and at most as many pixels: enough for long runs to be
// split, small enough for the stack and the first-level cache.  A multiple of 3 x 32 and of 4.
constexpr size_t kChunkBytes = 1536;
constexpr size_t kChunkPixels = 512;

// Pixels a part of a run starts early.  The difference between two carries on the same side
// shrinks tenfold per pixel; 24 pixels bring any carry (at most about 85) below the last bit
// of the carries, so the carries then meet.
constexpr size_t kWarmUp = 24;

// Runs shorter than this are walked step by step; parts of a run have at least this length.
constexpr size_t kShortestRun = 8;
constexpr size_t kShortestPart = 32;

// Pixels a carry is followed step by step, staying on its side, before the rest is walked as
// a run: at first, and at most.
constexpr size_t kStepsBeforeRun = 8;
constexpr size_t kMostPatience = 64;

// One chunk of a row, prepared before any of its pixels is treated (a pixel's treatment
// changes only its own bytes).
struct Chunk {
    // Per byte of a run: current minus the row on the carry's side, and one more value that
    // the walk in lanes may read.
    alignas(32) double Differences[kChunkBytes + 4];
    // Per pixel: the sums of current - above and of current - below over the channels when
    // their size exceeds C x T, else 0.
    alignas(32) int32_t StrongUp[kChunkPixels + 4];
    alignas(32) int32_t StrongDown[kChunkPixels + 4];
    // Per pixel of a run: the carry the pixel starts from and the carried sum.
    alignas(32) double CarryIn[kChunkPixels + 4];
    alignas(32) double Carried[kChunkPixels + 4];
    // Per pixel, 0 or 1, and zeros after the chunk's last pixel for a search that reads 64.
    uint8_t Candidate[kChunkPixels + 64];
    // Per pixel: kUntouched, kPartnerUp or kPartnerDown, padded as the candidates.
    uint8_t Mark[kChunkPixels + 64];
    uint8_t Partner[kChunkBytes + 4]; // the marks per byte, for the treatment
};

template <int kChannels> struct ChannelCount {
    static constexpr int Value(int) { return kChannels; }
};
template <> struct ChannelCount<0> {
    static int Value(int runtime) { return runtime; }
};

// Candidate flags of pixels `from` .. `pixels` - 1 (the pixel passes the comb and strength
// tests when no carry leans on it) and their strong sums.
template <int kChannels>
__attribute__((always_inline)) inline void
PrepareCandidates(const uint8_t *cur, const uint8_t *up, const uint8_t *down, size_t from,
                  size_t pixels, int runtimeChannels, int32_t strength, Chunk &chunk) {
    const int C = ChannelCount<kChannels>::Value(runtimeChannels);
    for (size_t j = from; j < pixels; ++j) {
        int32_t su = 0;
        int32_t sd = 0;
        for (int k = 0; k < C; ++k) {
            const size_t at = j * size_t(C) + size_t(k);
            su += int32_t(cur[at]) - int32_t(up[at]);
            sd += int32_t(cur[at]) - int32_t(down[at]);
        }
        const int32_t au = su < 0 ? -su : su;
        const int32_t ad = sd < 0 ? -sd : sd;
        const bool comb = (su ^ sd) >= 0 && su != 0 && sd != 0;
        chunk.Candidate[j] = uint8_t(comb & ((au < ad ? au : ad) > strength));
        chunk.StrongUp[j] = au > strength ? su : 0;
        chunk.StrongDown[j] = ad > strength ? sd : 0;
    }
}

template <int kChannels>
void PrepareCandidates(const uint8_t *cur, const uint8_t *up, const uint8_t *down, size_t pixels,
                       int runtimeChannels, int32_t strength, Chunk &chunk) {
    size_t done = 0;
    if (kChannels == 3 && Avx2Available()) {
        const size_t groups = pixels / 32;
        // No sum of three byte differences exceeds 765, so a larger strength may be cut.
        ThreeChannelCandidatesAvx2(cur, up, down, groups, std::min(strength, 32767),
                                   chunk.Candidate, chunk.StrongUp, chunk.StrongDown);
        done = groups * 32;
    }
    PrepareCandidates<kChannels>(cur, up, down, done, pixels, runtimeChannels, strength, chunk);
    std::memset(chunk.Candidate + pixels, 0, 64);
}

// The byte differences cur - side of `bytes` bytes.
__attribute__((always_inline)) inline void DifferencesOf(const uint8_t *__restrict cur,
                                                         const uint8_t *__restrict side,
                                                         size_t bytes, double *__restrict to) {
    for (size_t i = 0; i < bytes; ++i) {
        to[i] = double(int(cur[i]) - int(side[i]));
    }
}

__attribute__((target("avx2"))) void DifferencesAvx2(const uint8_t *cur, const uint8_t *side,
                                                     size_t bytes, double *to) {
    DifferencesOf(cur, side, bytes, to);
}

void Differences(const uint8_t *cur, const uint8_t *side, size_t bytes, double *to) {
    if (Avx2Available()) {
        DifferencesAvx2(cur, side, bytes, to);
    } else {
        DifferencesOf(cur, side, bytes, to);
    }
}

// Bit i set when flags[i] is zero, for i < 64.
inline uint64_t ZeroFlags(const uint8_t *flags) {
    const __m128i zero = _mm_setzero_si128();
    uint64_t bits = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const __m128i sixteen =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(flags + 16 * quarter));
        bits |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, zero))))
                << (16 * quarter);
    }
    return bits;
}

// The first pixel at or after j from where kLength flag bytes are zero, or `limit` when that
// comes first.  Reads 64 flags from each position it looks at; no step depends on a load, so
// the search runs at the speed of its loads.
template <size_t kLength> inline size_t FirstGap(const uint8_t *flags, size_t j, size_t limit) {
    static_assert(kLength > 0 && kLength <= 32 && (kLength & (kLength - 1)) == 0,
                  "a power of two that leaves most of 64 flags to start in");
    while (j < limit) {
        // Bit i ends up set when flags i .. i + kLength - 1 are all zero; only starts up to
        // 64 - kLength see all their flags.
        uint64_t starts = ZeroFlags(flags + j);
        for (size_t width = 1; width < kLength; width *= 2) {
            starts &= starts >> width;
        }
        if (starts != 0) {
            return std::min(limit, j + size_t(__builtin_ctzll(starts)));
        }
        j += 64 - kLength + 1;
    }
    return limit;
}

// The next pixel at or after j whose flag byte is not zero, or `pixels`.
inline size_t NextFlag(const uint8_t *flags, size_t j, size_t pixels) {
    while (j < pixels) {
        uint64_t word;
        std::memcpy(&word, flags + j, sizeof word);
        if (word != 0) {
            return std::min(pixels, j + size_t(__builtin_ctzll(word) / 8));
        }
        j += 8;
    }
    return pixels;
}

// The carry of a walk along the row: a tenth of the sum towards the farther neighbour of the
// last treated pixel, added to that side's sum of the next pixel.  Zero when no carry runs.
struct Walker {
    double Carry = 0.0;
    int Side = 0; // 0: the sum towards the row above, 1: towards the row below
    bool Carrying = false;
};

// How runs have fared along the row so far: how long the next run is tried, and for how many
// pixels a carry must have kept its side before one is tried.  Where carries change sides
// every few pixels, runs mostly fail early and what they computed beyond is wasted.
struct RunHabits {
    size_t Length = kChunkPixels;
    size_t Patience = kStepsBeforeRun;

    void Learn(size_t held, size_t tried) {
        if (held == tried) {
            Length = std::min(2 * Length, kChunkPixels);
        } else {
            Length = std::max(2 * held, 2 * kShortestRun);
        }
        Patience = 2 * held >= tried ? std::max(Patience / 2, kStepsBeforeRun)
                                     : std::min(2 * Patience, kMostPatience);
    }
};

template <int kChannels> struct RowWalk {
    int RuntimeChannels;
    double Strength; // C x T, as the double computation has it
    Chunk &Prepared;
    size_t Pixels;      // in the chunk
    const uint8_t *Cur; // the chunk's first byte in each row
    const uint8_t *Up;
    const uint8_t *Down;
    static constexpr int kC = kChannels;
    int Channels() const { return kC != 0 ? kC : RuntimeChannels; }

    // Decides pixel j.  The sum on the carry's side starts from the carry and takes one
    // difference at a time, as the double computation does; the other sum, and both without a
    // carry, are whole numbers, prepared.
    void Step(Walker &walker, size_t j) {
        if (!walker.Carrying) {
            if (Prepared.Candidate[j] == 0) {
                return;
            }
            // Treated: partner up when |SU| < |SD|, and a tenth of the other sum is carried.
            const int32_t su = Prepared.StrongUp[j];
            const int32_t sd = Prepared.StrongDown[j];
            const bool partnerUp = std::abs(su) < std::abs(sd);
            walker.Carry = 0.1 * double(partnerUp ? sd : su);
            walker.Side = partnerUp ? 1 : 0;
            walker.Carrying = true;
            Prepared.Mark[j] = partnerUp ? kPartnerUp : kPartnerDown;
            return;
        }
        const size_t at = j * size_t(Channels());
        const uint8_t *partner = walker.Side == 0 ? Up : Down;
        double carried = walker.Carry;
        for (int k = 0; k < Channels(); ++k) {
            carried += double(int(Cur[at + size_t(k)]) - int(partner[at + size_t(k)]));
        }
        const double other =
            double(walker.Side == 0 ? Prepared.StrongDown[j] : Prepared.StrongUp[j]);
        // Both sums of one sign and neither zero; the sums of this pixel alone both beyond
        // C x T (the other one is zero when it is not).  Where carries end and change sides
        // at random the outcome cannot be foreseen, so it is chosen without branches.
        const bool treated =
            (carried * other > 0.0) & (std::fabs(carried - walker.Carry) > Strength);
        // The carry stays on its side when that sum is the farther one (a tie counts as
        // farther for the row above: ties pair with the row below).
        const double carriedSize = std::fabs(carried);
        const double otherSize = std::fabs(other);
        const bool stays =
            (carriedSize > otherSize) | ((carriedSize == otherSize) & (walker.Side == 0));
        const uint8_t mark = (walker.Side == 1) == stays ? kPartnerUp : kPartnerDown;
        Prepared.Mark[j] = treated ? mark : uint8_t(kUntouched);
        const double next = 0.1 * (stays ? carried : other);
        walker.Carry = treated ? next : 0.0;
        walker.Side ^= int(treated & !stays);
        walker.Carrying = treated;
    }

    // The carried sum of pixel j on the run's side from `carry`, in the double computation's
    // order.
    __attribute__((always_inline)) double CarriedSum(double carry, size_t j) const {
        const double *difference = Prepared.Differences + j * size_t(Channels());
        for (int k = 0; k < Channels(); ++k) {
            carry += difference[k];
        }
        return carry;
    }

    // The chain of a run without decisions: every pixel from `from` to `to` - 1 treated with
    // its carry staying on its side.  Keeps each pixel's carry and carried sum; returns the carry
    // after the last pixel.
    double Chain(double carry, size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            const double carried = CarriedSum(carry, j);
            Prepared.CarryIn[j] = carry;
            Prepared.Carried[j] = carried;
            carry = 0.1 * carried;
        }
        return carry;
    }

    // The chains of kParts parts of a run side by side, one pixel of each in turn; the carries
    // are named rather than indexed so that they stay in registers.  Part i covers
    // at[i] .. at[i] + steps - 1; with kKeep false only the first part's values are kept (the
    // others start early).
    template <size_t kParts, bool kKeep>
    __attribute__((always_inline)) void Chains(double (&carry)[kParts], const size_t (&at)[kParts],
                                               size_t steps) {
        double c0 = carry[0];
        double c1 = carry[1];
        double c2 = kParts > 2 ? carry[2] : 0.0;
        double c3 = kParts > 3 ? carry[3] : 0.0;
        for (size_t step = 0; step < steps; ++step) {
            const double s0 = CarriedSum(c0, at[0] + step);
            const double s1 = CarriedSum(c1, at[1] + step);
            double s2 = 0.0;
            double s3 = 0.0;
            if (kParts > 2) {
                s2 = CarriedSum(c2, at[2] + step);
            }
            if (kParts > 3) {
                s3 = CarriedSum(c3, at[3] + step);
            }
            Prepared.CarryIn[at[0] + step] = c0;
            Prepared.Carried[at[0] + step] = s0;
            if (kKeep) {
                Prepared.CarryIn[at[1] + step] = c1;
                Prepared.Carried[at[1] + step] = s1;
                if (kParts > 2) {
                    Prepared.CarryIn[at[2] + step] = c2;
                    Prepared.Carried[at[2] + step] = s2;
                }
                if (kParts > 3) {
                    Prepared.CarryIn[at[3] + step] = c3;
                    Prepared.Carried[at[3] + step] = s3;
                }
            }
            c0 = 0.1 * s0;
            c1 = 0.1 * s1;
            c2 = 0.1 * s2;
            c3 = 0.1 * s3;
        }
        carry[0] = c0;
        carry[1] = c1;
        if (kParts > 2) {
            carry[2] = c2;
        }
        if (kParts > 3) {
            carry[3] = c3;
        }
    }

    // The chain of pixels `from` .. `to` - 1 in kParts parts side by side.  The first part
    // walks kWarmUp pixels more while the others start early; then all parts walk `length`
    // pixels, and the last part the remainder.
    template <size_t kParts> void ChainInParts(double carry, size_t from, size_t to) {
        const size_t length = (to - from - kWarmUp) / kParts;
        size_t at[kParts];
        double carries[kParts];
        at[0] = from;
        carries[0] = carry;
        for (size_t i = 1; i < kParts; ++i) {
            at[i] = from + i * length;
            carries[i] = 0.0;
        }
        Chains<kParts, false>(carries, at, kWarmUp);
        double found[kParts];
        for (size_t i = 0; i < kParts; ++i) {
            found[i] = carries[i];
            at[i] += kWarmUp;
        }
        Chains<kParts, true>(carries, at, length);
        Chain(carries[kParts - 1], at[kParts - 1] + length, to);
        // Each part's early start is checked against the true carry at its first pixel.
        for (size_t i = 1; i < kParts; ++i) {
            const double before = 0.1 * Prepared.Carried[at[i] - 1];
            if (before != found[i]) {
                Chain(before, at[i], to);
                return;
            }
        }
    }

    // Walks a run from pixel `from`, with `walker` carrying: every pixel up to `to` - 1 is
    // assumed treated with the carry staying on its side, the chain computed on that
    // assumption, and the assumption checked.  Returns the first pixel where it fails, or
    // `to`; the pixels before it are marked and `walker` carries into it.
    size_t WalkRun(Walker &walker, size_t from, size_t to) {
        const int side = walker.Side;
        const size_t length = to - from;
        const size_t C = size_t(Channels());
        const uint8_t *const partner = side == 0 ? Up : Down;
        const int32_t *const other = side == 0 ? Prepared.StrongDown : Prepared.StrongUp;
        size_t end = from;
        double carry = walker.Carry;
        Differences(Cur + from * C, partner + from * C, length * C,
                    Prepared.Differences + from * C);
        Prepared.Differences[to * C] = 0.0;
        if ((kC == 3 || kC == 4) && Avx2Available()) {
            const LaneRun run{Prepared.Differences,
                              side == 0 ? Prepared.StrongUp : Prepared.StrongDown,
                              other,
                              Strength,
                              side == 0,
                              kC,
                              kLaneWarmUp};
            end = WalkRunInLanesAvx2(run, from, to, carry);
        } else {
            if (length >= 4 * kShortestPart + kWarmUp) {
                ChainInParts<4>(walker.Carry, from, to);
            } else if (length >= 2 * kShortestPart + kWarmUp) {
                ChainInParts<2>(walker.Carry, from, to);
            } else {
                Chain(walker.Carry, from, to);
            }
            const RunCheck check{Prepared.CarryIn, Prepared.Carried, other, Strength, side == 0};
            end = CheckRun(check, from, to);
            if (end > from) {
                carry = 0.1 * Prepared.Carried[end - 1];
            }
        }
        if (end > from) {
            std::memset(Prepared.Mark + from, side == 1 ? kPartnerUp : kPartnerDown, end - from);
            walker.Carry = carry;
        }
        return end;
    }

    // The first pixel at or after j from where kShortestRun pixels have no candidate, or
    // `limit`, whichever comes first: where a run most likely ends.
    size_t RunEnd(size_t j, size_t limit) const {
        return FirstGap<kShortestRun>(Prepared.Candidate, j, limit);
    }

    // Pixels `from` .. `Pixels` - 1.  A carry is followed step by step until it has stayed on
    // its side for a few pixels, as most carries end or change sides soon; one that keeps its
    // side is walked as a run up to where the candidates end, within what `runs` allows.
    void WalkChunk(Walker &walker, size_t from, RunHabits &runs) {
        // A local copy stays in registers; the marks, bytes, could alias the caller's.
        Walker local = walker;
        WalkFrom(local, from, runs);
        walker = local;
    }

    void WalkFrom(Walker &walker, size_t from, RunHabits &runs) {
        size_t j = from;
        size_t stayed = 0;
        while (j < Pixels) {
            if (!walker.Carrying) {
                j = NextFlag(Prepared.Candidate, j, Pixels);
                if (j >= Pixels) {
                    return;
                }
            } else if (stayed >= runs.Patience) {
                const size_t limit = std::min(Pixels, j + runs.Length);
                const size_t end = std::min(limit, RunEnd(j, limit) + kShortestRun);
                if (end - j >= kShortestRun) {
                    const size_t reached = WalkRun(walker, j, end);
                    runs.Learn(reached - j, end - j);
                    j = reached;
                    if (j >= Pixels) {
                        return;
                    }
                }
            }
            const int side = walker.Side;
            Step(walker, j);
            ++j;
            stayed = walker.Carrying && walker.Side == side ? stayed + 1 : 0;
        }
    }
};

// The end of the stretch of marked pixels that starts at `marked`: the first pixel of the
// first 32 unmarked ones, or `pixels` (the marks are zero from `pixels` on).
inline size_t StretchEnd(const uint8_t *marks, size_t marked, size_t pixels) {
    return FirstGap<32>(marks, marked, pixels);
}

// Spreads the marks of `count` three-byte pixels over their bytes, 16 pixels a step.
__attribute__((target("avx2"))) size_t SpreadThreeAvx2(const uint8_t *marks, size_t count,
                                                       uint8_t *bytes) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    size_t j = 0;
    for (; j + 16 <= count; j += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(marks + j));
        __m128i *to = reinterpret_cast<__m128i *>(bytes + 3 * j);
        _mm_storeu_si128(to, _mm_shuffle_epi8(sixteen, first));
        _mm_storeu_si128(to + 1, _mm_shuffle_epi8(sixteen, second));
        _mm_storeu_si128(to + 2, _mm_shuffle_epi8(sixteen, third));
    }
    return j;
}

// Spreads the marks of pixels `from` .. `to` - 1 over their bytes.
template <int kChannels>
void SpreadMarks(Chunk &chunk, size_t from, size_t to, int runtimeChannels) {
    const int C = ChannelCount<kChannels>::Value(runtimeChannels);
    if (C == 3) {
        if (Avx2Available()) {
            from += SpreadThreeAvx2(chunk.Mark + from, to - from, chunk.Partner + 3 * from);
        }
        // Four bytes a pixel, the fourth overwritten by the next pixel (the array has room
        // for the last).
        for (size_t j = from; j < to; ++j) {
            const uint32_t spread = uint32_t(chunk.Mark[j]) * 0x010101u;
            std::memcpy(chunk.Partner + 3 * j, &spread, 4);
        }
        return;
    }
    for (size_t j = from; j < to; ++j) {
        std::memset(chunk.Partner + j * size_t(C), chunk.Mark[j], size_t(C));
    }
}

// kChannels is the channel count, or 0 for a count known only at run time.
template <int kChannels>
void FilterRow(size_t width, int runtimeChannels, const Pull &pull, uint8_t *row) {
    const int C = ChannelCount<kChannels>::Value(runtimeChannels);
    const size_t R = width * size_t(C);
    uint8_t *const up = row - R;
    uint8_t *const down = row + R;
    // C x T; no sum of bytes can exceed it beyond this, which keeps it in 32 bits.
    const int32_t strength = int32_t(std::min<int64_t>(int64_t(C) * pull.Threshold, 1 << 30));
    Chunk chunk;
    Walker walker;
    RunHabits runs;
    const size_t chunkPixels = std::clamp<size_t>(kChunkBytes / size_t(C), 1, kChunkPixels);
    for (size_t first = 0; first < width; first += chunkPixels) {
        const size_t count = std::min(chunkPixels, width - first);
        const size_t offset = first * size_t(C);
        PrepareCandidates<kChannels>(row + offset, up + offset, down + offset, count, C, strength,
                                     chunk);
        // Nothing before the first candidate is treated unless a carry comes in.
        const size_t from = walker.Carrying ? 0 : NextFlag(chunk.Candidate, 0, count);
        if (from >= count) {
            continue;
        }
        std::memset(chunk.Mark + from, kUntouched, count - from + 64);
        RowWalk<kChannels> walk{
            C, double(C) * pull.ThresholdD, chunk, count, row + offset, up + offset, down + offset};
        walk.WalkChunk(walker, from, runs);
        // The marked pixels, in stretches apart by long gaps.
        for (size_t marked = NextFlag(chunk.Mark, from, count); marked < count;) {
            const size_t last = StretchEnd(chunk.Mark, marked, count);
            SpreadMarks<kChannels>(chunk, marked, last, C);
            const size_t treated = offset + marked * size_t(C);
            TreatMarked(pull, row + treated, up + treated, down + treated,
                        chunk.Partner + marked * size_t(C), (last - marked) * size_t(C));
            marked = NextFlag(chunk.Mark, last, count);
        }
    }
}

} // namespace

void RemoveFlickerRow(size_t width, int channels, uint32_t threshold, uint32_t /*flickL*/,
                      double domination, bool showOnly, uint8_t *row) {
    // A chunk holds at least one pixel of up to 255 bytes.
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
