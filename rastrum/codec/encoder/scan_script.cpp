// The fixed scan scripts of progressive writes, chosen by the number of components and the
// colour of the coded data.  DC scans take every component; every other scan takes one.
#include "progressive.h"

namespace rastrum::encoder {

namespace {

// One scan: component (-1 for a DC scan of all components), band Ss..Se, Ah, Al.
struct ScanStep {
    // Index of the frame component, or kAll.
    int32_t Component;
    int32_t Start;
    int32_t End;
    // High and Low are the successive-approximation bit positions Ah and Al.
    int32_t High;
    int32_t Low;
};

// Fill expands kAll into components 0 to ComponentCount - 1 in one scan.
constexpr int32_t kAll = -1;

// The DC scan first sends bit 1 and up, and a later scan refines it to bit 0. AC bands 1-5 and
// 6-63 start at Al 2, then two refinement scans over 1-63 bring them down to 1 and then to 0.
constexpr ScanStep kGrey[] = {
    {kAll, 0, 0, 0, 1}, {0, 1, 5, 0, 2},    {0, 6, 63, 0, 2},
    {0, 1, 63, 2, 1},   {kAll, 0, 0, 1, 0}, {0, 1, 63, 1, 0},
};
// Every scan here uses Al 0, so each coefficient is sent once at full precision, with no
// refinement scans.
constexpr ScanStep kTwoOther[] = {
    {kAll, 0, 0, 0, 0}, {0, 1, 5, 0, 0}, {1, 1, 5, 0, 0}, {0, 6, 63, 0, 0}, {1, 6, 63, 0, 0},
};
// Only component 0 has its AC split into two bands. Components 2 and 1 send 1-63 in one scan from
// Al 1, then refine it to 0.
constexpr ScanStep kYcc[] = {
    {kAll, 0, 0, 0, 1}, {0, 1, 5, 0, 2},    {2, 1, 63, 0, 1}, {1, 1, 63, 0, 1}, {0, 6, 63, 0, 2},
    {0, 1, 63, 2, 1},   {kAll, 0, 0, 1, 0}, {2, 1, 63, 1, 0}, {1, 1, 63, 1, 0}, {0, 1, 63, 1, 0},
};
constexpr ScanStep kThreeOther[] = {
    {kAll, 0, 0, 0, 1}, {0, 1, 5, 0, 0},  {1, 1, 5, 0, 0},  {2, 1, 5, 0, 0},
    {kAll, 0, 0, 1, 0}, {0, 6, 63, 0, 0}, {1, 6, 63, 0, 0}, {2, 6, 63, 0, 0},
};
constexpr ScanStep kFourOther[] = {
    {kAll, 0, 0, 0, 1}, {0, 1, 5, 0, 0},  {1, 1, 5, 0, 0},  {2, 1, 5, 0, 0},  {3, 1, 5, 0, 0},
    {kAll, 0, 0, 1, 0}, {0, 6, 63, 0, 0}, {1, 6, 63, 0, 0}, {2, 6, 63, 0, 0}, {3, 6, 63, 0, 0},
};
// The kYcc script, plus one full-precision AC scan of component 3.
constexpr ScanStep kYcck[] = {
    {kAll, 0, 0, 0, 1}, {0, 1, 5, 0, 2},  {2, 1, 63, 0, 1}, {1, 1, 63, 0, 1},
    {3, 1, 63, 0, 0},   {0, 6, 63, 0, 2}, {0, 1, 63, 2, 1}, {kAll, 0, 0, 1, 0},
    {2, 1, 63, 1, 0},   {1, 1, 63, 1, 0}, {0, 1, 63, 1, 0},
};

// Overwrites script.Count and the first N headers. Each header is zeroed, so the fields not set
// here stay 0. Each header's Components points into script.Components[s], so the script owns the
// component arrays the headers use.
template <size_t N>
void Fill(const CodecState &state, const ScanStep (&steps)[N], ScanScript &script) {
    script.Count = static_cast<int32_t>(N);
    for (size_t s = 0; s < N; ++s) {
        const ScanStep &step = steps[s];
        ScanHeader &scan = script.Scans[s];
        scan = ScanHeader{};
        scan.SpectralStart = step.Start;
        scan.SpectralEnd = step.End;
        scan.ApproxHigh = step.High;
        scan.ApproxLow = step.Low;
        scan.Components = script.Components[s];
        // A DC scan covers every frame component from 0; any other scan covers only its one
        // component.
        const int32_t first = step.Component == kAll ? 0 : step.Component;
        const int32_t count = step.Component == kAll ? state.ComponentCount : 1;
        scan.ScanComponentCount = count;
        for (int32_t i = 0; i < count; ++i) {
            const FrameComponent &component = state.Components[first + i];
            script.Components[s][i] = ScanComponent{
                first + i, component.HSampling, component.VSampling, nullptr, nullptr, nullptr};
        }
    }
}

} // namespace

// The script is picked by channel count and colour together. Any other combination returns
// CODEC_INVALID_PROPERTIES and leaves the script untouched.
int32_t BuildScanScript(const CodecState &state, ScanScript &script) {
    const int32_t channels = state.JpegChannels;
    const int32_t colour = state.JpegColour;
    if (channels == 1 && colour == COLOUR_GREY) {
        Fill(state, kGrey, script);
    } else if (channels == 2 && colour == COLOUR_OTHER) {
        Fill(state, kTwoOther, script);
    } else if (channels == 3 && colour == COLOUR_YCBCR) {
        Fill(state, kYcc, script);
    } else if (channels == 3 && (colour == COLOUR_RGB || colour == COLOUR_OTHER)) {
        Fill(state, kThreeOther, script);
    } else if (channels == 4 && (colour == COLOUR_RGB_PLUS || colour == COLOUR_OTHER)) {
        Fill(state, kFourOther, script);
    } else if (channels == 4 && colour == COLOUR_YCBCR_PLUS) {
        Fill(state, kYcck, script);
    } else {
        return CODEC_INVALID_PROPERTIES;
    }
    return CODEC_SUCCESS;
}

} // namespace rastrum::encoder
