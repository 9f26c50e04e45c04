// A run is split into four parts, one per lane.  The carry fades by a factor of ten per pixel,
// so a part started a few pixels early from a close guess reaches the true carry bit for bit
// before its first pixel; every part but the first starts that way, and the part before it
// tells whether it did.  When it did not, the run is walked again from that part on with the
// true carry.  The guess is the carry the pixels before the early start leave: a tenth of each
// one's sum weighted by its distance, added in any order.  Each lane adds its pixel's
// differences one at a time in channel order, as the step-by-step computation does, so the
// sums are the very same doubles.
#include "flicker_run_lanes.h"

#include <immintrin.h>

namespace calmview {

namespace {

// Pixels whose sums make the guess of a part's carry: the carry before them weighs 0.1^16 in
// it, so the guess misses the true carry by about 1e-14 at most.  Every part but the first has
// at least this many pixels of its own, so that they lie in the run.
constexpr size_t kGuessPixels = 16;

// 0.1^(16 - i) for the sum of the i-th of the pixels before the early start.
struct GuessWeights {
    alignas(32) double Of[kGuessPixels];
    constexpr GuessWeights() : Of{} {
        double weight = 0.1;
        for (size_t i = kGuessPixels; i-- > 0;) {
            Of[i] = weight;
            weight *= 0.1;
        }
    }
};
constexpr GuessWeights kGuessWeights;

// The guessed carry into pixel `start` of the run: from the own sums of the pixels before it.
__attribute__((target("avx2"))) inline double GuessCarry(const int32_t *own, size_t start) {
    const int32_t *sums = own + start - kGuessPixels;
    __m256d total = _mm256_setzero_pd();
    for (size_t i = 0; i < kGuessPixels; i += 4) {
        const __m256d four =
            _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + i)));
        total = _mm256_add_pd(total, _mm256_mul_pd(four, _mm256_load_pd(kGuessWeights.Of + i)));
    }
    const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(total), _mm256_extractf128_pd(total, 1));
    return _mm_cvtsd_f64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
}

// What one pass over a run found.
struct LaneOutcome {
    size_t End;    // the first pixel that failed or was not verified, or `to`
    double Carry;  // the carry into End
    bool Verified; // false when End starts a part whose early start missed the true carry
};

__attribute__((target("avx2"))) inline __m256d LaneMask(int64_t first, int64_t others) {
    return _mm256_castsi256_pd(_mm256_setr_epi64x(first, others, others, others));
}

