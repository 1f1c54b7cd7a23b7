// The CPU level that orders the builds of one engine family: which instruction-set tiers the
// processor and the operating system let run. A pure function of the CPUID and XGETBV readings,
// so that any processor can be described in a test.
#pragma once

#include <cstdint>

namespace tv {

struct CpuidWords {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// What the processor answered; a leaf it does not offer reads as zero, and xcr0 is zero unless
// the operating system enabled XGETBV.
struct CpuReadings {
    CpuidWords leaf0;    // highest leaf, vendor
    CpuidWords leaf1;    // family, FMA, XSAVE, AVX, F16C
    CpuidWords leaf7;    // sub-leaf 0: AVX2, BMI2, AVX-512
    CpuidWords leaf7_1;  // sub-leaf 1: AVX-VNNI
    std::uint64_t xcr0 = 0;
};

CpuReadings read_cpu_readings();

// 8 AVX-512 VNNI, 7 AVX-512 F+BW+DQ, 6 AVX-512F, 5 AVX-VNNI, 4 BMI2 (not on AMD families 23 and
// 25, whose BMI2 is slow), 3 AVX2, else 2.
int engine_cpu_level(const CpuReadings& cpu);

}  // namespace tv
