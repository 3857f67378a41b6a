// How a hot operation picks its fastest kernel: one way for every such operation.
//
// Each hot operation has a row-kernel type, one signature per operation. The operations of
// one family (the dab's rows, the view's runs, ...) are a small struct of kernel pointers kept
// beside the code that uses them. Every family has a reference table of plain C++ kernels and
// may have faster tables of the same struct (AVX2 now, built from the same source or from
// intrinsics with `CALV_TARGET_AVX2`). A family chooses its table once, at its first use, with
// ChooseKernels: the AVX2 table when the processor runs it, the reference table when it does
// not or when the environment sets CALV_KERNELS=generic. Callers fetch the table once per row
// or per call, never per pixel.
//
// A wide kernel does the reference's operations in the reference's order, so the two give
// bit-identical results; tests call both tables' entries and compare.
#pragma once

namespace calv {

#if defined(__x86_64__) || defined(__i386__)
#define CALV_AVX2_KERNELS 1
#define CALV_TARGET_AVX2 __attribute__((target("avx2")))
#endif

enum class KernelSet { generic, avx2 };

// The set a process uses, given the CALV_KERNELS setting (null when unset) and whether the
// processor runs AVX2: "generic" forces the reference kernels, anything else leaves the choice
// to the processor.
KernelSet KernelSetFor(const char* setting, bool processorHasAvx2);

// True when this build has AVX2 kernels and this processor runs them, whatever CALV_KERNELS says.
bool ProcessorHasAvx2();

// This process's set, read from the environment and the processor once.
KernelSet ActiveKernelSet();

// A family's table for this process: `avx2` is null when the family has no AVX2 table or the
// processor cannot run it.
template <class Table>
const Table& ChooseKernels(const Table& generic, const Table* avx2) {
    return avx2 && ActiveKernelSet() == KernelSet::avx2 ? *avx2 : generic;
}

}  // namespace calv
