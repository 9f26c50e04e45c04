/*
 * Reference flicker filter in doubles, applied to each middle row of a buffer. A pixel counts as
 * comb when its summed channel differences to both neighbours share a sign and both exceed
 * channels times the threshold. A comb pixel is pulled towards the neighbour it differs less from.
 * A tenth of the kept side's sum is carried into the next pixel's sums.
 */
#include "engine/flicker_literal.h"

#include <cmath>

namespace engine_test {

void RemoveFlickerRowLiteral(int width, int channels, double threshold, double domination,
                             bool showOnly, uint8_t *row) {
    const int C = channels;
    const int R = width * C;
    const double T = threshold;
    const double D = domination;
    uint8_t *cur = row;
    // Reads R bytes before and after row, so the caller must pass a row with neighbours on both
    // sides.
    uint8_t *up = row - R;
    uint8_t *down = row + R;
    double carryUp = 0.0;
    double carryDown = 0.0;
    for (int p = 0; p <= R - C; p += C) {
        double SU = carryUp;
        double SD = carryDown;
        for (int k = 0; k < C; ++k) {
            SU += cur[p + k] - up[p + k];
            SD += cur[p + k] - down[p + k];
        }
        if (!((SU > 0 && SD > 0) || (SU < 0 && SD < 0))) {
            carryUp = carryDown = 0.0;
            continue;
        }
        // Removing the carries tests strength on this pixel's own differences only.
        const double M = std::fmin(std::fabs(SD - carryDown), std::fabs(SU - carryUp));
        if (C * T >= M) {
            carryUp = carryDown = 0.0;
            continue;
        }
        uint8_t *partner;
        // On a tie the partner is the row below.
        if (std::fabs(SU) < std::fabs(SD)) {
            partner = up;
            // The carry goes to the side that was not chosen. For example, SD = 300 adds 30 to the
            // next SD.
            carryDown = 0.1 * SD;
            carryUp = 0.0;
        } else {
            partner = down;
            carryUp = 0.1 * SU;
            carryDown = 0.0;
        }
        for (int k = 0; k < C; ++k) {
            // Show-only blacks out this pixel and the one above, whichever the partner.
            if (showOnly) {
                up[p + k] = 0;
                cur[p + k] = 0;
                continue;
            }
            const int a = cur[p + k];
            const int b = partner[p + k];
            const int d = a - b;
            if (std::abs(d) > T) {
                const double u = D * a + (1 - D) * b;
                const double s = d >= 0 ? 1.0 : -1.0;
                cur[p + k] = static_cast<uint8_t>(std::trunc(u + (1 - D) * s * T));
                partner[p + k] = static_cast<uint8_t>(std::trunc(u - s * D * T));
            }
        }
    }
}

std::vector<uint8_t> ApplyLiteral(const std::vector<uint8_t> &input, int width, int height,
                                  int channels, int kind, int threshold, double domination,
                                  bool showOnly) {
    std::vector<uint8_t> result(input);
    const size_t rowLength = size_t(width) * channels;
    for (int i = 1; i <= height - 2; ++i) {
        // Any kind other than 10 leaves the copy unchanged.
        if (kind == 10) {
            RemoveFlickerRowLiteral(width, channels, threshold, domination, showOnly,
                                    result.data() + i * rowLength);
        }
    }
    return result;
}

} // namespace engine_test
