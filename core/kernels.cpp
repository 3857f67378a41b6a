#include "core/kernels.h"

#include <cstdlib>
#include <cstring>

namespace calv {

KernelSet kernelSetFor(const char* setting, bool processorHasAvx2) {
    if (setting && std::strcmp(setting, "generic") == 0) return KernelSet::generic;
    return processorHasAvx2 ? KernelSet::avx2 : KernelSet::generic;
}

bool processorHasAvx2() {
#ifdef CALV_AVX2_KERNELS
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

KernelSet kernelSet() {
    static const KernelSet set = kernelSetFor(std::getenv("CALV_KERNELS"), processorHasAvx2());
    return set;
}

}  // namespace calv