// kTiesStay: the carry is on the side of the row above, where a tie keeps it.
template <int kChannels, bool kTiesStay>
__attribute__((target("avx2"))) LaneOutcome WalkLanes(const LaneRun &run, size_t from, size_t to,
                                                      double carry) {
    const size_t pixels = to - from;
    // Lane p walks pixel from + p x part + t at step t; lane 0 starts at the run's first pixel
    // with the true carry and owns the first `lead` + `part` pixels, every other lane owns the
    // `part` pixels after its first `lead` steps.  A short run is walked by lane 0 alone.
    const size_t part = pixels >= run.WarmUp + 4 * kGuessPixels ? (pixels - run.WarmUp) / 4 : 0;
    const size_t lead = pixels - 4 * part;
    const size_t steps = lead + part;

    const __m256d zero = _mm256_setzero_pd();
    const __m256d sizeMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    const __m256d strength = _mm256_set1_pd(run.Strength);
    const __m256d tenth = _mm256_set1_pd(0.1);
    const __m128i laneOffsets =
        _mm_setr_epi32(0, int32_t(part), 2 * int32_t(part), 3 * int32_t(part));
    const double *const differences = run.Differences + from * kChannels;
    const size_t laneStride = part * kChannels;

    __m256d carries = part == 0 ? _mm256_setr_pd(carry, 0.0, 0.0, 0.0)
                                : _mm256_setr_pd(carry, GuessCarry(run.Own, from + part),
                                                 GuessCarry(run.Own, from + 2 * part),
                                                 GuessCarry(run.Own, from + 3 * part));
    __m256d startCarries = carries; // each lane's carry into its first own pixel
    __m256d live = LaneMask(-1, 0); // lanes in their own pixels that have not failed
    __m256d failedCarry = zero;     // a failed lane's carry into the failing pixel
    __m256d failedStep = zero;      // and its step
    int failed = 0;                 // the failed lanes, a bit each
    size_t t = 0;
    for (; t < steps; ++t) {
        if (t == lead) {
            startCarries = carries;
            live = LaneMask(-1, -1);
        }
        // Each lane's differences, transposed so that vector k holds channel k of all lanes.
        const double *at = differences + t * kChannels;
        const __m256d r0 = _mm256_loadu_pd(at);
        const __m256d r1 = _mm256_loadu_pd(at + laneStride);
        const __m256d r2 = _mm256_loadu_pd(at + 2 * laneStride);
        const __m256d r3 = _mm256_loadu_pd(at + 3 * laneStride);
        const __m256d even01 = _mm256_unpacklo_pd(r0, r1);
        const __m256d odd01 = _mm256_unpackhi_pd(r0, r1);
        const __m256d even23 = _mm256_unpacklo_pd(r2, r3);
        const __m256d odd23 = _mm256_unpackhi_pd(r2, r3);
        __m256d carried = _mm256_add_pd(carries, _mm256_permute2f128_pd(even01, even23, 0x20));
        carried = _mm256_add_pd(carried, _mm256_permute2f128_pd(odd01, odd23, 0x20));
        carried = _mm256_add_pd(carried, _mm256_permute2f128_pd(even01, even23, 0x31));
        if (kChannels == 4) {
            carried = _mm256_add_pd(carried, _mm256_permute2f128_pd(odd01, odd23, 0x31));
        }

        // Sums of one sign and neither zero, the carried sum without its carry beyond C x T,
        // and the carried sum the farther one.
        const __m256d other = _mm256_cvtepi32_pd(_mm_i32gather_epi32(
            reinterpret_cast<const int *>(run.Other + from + t), laneOffsets, 4));
        const __m256d own = _mm256_and_pd(_mm256_sub_pd(carried, carries), sizeMask);
        const __m256d farther =
            _mm256_cmp_pd(_mm256_and_pd(carried, sizeMask), _mm256_and_pd(other, sizeMask),
                          kTiesStay ? _CMP_GE_OQ : _CMP_GT_OQ);
        const __m256d passes = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(_mm256_mul_pd(carried, other), zero, _CMP_GT_OQ),
                          _mm256_cmp_pd(own, strength, _CMP_GT_OQ)),
            farther);
        const __m256d failing = _mm256_andnot_pd(passes, live);
        const int failingLanes = _mm256_movemask_pd(failing);
        if (failingLanes != 0) {
            if ((failingLanes & 1) != 0) {
                // The run ends in the first part; the others do not matter.
                return {from + t, _mm256_cvtsd_f64(carries), true};
            }
            failedCarry = _mm256_blendv_pd(failedCarry, carries, failing);
            failedStep = _mm256_blendv_pd(failedStep, _mm256_set1_pd(double(t)), failing);
            failed |= failingLanes;
            live = _mm256_andnot_pd(failing, live);
        }
        carries = _mm256_mul_pd(tenth, carried);
    }

    alignas(32) double ends[4];
    alignas(32) double starts[4];
    alignas(32) double failCarries[4];
    alignas(32) double failSteps[4];
    _mm256_store_pd(ends, carries);
    _mm256_store_pd(starts, startCarries);
    _mm256_store_pd(failCarries, failedCarry);
    _mm256_store_pd(failSteps, failedStep);
    const size_t lanes = part > 0 ? 4 : 1;
    for (size_t p = 1; p < lanes; ++p) {
        const size_t first = from + p * part + lead;
        if (starts[p] != ends[p - 1]) {
            return {first, ends[p - 1], false};
        }
        if ((failed >> p & 1) != 0) {
            return {from + p * part + size_t(failSteps[p]), failCarries[p], true};
        }
    }
    return {to, ends[lanes - 1], true};
}

template <int kChannels>
LaneOutcome WalkLanesOf(const LaneRun &run, size_t from, size_t to, double carry) {
    return run.TiesStay ? WalkLanes<kChannels, true>(run, from, to, carry)
                        : WalkLanes<kChannels, false>(run, from, to, carry);
}

} // namespace

size_t WalkRunInLanesAvx2(const LaneRun &run, size_t from, size_t to, double &carry) {
    while (true) {
        const LaneOutcome outcome = run.Channels == 4 ? WalkLanesOf<4>(run, from, to, carry)
                                                      : WalkLanesOf<3>(run, from, to, carry);
        carry = outcome.Carry;
        if (outcome.Verified) {
            return outcome.End;
        }
        from = outcome.End;
    }
}

} // namespace calmview
