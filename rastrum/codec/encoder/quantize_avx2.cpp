// The quantiser with AVX2, sixteen coefficients at a time.  (x r + 16384) >> 15 kept to 16 bits
// is what the rounding high multiply gives for a signed r; a reciprocal r >= 32768 is taken by it
// as r - 65536, whose product is smaller by 65536 x, so 2 x is added back there.
#include <immintrin.h>

#include "avx2_target.h"
#include "forward_dct.h"

namespace rastrum::encoder {

RASTRUM_AVX2 void QuantizeAvx2(int16_t *block, const int16_t *table) {
    for (int i = 0; i < 64; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + i));
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(table + i));
        const __m256i rounded = _mm256_mulhrs_epi16(x, r);
        const __m256i correction =
            _mm256_and_si256(_mm256_add_epi16(x, x), _mm256_srai_epi16(r, 15));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(block + i),
                            _mm256_add_epi16(rounded, correction));
    }
}

} // namespace rastrum::encoder
