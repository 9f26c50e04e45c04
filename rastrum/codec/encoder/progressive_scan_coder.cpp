// The two passes over one progressive scan: the counting pass and the coding pass make the same
// walk and the same decisions (a template over what happens to a symbol), so the tables built
// from the counts hold a code for every symbol the coding pass writes.  Per block: DC first and
// refinement, AC first and refinement with end-of-band runs and correction bits (T.81 G.1.2).
// The AC passes find the coefficients that matter in a block from bit flags formed with SSE2
// (present on every x86-64 processor) and step from one to the next, so the zeros between them
// cost nothing but a subtraction.
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "dispatch_table.h"
#include "entropy_decoder.h"
#include "huffman_encoder.h"
#include "marker_writer.h"
#include "output_stream.h"
#include "progressive.h"
#include "zigzag_flags.h"

namespace rastrum::encoder {

namespace {

constexpr int32_t kZeroRun = 0xF0;
// An end-of-band run is emitted early once more correction bits wait than one more block
// could add to a full buffer.
constexpr int32_t kCorrectionBitsBeforeEmit = kCorrectionBitLimit - 63;

class CountingSink {
  public:
    explicit CountingSink(SymbolCounts &counts) : counts_(counts) {}
    int32_t Code(int32_t table, int32_t symbol, uint32_t) {
        ++counts_.Counts[table][symbol];
        return CODEC_SUCCESS;
    }
    int32_t Bits(uint32_t, int32_t) { return CODEC_SUCCESS; }
    int32_t Restart(int32_t) { return CODEC_SUCCESS; }

  private:
    SymbolCounts &counts_;
};

class WritingSink {
  public:
    WritingSink(CodecState &state, const HuffmanTable *tables)
        : state_(state), tables_(tables), writer_(LoadBitWriter(state.Stream)) {}
    int32_t Code(int32_t table, int32_t symbol, uint32_t bits) {
        return PutSymbol(writer_, tables_[table], symbol, bits);
    }
    int32_t Bits(uint32_t bits, int32_t size) { return PutBits(writer_, bits, size); }
    // The interval's last byte completed with 0-bits, then RSTn.
    int32_t Restart(int32_t n) {
        if (const int32_t result = CompletePendingBits(writer_); result != CODEC_SUCCESS) {
            return result;
        }
        SaveBitWriter(writer_);
        const int32_t result = WriteRestartMarker(state_, n);
        writer_ = LoadBitWriter(state_.Stream);
        return result;
    }
    int32_t Finish() {
        const int32_t result = CompletePendingBits(writer_);
        SaveBitWriter(writer_);
        return result;
    }

  private:
    CodecState &state_;
    const HuffmanTable *tables_;
    BitWriter writer_;
};

// Bit k (zig-zag position k) of NonZero is set where the coefficient's magnitude shifted right by
// `al` is not 0, of One where it is 1.
struct BandFlags {
    uint64_t NonZero;
    uint64_t One;
};

BandFlags FlagsOf(const int16_t *block, int32_t al) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i shift = _mm_cvtsi32_si128(al);
    uint64_t zeros = 0;
    uint64_t ones = 0;
    for (int pair = 0; pair < 4; ++pair) {
        __m128i isZero[2];
        __m128i isOne[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * pair + 8 * half));
            const __m128i sign = _mm_srai_epi16(v, 15);
            // -32768 gives 0x8000, which the logical shift takes as 32768.
            const __m128i magnitude =
                _mm_srl_epi16(_mm_sub_epi16(_mm_xor_si128(v, sign), sign), shift);
            isZero[half] = _mm_cmpeq_epi16(magnitude, zero);
            isOne[half] = _mm_cmpeq_epi16(magnitude, one);
        }
        const auto rowsZero =
            static_cast<uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(isZero[0], isZero[1])));
        const auto rowsOne =
            static_cast<uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(isOne[0], isOne[1])));
        zeros |= uint64_t{rowsZero} << (16 * pair);
        ones |= uint64_t{rowsOne} << (16 * pair);
    }
    return BandFlags{ZigZagFlags(~zeros), ZigZagFlags(ones)};
}

