// The CPU level that orders the builds of one engine family: which instruction-set tiers the
// processor and the operating system let run. A pure function of the CPUID and XGETBV readings,
// so that any processor can be described in a test.
#pragma once

#include "common/cpuid.h"

namespace tv {

// 8 AVX-512 VNNI, 7 AVX-512 F+BW+DQ, 6 AVX-512F, 5 AVX-VNNI, 4 BMI2 (not on AMD families 23 and
// 25, whose BMI2 is slow), 3 AVX2, else 2.
int engine_cpu_level(const common::CpuidReadings& cpu);

}  // namespace tv
