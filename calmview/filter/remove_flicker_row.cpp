// RemoveFlickerRow.  The decisions are made in double precision, where the carries (a tenth of
// a sum) are not exact, and the results must be the very bytes of that computation.  Without a
// carry every quantity is a whole number, so those pixels are decided in integers; a pixel
// that follows a treated pixel repeats the double computation exactly, step by step.  The pull
// is done in integers for the dominations 0, 0.25, 0.5, 0.75 and 1, where its double form is
// exact, and in double for any other.
#include "remove_flicker_row.h"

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

// Bytes whose decisions are prepared at once: enough for the vector units, small enough for
// the stack and the first-level cache.  A multiple of 3 and 4.
constexpr size_t kChunkBytes = 768;

// The sums of one chunk of pixels, taken before any of its pixels is treated: a pixel's
// treatment changes only its own bytes.  Differences per byte, their sums per pixel, and per
// pixel whether it passes the comb and strength tests when no carry leans on it.
struct ChunkSums {
    int16_t UpDifference[kChunkBytes];   // cur - up, per byte
    int16_t DownDifference[kChunkBytes]; // cur - down, per byte
    int32_t SumUp[kChunkBytes];          // per pixel
    int32_t SumDown[kChunkBytes];
    uint8_t Candidate[kChunkBytes + 8]; // per pixel, 0 or 1, padded for word-wise skipping
};

template <int kChannels> struct ChannelCount {
    static constexpr int Value(int) { return kChannels; }
};
template <> struct ChannelCount<0> {
    static int Value(int runtime) { return runtime; }
};

template <int kChannels>
__attribute__((always_inline)) inline void
PrepareChunk(const uint8_t *cur, const uint8_t *up, const uint8_t *down, size_t pixels,
             int runtimeChannels, int32_t strength, ChunkSums &sums) {
    const int C = ChannelCount<kChannels>::Value(runtimeChannels);
    const size_t bytes = pixels * size_t(C);
    for (size_t i = 0; i < bytes; ++i) {
        sums.UpDifference[i] = int16_t(int16_t(cur[i]) - int16_t(up[i]));
        sums.DownDifference[i] = int16_t(int16_t(cur[i]) - int16_t(down[i]));
    }
    for (size_t j = 0; j < pixels; ++j) {
        int32_t su = 0;
        int32_t sd = 0;
        for (int k = 0; k < C; ++k) {
            su += sums.UpDifference[j * size_t(C) + size_t(k)];
            sd += sums.DownDifference[j * size_t(C) + size_t(k)];
        }
        sums.SumUp[j] = su;
        sums.SumDown[j] = sd;
    }
    for (size_t j = 0; j < pixels; ++j) {
        const int32_t su = sums.SumUp[j];
        const int32_t sd = sums.SumDown[j];
        const int32_t au = su < 0 ? -su : su;
        const int32_t ad = sd < 0 ? -sd : sd;
        const bool comb = (su ^ sd) >= 0 && su != 0 && sd != 0;
        sums.Candidate[j] = uint8_t(comb & ((au < ad ? au : ad) > strength));
    }
    std::memset(sums.Candidate + pixels, 0, 8);
}

// The three-channel preparation, the one every picture of the program takes, also built for
// processors with AVX2 and chosen when the program starts.
__attribute__((target_clones("avx2", "default"))) void
PrepareChunk3(const uint8_t *cur, const uint8_t *up, const uint8_t *down, size_t pixels,
              int32_t strength, ChunkSums &sums) {
    PrepareChunk<3>(cur, up, down, pixels, 3, strength, sums);
}

// The next pixel at or after j whose candidate flag is set, or `pixels`.
inline size_t NextCandidate(const ChunkSums &sums, size_t j, size_t pixels) {
    while (j < pixels) {
        uint64_t word;
        std::memcpy(&word, sums.Candidate + j, sizeof word);
        if (word != 0) {
            return j + size_t(__builtin_ctzll(word) / 8);
        }
        j += 8;
    }
    return pixels;
}

