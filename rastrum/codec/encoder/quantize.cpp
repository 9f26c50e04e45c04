// The quantiser of both methods, with SSE2: products of a signed 16-bit coefficient and an
// unsigned 16-bit reciprocal always fit 32 bits (|x r| < 2^31), so the rounding and the shift
// are exact; the result keeps its low 16 bits.
#include "dct_vectors.h"
#include "forward_dct.h"

namespace rastrum::encoder {

void Quantize(int16_t *block, const int16_t *table) {
    using namespace vectors;
    const __m128i half = _mm_set1_epi32(16384);
    for (int i = 0; i < 64; i += 8) {
        const __m128i x = Load(block + i);
        const __m128i r = Load(table + i);
        // The signed high product takes r >= 32768 as r - 65536; adding x where r's top bit is
        // set gives the high half of the product with the unsigned r.
        const __m128i low = _mm_mullo_epi16(x, r);
        const __m128i high =
            _mm_add_epi16(_mm_mulhi_epi16(x, r), _mm_and_si128(x, _mm_srai_epi16(r, 15)));
        const __m128i first =
            _mm_srai_epi32(_mm_add_epi32(_mm_unpacklo_epi16(low, high), half), 15);
        const __m128i second =
            _mm_srai_epi32(_mm_add_epi32(_mm_unpackhi_epi16(low, high), half), 15);
        Store(block + i, Truncate16(first, second));
    }
}

} // namespace rastrum::encoder
