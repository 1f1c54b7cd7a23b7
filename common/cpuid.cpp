#include "common/cpuid.h"

#include <cpuid.h>

namespace common {

namespace {

constexpr std::uint32_t kExtBase = 0x80000000u;
constexpr int kOsxsaveBit = 27;

CpuidRegs cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
    CpuidRegs r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

}  // namespace

CpuidReadings read_cpuid() {
    CpuidReadings cpu;
    cpu.leaf0 = cpuid(0, 0);
    if (cpu.leaf0.eax >= 1) cpu.leaf1 = cpuid(1, 0);
    if (cpu.leaf0.eax >= 7) {
        cpu.leaf7 = cpuid(7, 0);
        cpu.leaf7_1 = cpuid(7, 1);
    }
    cpu.ext0 = cpuid(kExtBase, 0);
    if (cpu.ext0.eax > kExtBase) cpu.ext1 = cpuid(kExtBase + 1, 0);
    if ((cpu.leaf1.ecx >> kOsxsaveBit) & 1) {
        std::uint32_t lo, hi;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        cpu.xcr0 = (std::uint64_t(hi) << 32) | lo;
    }
    return cpu;
}

}  // namespace common
