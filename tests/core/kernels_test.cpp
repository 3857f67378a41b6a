/*
 * Checks how the kernel set is chosen and handed out. KernelSetFor turns the CALV_KERNELS setting
 * and the processor's AVX2 support into a set. The process's active set must then match the
 * environment, and every kernel family must hand out the tables of that set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "brush/over_row.h"
#include "core/kernels.h"
#include "layers/view_run.h"

namespace calv::test {
namespace {

// Only the exact lowercase "generic" forces the reference set. Anything else follows the
// processor, including unset, empty, "Generic", "generic2" and even "avx2", so "avx2" without AVX2
// still gives generic.
TEST(Kernels, CalvKernelsGenericForcesTheReference) {
    struct Case {
        const char* setting;
        bool processorHasAvx2;
        KernelSet expected;
    } cases[] = {
        {nullptr, true, KernelSet::avx2},      {nullptr, false, KernelSet::generic},
        {"generic", true, KernelSet::generic}, {"generic", false, KernelSet::generic},
        {"", true, KernelSet::avx2},           {"avx2", false, KernelSet::generic},
        {"Generic", true, KernelSet::avx2},    {"generic2", true, KernelSet::avx2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KernelSetFor(c.setting, c.processorHasAvx2), c.expected)
            << (c.setting ? c.setting : "unset") << (c.processorHasAvx2 ? ", AVX2" : "");
}

// Every family takes this process's set: the reference tables under CALV_KERNELS=generic,
// the AVX2 ones otherwise where the processor has them.
TEST(Kernels, EveryFamilyTakesTheProcessSet) {
    // The active set was fixed from the real environment, so only the two cases it determines are
    // checked. Any other setting leaves just the families' agreement with whatever set is active.
    const char* setting = std::getenv("CALV_KERNELS");
    if (setting && std::strcmp(setting, "generic") == 0) {
        EXPECT_EQ(ActiveKernelSet(), KernelSet::generic);
    }
    if (!setting && ProcessorHasAvx2()) {
        EXPECT_EQ(ActiveKernelSet(), KernelSet::avx2);
    }
    const bool avx2 = ActiveKernelSet() == KernelSet::avx2;
    // Tables are compared by address: the AVX2 accessors return pointers, the generic ones
    // references.
    EXPECT_EQ(&ActiveDabRowKernels(), avx2 ? Avx2DabRowKernels() : &GenericDabRowKernels());
    EXPECT_EQ(&view::ActiveViewKernels(), avx2 ? view::Avx2ViewKernels() : &view::GenericViewKernels());
}

}  // namespace
}  // namespace calv::test
