/*
 * Finds the first pixel of a run that fails the run's checks, testing four pixels at a time in
 * double lanes when AVX2 is available and one at a time otherwise. The vector loop leaves fewer
 * than four pixels to the scalar loop, so both ways return the same index.
 */
#include "flicker_run_check.h"

#include "cpu_features.h"

#include <immintrin.h>

#include <cmath>

namespace calmview {

namespace {

inline bool PassesRun(const RunCheck &check, size_t j) {
    const double carried = check.Carried[j];
    const double other = double(check.Other[j]);
    const double carriedSize = std::fabs(carried);
    const double otherSize = std::fabs(other);
    // A product above zero rules out a zero sum and sums of opposite signs. Subtracting CarryIn
    // leaves only the pixel's own part of the carried sum.
    return carried * other > 0.0 && std::fabs(carried - check.CarryIn[j]) > check.Strength &&
           (carriedSize > otherSize || (check.TiesStay && carriedSize == otherSize));
}

inline size_t CheckRunScalar(const RunCheck &check, size_t from, size_t to) {
    size_t j = from;
    while (j < to && PassesRun(check, j)) {
        ++j;
    }
    return j;
}

__attribute__((target("avx2"))) size_t CheckRunAvx2(const RunCheck &check, size_t from, size_t to) {
    const __m256d zero = _mm256_setzero_pd();
    // Clearing the sign bit gives each lane's absolute value, as fabs does in PassesRun.
    const __m256d sizeMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    const __m256d strength = _mm256_set1_pd(check.Strength);
    // All ones lets the equal-size compare count, and zero makes it count for nothing.
    const __m256d tiesStay = check.TiesStay ? _mm256_castsi256_pd(_mm256_set1_epi64x(-1)) : zero;
    size_t j = from;
    for (; j + 4 <= to; j += 4) {
        const __m256d carried = _mm256_loadu_pd(check.Carried + j);
        const __m256d other =
            _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(check.Other + j)));
        const __m256d own =
            _mm256_and_pd(_mm256_sub_pd(carried, _mm256_loadu_pd(check.CarryIn + j)), sizeMask);
        const __m256d carriedSize = _mm256_and_pd(carried, sizeMask);
        const __m256d otherSize = _mm256_and_pd(other, sizeMask);
        const __m256d farther = _mm256_or_pd(
            _mm256_cmp_pd(carriedSize, otherSize, _CMP_GT_OQ),
            _mm256_and_pd(tiesStay, _mm256_cmp_pd(carriedSize, otherSize, _CMP_EQ_OQ)));
        const __m256d passes = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(_mm256_mul_pd(carried, other), zero, _CMP_GT_OQ),
                          _mm256_cmp_pd(own, strength, _CMP_GT_OQ)),
            farther);
        // Bit n is set when lane n passes. The lowest clear bit of ~mask... rather, the lowest set
        // bit of ~mask is the first lane that fails: for mask 0b1011, ctz(~mask) is 2, so j + 2 is
        // returned.
        const int mask = _mm256_movemask_pd(passes);
        if (mask != 0xf) {
            return j + size_t(__builtin_ctz(unsigned(~mask)));
        }
    }
    // Finishes the last zero to three pixels.
    return CheckRunScalar(check, j, to);
}

} // namespace

size_t CheckRun(const RunCheck &check, size_t from, size_t to) {
    return Avx2Available() ? CheckRunAvx2(check, from, to) : CheckRunScalar(check, from, to);
}

} // namespace calmview