template <typename Sink> class ScanCoder {
  public:
    ScanCoder(const CodecState &state, const ScanHeader &scan, Sink &sink)
        : state_(state), scan_(scan), sink_(sink) {}

    int32_t Run() { return scan_.SpectralStart == 0 ? RunDcScan() : RunAcScan(); }

  private:
    bool IsRefinement() const { return scan_.ApproxHigh != 0; }

    // Offset of frame component c's first block inside a stored MCU, and blocks per MCU.
    int32_t FirstBlockOf(int32_t c) const {
        int32_t first = 0;
        for (int32_t k = 0; k < c; ++k) {
            first += state_.Components[k].HSampling * state_.Components[k].VSampling;
        }
        return first;
    }

    // After each restart unit (an MCU of a DC scan, a block of an AC scan) but the last: the
    // pending end-of-band run, RSTn and fresh predictors.
    int32_t CountRestart(int64_t unit, int64_t units) {
        if (state_.RestartInterval == 0 || unit + 1 == units) {
            return CODEC_SUCCESS;
        }
        if (++unitsSinceRestart_ < state_.RestartInterval) {
            return CODEC_SUCCESS;
        }
        unitsSinceRestart_ = 0;
        if (const int32_t result = EmitEobRun(); result != CODEC_SUCCESS) {
            return result;
        }
        for (int32_t &predictor : predictor_) {
            predictor = 0;
        }
        const int32_t n = nextRestart_;
        nextRestart_ = (nextRestart_ + 1) % 8;
        return sink_.Restart(n);
    }

    int32_t RunDcScan() {
        const int32_t blocksPerMcu = FirstBlockOf(state_.ComponentCount);
        const int64_t mcus = int64_t{state_.McusPerRow} * state_.McusPerColumn;
        const int16_t *mcu = state_.CoefficientStore;
        for (int64_t m = 0; m < mcus; ++m, mcu += 64 * blocksPerMcu) {
            const int16_t *block = mcu;
            for (int32_t i = 0; i < scan_.ScanComponentCount; ++i) {
                const ScanComponent &component = scan_.Components[i];
                const int32_t blocks = component.HSampling * component.VSampling;
                for (int32_t b = 0; b < blocks; ++b, block += 64) {
                    const int32_t result =
                        IsRefinement() ? DcRefine(block) : DcFirst(block, component.FrameIndex);
                    if (result != CODEC_SUCCESS) {
                        return result;
                    }
                }
            }
            if (const int32_t result = CountRestart(m, mcus); result != CODEC_SUCCESS) {
                return result;
            }
        }
        return CODEC_SUCCESS;
    }

    // The component's blocks in raster order over the frame, as far as the picture reaches.
    int32_t RunAcScan() {
        const ScanComponent &component = scan_.Components[0];
        const int32_t h = component.HSampling;
        const int32_t v = component.VSampling;
        acTable_ = state_.AcTableOfComponent[component.FrameIndex];
        band_ = (~uint64_t{0} << scan_.SpectralStart) & (~uint64_t{0} >> (63 - scan_.SpectralEnd));
        const int32_t wide = std::min(state_.McusPerRow * h, (state_.JpegWidth + 7) / 8);
        const int32_t high = std::min(state_.McusPerColumn * v, (state_.JpegHeight + 7) / 8);
        const int64_t blocks = int64_t{wide} * high;
        const int32_t blocksPerMcu = FirstBlockOf(state_.ComponentCount);
        const int32_t first = FirstBlockOf(component.FrameIndex);
        for (int32_t by = 0; by < high; ++by) {
            for (int32_t bx = 0; bx < wide; ++bx) {
                const int64_t mcu = int64_t{by / v} * state_.McusPerRow + bx / h;
                const int64_t index = mcu * blocksPerMcu + first + (by % v) * h + (bx % h);
                const int16_t *block = state_.CoefficientStore + index * 64;
                const int32_t result = IsRefinement() ? AcRefine(block) : AcFirst(block);
                if (result != CODEC_SUCCESS) {
                    return result;
                }
                if (const int32_t restart = CountRestart(int64_t{by} * wide + bx, blocks);
                    restart != CODEC_SUCCESS) {
                    return restart;
                }
            }
        }
        return EmitEobRun();
    }

    int32_t DcFirst(const int16_t *block, int32_t component) {
        const int32_t value = block[0] >> scan_.ApproxLow;
        const int32_t difference = value - predictor_[component];
        predictor_[component] = value;
        const int32_t size = SizeCategory(static_cast<uint32_t>(std::abs(difference)));
        if (size > 15) {
            return CODEC_DATA_ERROR;
        }
        return sink_.Code(state_.DcTableOfComponent[component], size, ValueBits(difference, size));
    }

    int32_t DcRefine(const int16_t *block) {
        return sink_.Bits(static_cast<uint32_t>(block[0] >> scan_.ApproxLow) & 1u, 1);
    }

    int32_t AcFirst(const int16_t *block) {
        uint64_t pending = FlagsOf(block, scan_.ApproxLow).NonZero & band_;
        int32_t previous = scan_.SpectralStart - 1;
        while (pending != 0) {
            const int32_t k = std::countr_zero(pending);
            pending &= pending - 1;
            int32_t run = k - previous - 1;
            previous = k;
            const int32_t value = block[kZigZagToNatural[k]];
            const int32_t magnitude = std::abs(value) >> scan_.ApproxLow;
            if (const int32_t result = EmitEobRun(); result != CODEC_SUCCESS) {
                return result;
            }
            for (; run > 15; run -= 16) {
                if (const int32_t result = sink_.Code(acTable_, kZeroRun, 0);
                    result != CODEC_SUCCESS) {
                    return result;
                }
            }
            const int32_t size = SizeCategory(static_cast<uint32_t>(magnitude));
            if (size > 15) {
                return CODEC_DATA_ERROR;
            }
            // Negative values send the low bits of the magnitude's one's complement.
            const auto bits = static_cast<uint32_t>(value < 0 ? ~magnitude : magnitude) &
                              ((uint32_t{1} << size) - 1u);
            if (const int32_t result = sink_.Code(acTable_, (run << 4) | size, bits);
                result != CODEC_SUCCESS) {
                return result;
            }
        }
        // Zeros after the last coefficient sent: the block joins the end-of-band run.
        if (previous < scan_.SpectralEnd && ++eobRun_ == kEobRunLimit) {
            return EmitEobRun();
        }
        return CODEC_SUCCESS;
    }

    int32_t AcRefine(const int16_t *block) {
        const BandFlags flags = FlagsOf(block, scan_.ApproxLow);
        uint64_t pending = flags.NonZero & band_;
        const uint64_t newlySignificant = flags.One & band_;
        const int32_t lastNewlySignificant =
            newlySignificant == 0 ? -1 : 63 - std::countl_zero(newlySignificant);
        // Zeros since the last symbol; coefficients that were significant before do not count.
        int32_t run = 0;
        int32_t previous = scan_.SpectralStart - 1;
        int32_t blockBitsStart = pendingBits_; // this block's correction bits follow the run's
        int32_t blockBits = 0;
        while (pending != 0) {
            const int32_t k = std::countr_zero(pending);
            pending &= pending - 1;
            run += k - previous - 1;
            previous = k;
            while (run > 15 && k <= lastNewlySignificant) {
                if (const int32_t result = EmitEobRun(); result != CODEC_SUCCESS) {
                    return result;
                }
                if (const int32_t result = sink_.Code(acTable_, kZeroRun, 0);
                    result != CODEC_SUCCESS) {
                    return result;
                }
                run -= 16;
                if (const int32_t result = EmitBits(blockBitsStart, blockBits);
                    result != CODEC_SUCCESS) {
                    return result;
                }
                blockBitsStart = 0;
                blockBits = 0;
            }
            const int32_t value = block[kZigZagToNatural[k]];
            if (((newlySignificant >> k) & 1) == 0) {
                // Already significant: one correction bit, sent after the next symbol.
                correction_[blockBitsStart + blockBits++] =
                    static_cast<uint8_t>((std::abs(value) >> scan_.ApproxLow) & 1);
                continue;
            }
            if (const int32_t result = EmitEobRun(); result != CODEC_SUCCESS) {
                return result;
            }
            const uint32_t sign = value < 0 ? 0u : 1u;
            if (const int32_t result = sink_.Code(acTable_, (run << 4) | 1, sign);
                result != CODEC_SUCCESS) {
                return result;
            }
            if (const int32_t result = EmitBits(blockBitsStart, blockBits);
                result != CODEC_SUCCESS) {
                return result;
            }
            blockBitsStart = 0;
            blockBits = 0;
            run = 0;
        }
        run += scan_.SpectralEnd - previous;
        if (run > 0 || blockBits > 0) {
            ++eobRun_;
            pendingBits_ += blockBits;
            if (eobRun_ == kEobRunLimit || pendingBits_ > kCorrectionBitsBeforeEmit) {
                return EmitEobRun();
            }
        }
        return CODEC_SUCCESS;
    }

    int32_t EmitBits(int32_t start, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            if (const int32_t result = sink_.Bits(correction_[start + i], 1);
                result != CODEC_SUCCESS) {
                return result;
            }
        }
        return CODEC_SUCCESS;
    }

    // EOBn with the run's low n bits, then the correction bits that wait for it.
    int32_t EmitEobRun() {
        if (eobRun_ == 0) {
            return CODEC_SUCCESS;
        }
        const int32_t size = SizeCategory(static_cast<uint32_t>(eobRun_)) - 1;
        const uint32_t bits = static_cast<uint32_t>(eobRun_) & ((uint32_t{1} << size) - 1u);
        eobRun_ = 0;
        if (const int32_t result = sink_.Code(acTable_, size << 4, 0); result != CODEC_SUCCESS) {
            return result;
        }
        if (const int32_t result = sink_.Bits(bits, size); result != CODEC_SUCCESS) {
            return result;
        }
        const int32_t pending = pendingBits_;
        pendingBits_ = 0;
        return EmitBits(0, pending);
    }

    const CodecState &state_;
    const ScanHeader &scan_;
    Sink &sink_;
    int32_t acTable_ = 0;
    uint64_t band_ = 0; // bits SpectralStart .. SpectralEnd of an AC scan
    int32_t predictor_[4] = {};
    int32_t eobRun_ = 0;
    int32_t pendingBits_ = 0;
    uint8_t correction_[kCorrectionBitLimit] = {};
    int32_t unitsSinceRestart_ = 0;
    int32_t nextRestart_ = 0;
};

} // namespace

int32_t GatherScanStatistics(const CodecState &state, const ScanHeader &scan,
                             SymbolCounts &counts) {
    CountingSink sink(counts);
    ScanCoder<CountingSink> coder(state, scan, sink);
    return coder.Run();
}

int32_t EncodeProgressiveScan(CodecState &state, const ScanHeader &scan) {
    const HuffmanTable *tables =
        scan.SpectralStart == 0 ? state.DcHuffmanTables : state.AcHuffmanTables;
    WritingSink sink(state, tables);
    ScanCoder<WritingSink> coder(state, scan, sink);
    const int32_t result = coder.Run();
    const int32_t finished = sink.Finish();
    state.Stream.Dispatch->EndCall();
    return result != CODEC_SUCCESS ? result : finished;
}

} // namespace rastrum::encoder
