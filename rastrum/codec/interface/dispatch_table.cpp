// Filling of the per-record routine table: the plain routines (SSE2, or written so that the
// compiler vectorises them) and, for the highest class on a processor with AVX2, fast forms of
// the hot routines that give exactly the same bytes.
#include "dispatch_table.h"

#include "colour_output.h"
#include "entropy_decoder.h"
#include "forward_dct.h"
#include "huffman_encoder.h"
#include "inverse_dct.h"
#include "mcu_input.h"
#include "output_stream.h"
#include "processor_class.h"

namespace rastrum {

namespace {

// Nothing of the vector state needs clearing on x86-64 at the end of a call.
void EndCallPlain() {}

// The decoder's fast forms: the wide block decoders (more bits held, fewer tests per symbol), the
// accurate inverse transform and the 4:2:0 and 4:2:2 colour kernels with AVX2.  Where the table
// holds DecodeBlockWide, the sequential MCU loop runs it over whole MCUs with 11-bit AC look-ups
// that it builds for each scan.
void FillDecoderRoutines(DispatchTable &table, bool avx2) {
    table.InverseDctA = InverseDctA;
    table.InverseDctAHalf = InverseDctAHalf;
    table.InverseDctAQuarter = InverseDctAQuarter;
    table.InverseDctAEighth = InverseDctAEighth;
    table.InverseDctB = avx2 ? InverseDctBAvx2 : InverseDctB;
    table.InverseDctBHalf = InverseDctBHalf;
    table.InverseDctBQuarter = InverseDctBQuarter;
    table.InverseDctBEighth = InverseDctBEighth;
    table.DequantizeA = DequantizeA;
    table.DequantizeB = DequantizeB;

    table.DecodeBlock = avx2 ? DecodeBlockWide : DecodeBlockPlain;
    table.SkipBlock = avx2 ? SkipBlockWide : SkipBlockPlain;

    table.GreyKernel = GreyKernelPlain;
    table.Ycc444RgbKernel = Ycc444RgbKernelPlain;
    table.Ycc422RgbKernel = avx2 ? Ycc422RgbKernelAvx2 : Ycc422RgbKernelPlain;
    table.Ycc420RgbKernel = avx2 ? Ycc420RgbKernelAvx2 : Ycc420RgbKernelPlain;
    table.Ycc444BgrKernel = Ycc444BgrKernelPlain;
    table.Ycc422BgrKernel = avx2 ? Ycc422BgrKernelAvx2 : Ycc422BgrKernelPlain;
    table.Ycc420BgrKernel = avx2 ? Ycc420BgrKernelAvx2 : Ycc420BgrKernelPlain;
    table.Ycc444RgbaKernel = Ycc444RgbaKernelPlain;
    table.Ycc422RgbaKernel = Ycc422RgbaKernelPlain;
    table.Ycc420RgbaKernel = Ycc420RgbaKernelPlain;
    table.Copy444Kernel = Copy444KernelPlain;
    table.Copy422Kernel = Copy422KernelPlain;
    table.Copy420Kernel = Copy420KernelPlain;
    table.Copy444AlphaKernel = Copy444AlphaKernelPlain;
    table.Pack422Kernel = Pack422KernelPlain;
    table.Ycck444Kernel = Ycck444KernelPlain;
    table.Ycck422Kernel = Ycck422KernelPlain;
    table.Ycck420Kernel = Ycck420KernelPlain;
    table.Copy4Kernel = Copy4KernelPlain;
}

// The encoder's routines.  Both methods' quantisers are one routine: their prepared tables hold
// the same kind of unsigned reciprocals.
void FillEncoderRoutines(DispatchTable &table, bool avx2) {
    table.ForwardDctA = encoder::ForwardDctA;
    table.ForwardDctB = avx2 ? encoder::ForwardDctBAvx2 : encoder::ForwardDctB;
    table.QuantizeA = avx2 ? encoder::QuantizeAvx2 : encoder::Quantize;
    table.QuantizeB = table.QuantizeA;
    table.OpenOutput = encoder::OpenOutput;
    table.PutBytes = encoder::PutBytes;
    table.EncodeBlock = avx2 ? encoder::EncodeBlockAvx2 : encoder::EncodeBlock;

    table.GreyInKernel = encoder::GreyInKernel;
    table.Rgb444InKernel = encoder::Rgb444InKernel;
    table.Rgb422InKernel = encoder::Rgb422InKernel;
    table.Rgb420InKernel = avx2 ? encoder::Rgb420InKernelAvx2 : encoder::Rgb420InKernel;
    table.Bgr444InKernel = encoder::Bgr444InKernel;
    table.Bgr422InKernel = encoder::Bgr422InKernel;
    table.Bgr420InKernel = avx2 ? encoder::Bgr420InKernelAvx2 : encoder::Bgr420InKernel;
    table.Copy444InKernel = encoder::Copy444InKernel;
    table.Copy422InKernel = encoder::Copy422InKernel;
    table.Copy420InKernel = encoder::Copy420InKernel;
    table.Packed422InKernel = encoder::Packed422InKernel;
    table.Rgba444InKernel = encoder::Rgba444InKernel;
    table.Rgba422InKernel = encoder::Rgba422InKernel;
    table.Rgba420InKernel = encoder::Rgba420InKernel;
    table.Copy4InKernel = encoder::Copy4InKernel;
}

} // namespace

// Classes 0 to 5 and any unknown value get the plain routines; class 6 gets the fast forms where
// the processor runs AVX2.  Every form gives the plain routine's results, so RASTRUM_USECPU=5
// selects the plain table on any machine for comparison.
void FillDispatchTable(DispatchTable &table, int32_t processorClass) {
    const bool avx2 = UsesAvx2Routines(processorClass);
    const int32_t sosLength = table.SosLength;
    table = DispatchTable{};
    table.SosLength = sosLength;
    table.EndCall = EndCallPlain;
    FillDecoderRoutines(table, avx2);
    FillEncoderRoutines(table, avx2);
    table.ActiveQuantize = table.QuantizeA;
    table.ActiveDequantize = table.DequantizeA;
}

} // namespace rastrum
