// The routine table and the processor class that selects it: the class rules, the override from
// the environment, and the table each class receives (the fast forms only for the highest class
// on a processor that runs AVX2, the plain routines everywhere else).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colour_output.h"
#include "dispatch_table.h"
#include "entropy_decoder.h"
#include "forward_dct.h"
#include "huffman_encoder.h"
#include "inverse_dct.h"
#include "mcu_input.h"
#include "output_stream.h"
#include "processor_class.h"
#include "rastrum.h"
#include "support/use_cpu_variable.h"

namespace {

using rastrum::kFeatureMmx;
using rastrum::kFeatureSse;
using rastrum::kFeatureSse2;

// Each row gives a family, a feature set and the class it must map to. Family 5 gives 1 without
// MMX and 3 with it, and SSE or SSE2 on top does not raise it. Family 6 gives 2 without MMX, even
// with SSE, 4 with MMX alone and 5 with MMX and SSE. Family 15 gives 6 whenever SSE2 is set, even
// without MMX, and 0 without it. Families 4, 0 and 7 give 0 here.
TEST(ProcessorClass, FromFamilyAndFeatures) {
    const struct {
        int32_t Family;
        uint32_t Features;
        int32_t Class;
    } cases[] = {
        {5, 0, 1},
        {5, kFeatureMmx, 3},
        {5, kFeatureMmx | kFeatureSse | kFeatureSse2, 3},
        {6, 0, 2},
        {6, kFeatureSse, 2},
        {6, kFeatureMmx, 4},
        {6, kFeatureMmx | kFeatureSse, 5},
        {6, kFeatureMmx | kFeatureSse | kFeatureSse2, 5},
        {15, kFeatureMmx | kFeatureSse | kFeatureSse2, 6},
        {15, kFeatureSse2, 6},
        {15, kFeatureMmx | kFeatureSse, 0},
        {4, kFeatureMmx | kFeatureSse | kFeatureSse2, 0},
        {0, 0, 0},
        {7, kFeatureMmx | kFeatureSse, 0},
    };
    // The description starts value-initialised and only Family and FeatureFlags are filled in, so
    // each expected class is judged with every other field zero; the features are printed in hex
    // on failure.
    for (const auto &c : cases) {
        rastrum::ProcessorDescription description{};
        description.Family = c.Family;
        description.FeatureFlags = c.Features;
        EXPECT_EQ(rastrum::ClassFromDescription(description), c.Class)
            << "family " << c.Family << " features " << std::hex << c.Features;
    }
}

// Checks the description that identification gives on the running machine: a vendor text of
// exactly 12 characters, a family within 0..15 and a type of at most 3.
TEST(ProcessorClass, IdentificationFillsTheDescription) {
    const rastrum::ProcessorDescription description = rastrum::IdentifyProcessor();
    EXPECT_EQ(std::strlen(description.VendorText), 12u);
    EXPECT_GE(description.Family, 0);
    EXPECT_LE(description.Family, 15);
    EXPECT_LE(description.Type, 3);
    // Every x86-64 processor has MMX, SSE and SSE2.
    EXPECT_NE(description.FeatureFlags & kFeatureSse2, 0u);
    // Printed for the test log only; nothing here checks the class that results.
    std::printf("processor: vendor \"%s\", family %d, model %d, stepping %d -> class %d\n",
                description.VendorText, description.Family, description.Model, description.Stepping,
                rastrum::ClassFromDescription(description));
}

// An override of -1 means none. The rows show that a leading zero is accepted ("06" gives 6),
// while 7, negatives, an empty value, trailing or leading characters, a plus sign and a number too
// large for the type all fall back to the detected class.
TEST(ProcessorClass, EnvironmentOverride) {
    const int32_t detected = rastrum::ClassFromDescription(rastrum::IdentifyProcessor());
    // Only a plain decimal 0..6 overrides; everything else leaves the detected class.
    const struct {
        const char *Value;
        int32_t Override;
    } cases[] = {
        {nullptr, -1},       {"0", 0}, {"6", 6},    {"3", 3},   {"06", 6},  {"7", -1},
        {"-1", -1},          {"", -1}, {"abc", -1}, {"2x", -1}, {" 2", -1}, {"+2", -1},
        {"99999999999", -1},
    };
    // Each row sets RASTRUM_USECPU through the fixture object for that iteration, with a null
    // value standing for an unset variable.
    for (const auto &c : cases) {
        fixtures::UseCpuVariable variable(c.Value);
        const char *shown = c.Value ? c.Value : "(unset)";
        EXPECT_EQ(rastrum::ProcessorClassOverride(), c.Override) << "RASTRUM_USECPU=" << shown;
        // DetectProcessorClass must return the override when there is one (0 or above) and the
        // class from identification otherwise.
        EXPECT_EQ(rastrum::DetectProcessorClass(), c.Override >= 0 ? c.Override : detected)
            << "RASTRUM_USECPU=" << shown;
    }
}

TEST(ProcessorClass, CodecInitRecordsTheClass) {
    const int32_t detected = rastrum::ClassFromDescription(rastrum::IdentifyProcessor());
    // The cast makes the braced list deduce const char * for all three values; a bare nullptr
    // would have its own type and the list would not compile.
    for (const char *value : {static_cast<const char *>(nullptr), "2", "0"}) {
        fixtures::UseCpuVariable variable(value);
        CodecProperties record{};
        ASSERT_EQ(CodecInit(&record), CODEC_SUCCESS);
        const int32_t expected = value ? std::atoi(value) : detected;
        // CodecInit keeps the class in two places, the stream and the state's copy, and both must
        // hold the same value: the parsed override, or the detected class when the variable is
        // unset.
        EXPECT_EQ(record.CodecState.Stream.ProcessorClass, expected);
        EXPECT_EQ(record.CodecState.ProcessorClassCopy, expected);
        EXPECT_EQ(CodecFree(&record), CODEC_SUCCESS);
    }
}

// Every slot with the routine it must hold; nullptr for the per-call slots.  `fast` names the
// table of the highest class on a processor with AVX2.
template <typename Routine> const void *Address(Routine routine) {
    // Turns any routine pointer into a plain address, so slots whose routines have different
    // signatures can sit in one list and be compared.
    return reinterpret_cast<const void *>(routine);
}

// Name is used only in failure messages; Expected is nullptr for slots that the fill must leave
// empty.
struct SlotCase {
    const char *Name;
    const void *Actual;
    const void *Expected;
};

// Lists the 62 slots other than EndCall, which the caller handles on its own.
std::vector<SlotCase> Slots(const DispatchTable &t, bool fast) {
    using namespace rastrum;
    using namespace rastrum::encoder;
    // Generic lambda, so the plain and fast routines may have different types; the fast one is
    // chosen only when `fast` is set.
    const auto pick = [fast](auto plain, auto quick) {
        return fast ? Address(quick) : Address(plain);
    };
    // ActiveQuantize is compared with the table's own QuantizeA, so it follows whichever quantizer
    // the class received, while ActiveDequantize must be DequantizeA itself. QuantizeA and
    // QuantizeB expect the same routine.
    return {
        {"ForwardDctA", Address(t.ForwardDctA), Address(ForwardDctA)},
        {"ForwardDctB", Address(t.ForwardDctB), pick(ForwardDctB, ForwardDctBAvx2)},
        {"InverseDctA", Address(t.InverseDctA), Address(InverseDctA)},
        {"InverseDctAHalf", Address(t.InverseDctAHalf), Address(InverseDctAHalf)},
        {"InverseDctAQuarter", Address(t.InverseDctAQuarter), Address(InverseDctAQuarter)},
        {"InverseDctAEighth", Address(t.InverseDctAEighth), Address(InverseDctAEighth)},
        {"InverseDctB", Address(t.InverseDctB), pick(InverseDctB, InverseDctBAvx2)},
        {"InverseDctBHalf", Address(t.InverseDctBHalf), Address(InverseDctBHalf)},
        {"InverseDctBQuarter", Address(t.InverseDctBQuarter), Address(InverseDctBQuarter)},
        {"InverseDctBEighth", Address(t.InverseDctBEighth), Address(InverseDctBEighth)},
        {"ActiveForwardDct", Address(t.ActiveForwardDct), nullptr},
        {"ActiveInverseDct", Address(t.ActiveInverseDct), nullptr},
        {"ActiveInverseDctHalf", Address(t.ActiveInverseDctHalf), nullptr},
        {"ActiveInverseDctQuarter", Address(t.ActiveInverseDctQuarter), nullptr},
        {"ActiveInverseDctEighth", Address(t.ActiveInverseDctEighth), nullptr},
        {"OpenOutput", Address(t.OpenOutput), Address(OpenOutput)},
        {"PutBytes", Address(t.PutBytes), Address(PutBytes)},
        {"McuInput", Address(t.McuInput), nullptr},
        {"GreyInKernel", Address(t.GreyInKernel), Address(GreyInKernel)},
        {"Rgb444InKernel", Address(t.Rgb444InKernel), Address(Rgb444InKernel)},
        {"Rgb422InKernel", Address(t.Rgb422InKernel), Address(Rgb422InKernel)},
        {"Rgb420InKernel", Address(t.Rgb420InKernel), pick(Rgb420InKernel, Rgb420InKernelAvx2)},
        {"Bgr444InKernel", Address(t.Bgr444InKernel), Address(Bgr444InKernel)},
        {"Bgr422InKernel", Address(t.Bgr422InKernel), Address(Bgr422InKernel)},
        {"Bgr420InKernel", Address(t.Bgr420InKernel), pick(Bgr420InKernel, Bgr420InKernelAvx2)},
        {"Copy444InKernel", Address(t.Copy444InKernel), Address(Copy444InKernel)},
        {"Copy422InKernel", Address(t.Copy422InKernel), Address(Copy422InKernel)},
        {"Copy420InKernel", Address(t.Copy420InKernel), Address(Copy420InKernel)},
        {"Packed422InKernel", Address(t.Packed422InKernel), Address(Packed422InKernel)},
        {"Rgba444InKernel", Address(t.Rgba444InKernel), Address(Rgba444InKernel)},
        {"Rgba422InKernel", Address(t.Rgba422InKernel), Address(Rgba422InKernel)},
        {"Rgba420InKernel", Address(t.Rgba420InKernel), Address(Rgba420InKernel)},
        {"Copy4InKernel", Address(t.Copy4InKernel), Address(Copy4InKernel)},
        {"McuOutput", Address(t.McuOutput), nullptr},
        {"GreyKernel", Address(t.GreyKernel), Address(GreyKernelPlain)},
        {"Ycc444RgbKernel", Address(t.Ycc444RgbKernel), Address(Ycc444RgbKernelPlain)},
        {"Ycc422RgbKernel", Address(t.Ycc422RgbKernel),
         pick(Ycc422RgbKernelPlain, Ycc422RgbKernelAvx2)},
        {"Ycc420RgbKernel", Address(t.Ycc420RgbKernel),
         pick(Ycc420RgbKernelPlain, Ycc420RgbKernelAvx2)},
        {"Ycc444BgrKernel", Address(t.Ycc444BgrKernel), Address(Ycc444BgrKernelPlain)},
        {"Ycc422BgrKernel", Address(t.Ycc422BgrKernel),
         pick(Ycc422BgrKernelPlain, Ycc422BgrKernelAvx2)},
        {"Ycc420BgrKernel", Address(t.Ycc420BgrKernel),
         pick(Ycc420BgrKernelPlain, Ycc420BgrKernelAvx2)},
        {"Ycc444RgbaKernel", Address(t.Ycc444RgbaKernel), Address(Ycc444RgbaKernelPlain)},
        {"Ycc422RgbaKernel", Address(t.Ycc422RgbaKernel), Address(Ycc422RgbaKernelPlain)},
        {"Ycc420RgbaKernel", Address(t.Ycc420RgbaKernel), Address(Ycc420RgbaKernelPlain)},
        {"Copy444Kernel", Address(t.Copy444Kernel), Address(Copy444KernelPlain)},
        {"Copy422Kernel", Address(t.Copy422Kernel), Address(Copy422KernelPlain)},
        {"Copy420Kernel", Address(t.Copy420Kernel), Address(Copy420KernelPlain)},
        {"Copy444AlphaKernel", Address(t.Copy444AlphaKernel), Address(Copy444AlphaKernelPlain)},
        {"Pack422Kernel", Address(t.Pack422Kernel), Address(Pack422KernelPlain)},
        {"Ycck444Kernel", Address(t.Ycck444Kernel), Address(Ycck444KernelPlain)},
        {"Ycck422Kernel", Address(t.Ycck422Kernel), Address(Ycck422KernelPlain)},
        {"Ycck420Kernel", Address(t.Ycck420Kernel), Address(Ycck420KernelPlain)},
        {"Copy4Kernel", Address(t.Copy4Kernel), Address(Copy4KernelPlain)},
        {"EncodeBlock", Address(t.EncodeBlock), pick(EncodeBlock, EncodeBlockAvx2)},
        {"DecodeBlock", Address(t.DecodeBlock), pick(DecodeBlockPlain, DecodeBlockWide)},
        {"SkipBlock", Address(t.SkipBlock), pick(SkipBlockPlain, SkipBlockWide)},
        {"QuantizeA", Address(t.QuantizeA), pick(Quantize, QuantizeAvx2)},
        {"QuantizeB", Address(t.QuantizeB), pick(Quantize, QuantizeAvx2)},
        {"ActiveQuantize", Address(t.ActiveQuantize), Address(t.QuantizeA)},
        {"DequantizeA", Address(t.DequantizeA), Address(DequantizeA)},
        {"DequantizeB", Address(t.DequantizeB), Address(DequantizeB)},
        {"ActiveDequantize", Address(t.ActiveDequantize), Address(DequantizeA)},
    };
}

// Classes 7 and -1 lie outside 0..6 and must still receive a complete plain table.
TEST(DispatchTable, OnlyTheHighestClassWithAvx2GetsTheFastRoutines) {
    for (int32_t processorClass : {0, 1, 2, 3, 4, 5, 6, 7, -1}) {
        DispatchTable table;
        std::memset(&table, 0x5A, sizeof table); // stale contents must all be replaced
        table.SosLength = 0;
        rastrum::FillDispatchTable(table, processorClass);
        const bool fast = processorClass == 6 && rastrum::ProcessorRunsAvx2();
        // The library's own test for AVX2 routines must agree with the rule computed here: class 6
        // on a processor that runs AVX2.
        EXPECT_EQ(rastrum::UsesAvx2Routines(processorClass), fast) << "class " << processorClass;
        const std::vector<SlotCase> slots = Slots(table, fast);
        // EndCall is the 63rd slot; it must exist and be callable at the end of every call.
        ASSERT_EQ(slots.size() + 1, static_cast<size_t>(rastrum::kDispatchSlotCount));
        ASSERT_NE(table.EndCall, nullptr);
        // Called with the table just filled, as at the end of a call, so it must not depend on
        // anything the test leaves unset.
        table.EndCall();
        for (const SlotCase &slot : slots) {
            EXPECT_EQ(slot.Actual, slot.Expected) << slot.Name << " for class " << processorClass;
        }
    }
}

// Two records initialised side by side must receive separate tables. A fresh table has no per-call
// routines chosen yet, and its active quantizer and dequantizer start on the A forms.
TEST(DispatchTable, CodecInitGivesEveryRecordItsOwnTable) {
    CodecProperties first{};
    CodecProperties second{};
    ASSERT_EQ(CodecInit(&first), CODEC_SUCCESS);
    ASSERT_EQ(CodecInit(&second), CODEC_SUCCESS);
    DispatchTable *a = first.CodecState.Stream.Dispatch;
    DispatchTable *b = second.CodecState.Stream.Dispatch;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->SosLength, 0);
    EXPECT_EQ(a->McuOutput, nullptr);
    EXPECT_EQ(a->McuInput, nullptr);
    EXPECT_EQ(a->ActiveInverseDct, nullptr);
    EXPECT_EQ(a->ActiveDequantize, a->DequantizeA);
    EXPECT_EQ(a->ActiveQuantize, a->QuantizeA);
    // A per-call choice on one record leaves the other untouched.
    a->ActiveDequantize = a->DequantizeB;
    // The other record still points at its A form, so a per-call choice on one record cannot reach
    // the other through a shared table.
    EXPECT_EQ(b->ActiveDequantize, b->DequantizeA);
    EXPECT_EQ(CodecFree(&first), CODEC_SUCCESS);
    EXPECT_EQ(CodecFree(&second), CODEC_SUCCESS);
}

} // namespace
