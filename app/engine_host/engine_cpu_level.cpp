#include "app/engine_host/engine_cpu_level.h"

#include <cstring>

namespace tv {

namespace {

bool bit(std::uint32_t word, int n) {
    return (word >> n) & 1;
}

// The vendor text of leaf 0: EBX, EDX, ECX.
bool vendor_is(const common::CpuidRegs& leaf0, const char* vendor) {
    char text[12];
    std::memcpy(text, &leaf0.ebx, 4);
    std::memcpy(text + 4, &leaf0.edx, 4);
    std::memcpy(text + 8, &leaf0.ecx, 4);
    return std::memcmp(text, vendor, 12) == 0;
}

constexpr std::uint64_t kYmmState = 0x6;   // XMM and YMM
constexpr std::uint64_t kZmmState = 0xE0;  // opmask and both ZMM components

}  // namespace

int engine_cpu_level(const common::CpuidReadings& cpu) {
    const common::CpuidRegs& l1 = cpu.leaf1;
    const common::CpuidRegs& l7 = cpu.leaf7;
    const bool os_avx = bit(l1.ecx, 26) && bit(l1.ecx, 27) && (cpu.xcr0 & kYmmState) == kYmmState;
    const bool os_avx512 = os_avx && (cpu.xcr0 & kZmmState) == kZmmState;
    const bool avx512 = os_avx512 && bit(l1.ecx, 12) && bit(l1.ecx, 29);  // with FMA and F16C
    const bool avx = os_avx && bit(l1.ecx, 28);
    const bool avx2 = os_avx && bit(l7.ebx, 5);
    const bool avxvnni = os_avx && bit(cpu.leaf7_1.eax, 4);
    const bool avx512f = avx512 && bit(l7.ebx, 16);
    const bool avx512dq = avx512 && bit(l7.ebx, 17);
    const bool avx512bw = avx512 && bit(l7.ebx, 30);
    const bool avx512vnni = avx512 && bit(l7.ecx, 11);
    const bool bmi2 = bit(l7.ebx, 8) && !(vendor_is(cpu.leaf0, "GenuineIntel") && !avx);
    const std::uint32_t family = ((l1.eax >> 8) & 0xF) + ((l1.eax >> 20) & 0xFF);
    const bool slow_bmi2 =
        vendor_is(cpu.leaf0, "AuthenticAMD") && (family == 0x17 || family == 0x19);

    if (avx512vnni) return 8;
    if (avx512f && avx512bw && avx512dq) return 7;
    if (avx512f) return 6;
    if (avxvnni) return 5;
    if (bmi2 && !slow_bmi2) return 4;
    return avx2 ? 3 : 2;
}

}  // namespace tv