// kChannels is the channel count, or 0 for a count known only at run time.
template <int kChannels>
void FilterRow(size_t width, int runtimeChannels, const Pull &pull, uint8_t *row) {
    const int C = ChannelCount<kChannels>::Value(runtimeChannels);
    const size_t R = width * size_t(C);
    uint8_t *const cur = row;
    uint8_t *const up = row - R;
    uint8_t *const down = row + R;
    // C x T; no sum of bytes can exceed it beyond this, which keeps it in 32 bits.
    const int32_t strength = int32_t(std::min<int64_t>(int64_t(C) * pull.Threshold, 1 << 30));
    const double strengthD = double(C) * pull.ThresholdD;
    const size_t chunkPixels = std::max<size_t>(1, kChunkBytes / size_t(C));

    double carryUp = 0.0;
    double carryDown = 0.0;
    ChunkSums sums;
    for (size_t first = 0; first < width; first += chunkPixels) {
        const size_t count = std::min(chunkPixels, width - first);
        const size_t offset = first * size_t(C);
        if (kChannels == 3) {
            PrepareChunk3(cur + offset, up + offset, down + offset, count, strength, sums);
        } else {
            PrepareChunk<kChannels>(cur + offset, up + offset, down + offset, count, C, strength,
                                    sums);
        }

        size_t j = 0;
        while (j < count) {
            if (carryUp == 0.0 && carryDown == 0.0) {
                // Without a carry only candidates change anything, and they are treated.
                j = NextCandidate(sums, j, count);
                if (j >= count) {
                    break;
                }
            }
            const size_t p = offset + j * size_t(C);
            const int16_t *du = sums.UpDifference + j * size_t(C);
            const int16_t *dd = sums.DownDifference + j * size_t(C);
            bool partnerUp;
            if (carryUp == 0.0 && carryDown == 0.0) {
                const int32_t su = sums.SumUp[j];
                const int32_t sd = sums.SumDown[j];
                partnerUp = std::abs(su) < std::abs(sd);
                if (partnerUp) {
                    carryDown = 0.1 * double(sd);
                } else {
                    carryUp = 0.1 * double(su);
                }
            } else {
                // The carried sum is accumulated from the carry one difference at a time, as
                // the double computation does; the other sum is a whole number.
                double SU = double(sums.SumUp[j]);
                double SD = double(sums.SumDown[j]);
                if (carryUp != 0.0) {
                    SU = carryUp;
                    for (int k = 0; k < C; ++k) {
                        SU += du[k];
                    }
                } else {
                    SD = carryDown;
                    for (int k = 0; k < C; ++k) {
                        SD += dd[k];
                    }
                }
                ++j;
                if (!((SU > 0 && SD > 0) || (SU < 0 && SD < 0))) {
                    carryUp = carryDown = 0.0;
                    continue;
                }
                const double M = std::min(std::fabs(SD - carryDown), std::fabs(SU - carryUp));
                if (strengthD >= M) {
                    carryUp = carryDown = 0.0;
                    continue;
                }
                --j;
                partnerUp = std::fabs(SU) < std::fabs(SD);
                if (partnerUp) {
                    carryDown = 0.1 * SD;
                    carryUp = 0.0;
                } else {
                    carryUp = 0.1 * SU;
                    carryDown = 0.0;
                }
            }
            ++j;

            uint8_t *partner = partnerUp ? up : down;
            if (pull.ShowOnly) {
                for (int k = 0; k < C; ++k) {
                    up[p + size_t(k)] = 0;
                    cur[p + size_t(k)] = 0;
                }
            } else {
                for (int k = 0; k < C; ++k) {
                    PullChannel(cur[p + size_t(k)], partner[p + size_t(k)], pull);
                }
            }
        }
    }
}

} // namespace

void RemoveFlickerRow(size_t width, int channels, uint32_t threshold, uint32_t /*flickL*/,
                      double domination, bool showOnly, uint8_t *row) {
    if (width == 0 || channels <= 0) {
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
