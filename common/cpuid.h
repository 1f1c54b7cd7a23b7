// What the processor answers to CPUID and XGETBV, read in one place, so that every decision about
// the processor is a pure function of these readings and any processor can be described in a test.
#pragma once

#include <cstdint>

namespace common {

struct CpuidRegs {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// A leaf the processor does not offer reads as all zero; xcr0 is 0 unless OSXSAVE is set.
struct CpuidReadings {
    CpuidRegs leaf0;         // highest basic leaf, vendor
    CpuidRegs leaf1;         // family, SSE..AVX, FMA, F16C, XSAVE
    CpuidRegs leaf7;         // sub-leaf 0: BMI, AVX2, AVX-512
    CpuidRegs leaf7_1;       // sub-leaf 1: AVX-VNNI
    CpuidRegs ext0;          // 80000000H: highest extended leaf
    CpuidRegs ext1;          // 80000001H: LZCNT
    std::uint64_t xcr0 = 0;  // XGETBV(0)
};

// The readings of the running processor; executes XGETBV only when the OS enabled it.
CpuidReadings read_cpuid();

}  // namespace common
