#include "app/engine_host/engine_cpu_level.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace tv {
namespace {

// A processor described by what the rules look at.
struct Cpu {
    std::string label;
    int level;
    const char* vendor = "GenuineIntel";
    std::uint32_t family = 6;
    std::uint64_t xcr0 = 0xE7;  // x87, XMM, YMM, opmask, both ZMM components
    bool os_xsave = true;       // XSAVE and OSXSAVE
    bool fma_f16c = true;
    bool avx = true, avx2 = true, bmi2 = true, avxvnni = false;
    bool avx512f = false, avx512dq = false, avx512bw = false, avx512vnni = false;
};

void set(std::uint32_t& word, int n, bool on) {
    if (on) word |= 1u << n;
}

common::CpuidReadings readings(const Cpu& cpu) {
    common::CpuidReadings r;
    r.leaf0.eax = 7;
    std::memcpy(&r.leaf0.ebx, cpu.vendor, 4);
    std::memcpy(&r.leaf0.edx, cpu.vendor + 4, 4);
    std::memcpy(&r.leaf0.ecx, cpu.vendor + 8, 4);
    // A family above 15 is written as 15 plus the extended family, as processors report it.
    std::uint32_t base = cpu.family > 15 ? 15 : cpu.family;
    r.leaf1.eax = (base << 8) | ((cpu.family - base) << 20);
    set(r.leaf1.ecx, 12, cpu.fma_f16c);
    set(r.leaf1.ecx, 29, cpu.fma_f16c);
    set(r.leaf1.ecx, 26, cpu.os_xsave);
    set(r.leaf1.ecx, 27, cpu.os_xsave);
    set(r.leaf1.ecx, 28, cpu.avx);
    set(r.leaf7.ebx, 5, cpu.avx2);
    set(r.leaf7.ebx, 8, cpu.bmi2);
    set(r.leaf7.ebx, 16, cpu.avx512f);
    set(r.leaf7.ebx, 17, cpu.avx512dq);
    set(r.leaf7.ebx, 30, cpu.avx512bw);
    set(r.leaf7.ecx, 11, cpu.avx512vnni);
    r.leaf7.eax = 1;
    set(r.leaf7_1.eax, 4, cpu.avxvnni);
    r.xcr0 = cpu.os_xsave ? cpu.xcr0 : 0;
    return r;
}

Cpu avx512(std::string label, int level) {
    Cpu cpu{std::move(label), level};
    cpu.avx512f = cpu.avx512dq = cpu.avx512bw = cpu.avx512vnni = true;
    return cpu;
}

TEST(EngineCpuLevel, FollowsTheFirstRuleThatApplies) {
    std::vector<Cpu> cases;
    cases.push_back(avx512("AVX-512 VNNI", 8));
    cases.push_back(avx512("AVX-512 F, BW, DQ", 7));
    cases.back().avx512vnni = false;
    cases.push_back(avx512("AVX-512F alone", 6));
    cases.back().avx512vnni = cases.back().avx512bw = cases.back().avx512dq = false;
    cases.push_back(avx512("AVX-512 without the ZMM state", 4));
    cases.back().xcr0 = 0x7;
    cases.push_back(avx512("AVX-512 without FMA and F16C", 4));
    cases.back().fma_f16c = false;
    cases.push_back({"AVX-VNNI", 5});
    cases.back().avxvnni = true;
    cases.push_back({"AVX-VNNI without the YMM state", 2});
    cases.back().avxvnni = true;
    cases.back().xcr0 = 0x3;
    cases.push_back({"AVX-VNNI without OSXSAVE", 2});
    cases.back().avxvnni = true;
    cases.back().os_xsave = false;
    cases.push_back({"Intel BMI2 and AVX2", 4});
    cases.push_back({"Intel BMI2 without AVX", 2});
    cases.back().avx = cases.back().avx2 = false;
    cases.push_back({"AMD BMI2 without AVX", 4, "AuthenticAMD", 21});
    cases.back().avx = cases.back().avx2 = false;
    cases.push_back({"AMD family 23", 3, "AuthenticAMD", 23});
    cases.push_back({"AMD family 25", 3, "AuthenticAMD", 25});
    cases.push_back({"AMD family 25 without AVX2", 2, "AuthenticAMD", 25});
    cases.back().avx2 = false;
    cases.push_back({"AMD family 26", 4, "AuthenticAMD", 26});
    cases.push_back({"Intel family 23", 4, "GenuineIntel", 23});
    cases.push_back({"AVX2 alone", 3});
    cases.back().bmi2 = false;
    cases.push_back({"nothing", 2});
    cases.back().avx = cases.back().avx2 = cases.back().bmi2 = false;
    for (const Cpu& cpu : cases) EXPECT_EQ(engine_cpu_level(readings(cpu)), cpu.level) << cpu.label;
}

TEST(EngineCpuLevel, OfThisProcessorIsALevel) {
    int level = engine_cpu_level(common::read_cpuid());
    EXPECT_GE(level, 2);
    EXPECT_LE(level, 8);
}

}  // namespace
}  // namespace tv
