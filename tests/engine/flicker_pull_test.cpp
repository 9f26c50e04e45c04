// The treatment of marked bytes against the pull's double formula, for every pair of byte
// values, both partners, each domination the integer paths take and one they do not, and
// thresholds from 0 to beyond any byte difference.  Also: unmarked bytes stay as they are,
// and show-only paints the pixel and the one above it black whichever the partner.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filter/flicker_pull.h"

namespace {

using calmview::kPartnerDown;
using calmview::kPartnerUp;
using calmview::kUntouched;

// Every (a, b) pair once, in rows of 65536 bytes; the odd bytes of every 97 are
// left unmarked, so that vectors mix marked and unmarked bytes.
struct Rows {
    std::vector<uint8_t> Cur, Up, Down, Partner;
};

Rows AllPairs(uint8_t mark) {
    Rows rows{std::vector<uint8_t>(65536), std::vector<uint8_t>(65536), std::vector<uint8_t>(65536),
              std::vector<uint8_t>(65536)};
    for (size_t i = 0; i < 65536; ++i) {
        rows.Cur[i] = uint8_t(i >> 8);
        // The partner row holds b, the other row a value that must stay.
        const uint8_t b = uint8_t(i & 0xFF);
        rows.Up[i] = mark == kPartnerUp ? b : uint8_t(i * 7);
        rows.Down[i] = mark == kPartnerDown ? b : uint8_t(i * 7);
        rows.Partner[i] = i % 97 % 2 == 1 ? uint8_t(kUntouched) : mark;
    }
    return rows;
}

struct PullCase {
    double Domination;
    int Threshold;
};

TEST(FlickerPull, MarkedBytesFollowTheDoubleFormula) {
    const PullCase cases[] = {{0.5, 0},   {0.5, 1},    {0.5, 10}, {0.5, 254}, {0.5, 255},
                              {0.5, 300}, {0.0, 10},   {0.25, 7}, {0.75, 20}, {1.0, 5},
                              {0.3, 10},  {0.25, 255}, {1.0, 0}};
    for (const PullCase &c : cases) {
        const int quarters = c.Domination * 4 == int(c.Domination * 4) ? int(c.Domination * 4) : -1;
        const calmview::Pull pull{false, c.Threshold, double(c.Threshold), c.Domination, quarters};
        for (const uint8_t mark : {kPartnerUp, kPartnerDown}) {
            const Rows before = AllPairs(mark);
            Rows after = before;
            calmview::TreatMarked(pull, after.Cur.data(), after.Up.data(), after.Down.data(),
                                  after.Partner.data(), after.Cur.size());
            for (size_t i = 0; i < before.Cur.size(); ++i) {
                const bool up = mark == kPartnerUp;
                const int a = before.Cur[i];
                const int b = up ? before.Up[i] : before.Down[i];
                int wantA = a;
                int wantB = b;
                if (before.Partner[i] != kUntouched && std::abs(a - b) > c.Threshold) {
                    const double D = c.Domination;
                    const double u = D * a + (1.0 - D) * b;
                    const int s = a - b >= 0 ? 1 : -1;
                    wantA = int(u + (1.0 - D) * s * c.Threshold);
                    wantB = int(u - s * D * c.Threshold);
                }
                const int gotB = up ? after.Up[i] : after.Down[i];
                const int other = up ? after.Down[i] : after.Up[i];
                const int otherBefore = up ? before.Down[i] : before.Up[i];
                ASSERT_TRUE(after.Cur[i] == wantA && gotB == wantB && other == otherBefore)
                    << "D " << c.Domination << ", T " << c.Threshold << ", partner "
                    << (up ? "up" : "down") << ", a " << a << ", b " << b << ": got "
                    << int(after.Cur[i]) << "/" << gotB << ", want " << wantA << "/" << wantB
                    << (other != otherBefore ? ", and the other row changed" : "");
            }
        }
    }
}

TEST(FlickerPull, ShowOnlyPaintsThePixelAndTheOneAbove) {
    const calmview::Pull pull{true, 10, 10.0, 0.5, 2};
    for (const uint8_t mark : {kPartnerUp, kPartnerDown}) {
        const Rows before = AllPairs(mark);
        Rows after = before;
        calmview::TreatMarked(pull, after.Cur.data(), after.Up.data(), after.Down.data(),
                              after.Partner.data(), after.Cur.size());
        for (size_t i = 0; i < before.Cur.size(); ++i) {
            const bool marked = before.Partner[i] != kUntouched;
            ASSERT_EQ(after.Cur[i], marked ? 0 : before.Cur[i]) << "byte " << i;
            ASSERT_EQ(after.Up[i], marked ? 0 : before.Up[i]) << "byte " << i;
            ASSERT_EQ(after.Down[i], before.Down[i]) << "byte " << i;
        }
    }
}

} // namespace
