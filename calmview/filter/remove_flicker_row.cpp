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

namespace calmview {

namespace {

// Pixels whose sums are computed at once: enough for the compiler to vectorise, small enough to
// stay on the stack and in the first-level cache.
constexpr size_t kChunk = 256;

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

template <int kChannels> struct ChannelCount {
    static constexpr int Value(int) { return kChannels; }
};
template <> struct ChannelCount<0> {
    static int Value(int runtime) { return runtime; }
};

// kChannels is the channel count, or 0 for a count known only at run time.
template <int kChannels>
void FilterRow(size_t width, int runtimeChannels, const Pull &pull, uint8_t *row) {
    const int C = ChannelCount<kChannels>::Value(runtimeChannels);
    const size_t R = width * size_t(C);
    uint8_t *const cur = row;
    uint8_t *const up = row - R;
    uint8_t *const down = row + R;
    const int64_t strength = int64_t(C) * pull.Threshold; // C x T
    const double strengthD = double(C) * pull.ThresholdD;

    double carryUp = 0.0;
    double carryDown = 0.0;
    int32_t sumUp[kChunk];
    int32_t sumDown[kChunk];
    for (size_t first = 0; first < width; first += kChunk) {
        const size_t count = std::min(kChunk, width - first);
        // A pixel's treatment changes only its own bytes, so the sums of a whole chunk can be
        // taken from the rows as they are before any of its pixels is treated.
        const uint8_t *c0 = cur + first * size_t(C);
        const uint8_t *u0 = up + first * size_t(C);
        const uint8_t *d0 = down + first * size_t(C);
        for (size_t j = 0; j < count; ++j) {
            int32_t su = 0;
            int32_t sd = 0;
            for (int k = 0; k < C; ++k) {
                su += int32_t(c0[j * size_t(C) + size_t(k)]) - u0[j * size_t(C) + size_t(k)];
                sd += int32_t(c0[j * size_t(C) + size_t(k)]) - d0[j * size_t(C) + size_t(k)];
            }
            sumUp[j] = su;
            sumDown[j] = sd;
        }

        for (size_t j = 0; j < count; ++j) {
            const size_t p = (first + j) * size_t(C);
            bool partnerUp;
            if (carryUp == 0.0 && carryDown == 0.0) {
                const int32_t su = sumUp[j];
                const int32_t sd = sumDown[j];
                if (!((su > 0 && sd > 0) || (su < 0 && sd < 0))) {
                    continue;
                }
                if (strength >= std::min(std::abs(su), std::abs(sd))) {
                    continue;
                }
                partnerUp = std::abs(su) < std::abs(sd);
                if (partnerUp) {
                    carryDown = 0.1 * double(sd);
                } else {
                    carryUp = 0.1 * double(su);
                }
            } else {
                // The carried sum is accumulated from the carry one difference at a time, as
                // the double computation does; the other sum is a whole number.
                double SU = double(sumUp[j]);
                double SD = double(sumDown[j]);
                if (carryUp != 0.0) {
                    SU = carryUp;
                    for (int k = 0; k < C; ++k) {
                        SU += int(cur[p + size_t(k)]) - int(up[p + size_t(k)]);
                    }
                } else {
                    SD = carryDown;
                    for (int k = 0; k < C; ++k) {
                        SD += int(cur[p + size_t(k)]) - int(down[p + size_t(k)]);
                    }
                }
                if (!((SU > 0 && SD > 0) || (SU < 0 && SD < 0))) {
                    carryUp = carryDown = 0.0;
                    continue;
                }
                const double M = std::min(std::fabs(SD - carryDown), std::fabs(SU - carryUp));
                if (strengthD >= M) {
                    carryUp = carryDown = 0.0;
                    continue;
                }
                partnerUp = std::fabs(SU) < std::fabs(SD);
                if (partnerUp) {
                    carryDown = 0.1 * SD;
                    carryUp = 0.0;
                } else {
                    carryUp = 0.1 * SU;
                    carryDown = 0.0;
                }
            }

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
