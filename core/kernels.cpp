/*
 * Picks the generic or AVX2 kernels once per process: the setting "generic" forces the generic
 * kernels, and otherwise AVX2 is used when the processor supports it.
 */
#include "core/kernels.h"

#include <cstdlib>
#include <cstring>

namespace calv {

KernelSet KernelSetFor(const char* setting, bool processorHasAvx2) {
    if (setting && std::strcmp(setting, "generic") == 0) return KernelSet::generic;
    return processorHasAvx2 ? KernelSet::avx2 : KernelSet::generic;
}

bool ProcessorHasAvx2() {
#ifdef CALV_AVX2_KERNELS
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

KernelSet ActiveKernelSet() {
    // The environment is read only on the first call.
    static const KernelSet set = KernelSetFor(std::getenv("CALV_KERNELS"), ProcessorHasAvx2());
    return set;
}

}  // namespace calv
