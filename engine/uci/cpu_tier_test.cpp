#include "engine/uci/cpu_tier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace jq {
namespace {

enum Feature {
    SSE2,
    SSE3,
    SSSE3,
    SSE41,
    SSE42,
    POPCNT,
    FMA,
    OSXSAVE,
    AVX,
    BMI1,
    AVX2,
    BMI2,
    AVX512F,
    AVX512DQ,
    AVX512IFMA,
    AVX512CD,
    AVX512BW,
    AVX512VL,
    VBMI,
    VBMI2,
    GFNI,
    VAES,
    VPCLMULQDQ,
    VNNI,
    BITALG,
    VPOPCNTDQ,
    AVXVNNI,
    LZCNT,
};

// Where each feature sits in the readings.
void set_feature(CpuidReadings& cpu, Feature f) {
    auto on = [](uint32_t& reg, int n) { reg |= 1u << n; };
    switch (f) {
        case SSE2:
            return on(cpu.leaf1.edx, 26);
        case SSE3:
            return on(cpu.leaf1.ecx, 0);
        case SSSE3:
            return on(cpu.leaf1.ecx, 9);
        case FMA:
            return on(cpu.leaf1.ecx, 12);
        case SSE41:
            return on(cpu.leaf1.ecx, 19);
        case SSE42:
            return on(cpu.leaf1.ecx, 20);
        case POPCNT:
            return on(cpu.leaf1.ecx, 23);
        case OSXSAVE:
            return on(cpu.leaf1.ecx, 27);
        case AVX:
            return on(cpu.leaf1.ecx, 28);
        case BMI1:
            return on(cpu.leaf7.ebx, 3);
        case AVX2:
            return on(cpu.leaf7.ebx, 5);
        case BMI2:
            return on(cpu.leaf7.ebx, 8);
        case AVX512F:
            return on(cpu.leaf7.ebx, 16);
        case AVX512DQ:
            return on(cpu.leaf7.ebx, 17);
        case AVX512IFMA:
            return on(cpu.leaf7.ebx, 21);
        case AVX512CD:
            return on(cpu.leaf7.ebx, 28);
        case AVX512BW:
            return on(cpu.leaf7.ebx, 30);
        case AVX512VL:
            return on(cpu.leaf7.ebx, 31);
        case VBMI:
            return on(cpu.leaf7.ecx, 1);
        case VBMI2:
            return on(cpu.leaf7.ecx, 6);
        case GFNI:
            return on(cpu.leaf7.ecx, 8);
        case VAES:
            return on(cpu.leaf7.ecx, 9);
        case VPCLMULQDQ:
            return on(cpu.leaf7.ecx, 10);
        case VNNI:
            return on(cpu.leaf7.ecx, 11);
        case BITALG:
            return on(cpu.leaf7.ecx, 12);
        case VPOPCNTDQ:
            return on(cpu.leaf7.ecx, 14);
        case AVXVNNI:
            return on(cpu.leaf7_1.eax, 4);
        case LZCNT:
            return on(cpu.ext1.ecx, 5);
    }
}

const std::initializer_list<Feature> kSse3Popcnt = {SSE2, SSE3, POPCNT};
const std::initializer_list<Feature> kSsse3 = {SSE2, SSE3, SSSE3};
const std::initializer_list<Feature> kSse41 = {SSE2, SSE3, SSSE3, SSE41, POPCNT};
const std::initializer_list<Feature> kAvx2 = {SSE2,    SSE3, SSSE3, SSE41, POPCNT, SSE42,
                                              OSXSAVE, AVX,  AVX2,  FMA,   BMI1,   LZCNT};
const std::initializer_list<Feature> kAvx512 = {AVX512F, AVX512DQ, AVX512BW, AVX512CD, AVX512VL};
const std::initializer_list<Feature> kIcl = {AVX512IFMA, VBMI, VBMI2, BITALG,
                                             VPOPCNTDQ,  GFNI, VAES,  VPCLMULQDQ};

// An Intel-like processor of family 6 with every leaf available and the given features.
struct Cpu {
    CpuidReadings r;
    Cpu() {
        r.leaf0.eax = 0x1B;
        std::memcpy(&r.leaf0.ebx, "Genu", 4);
        r.leaf1.eax = 6 << 8;
        r.ext0.eax = 0x80000008;
    }
    Cpu& with(std::initializer_list<Feature> fs) {
        for (Feature f : fs) set_feature(r, f);
        return *this;
    }
    Cpu& xcr0(uint64_t v) {
        r.xcr0 = v;
        return *this;
    }
    Cpu& amd_family(uint32_t family) {
        std::memcpy(&r.leaf0.ebx, "Auth", 4);
        r.leaf1.eax = family < 15 ? family << 8 : (15u << 8) | (family - 15) << 20;
        return *this;
    }
    Cpu& max_leaf(uint32_t v) {
        r.leaf0.eax = v;
        return *this;
    }
    int best() const { return detect_tiers(r).best; }
};

int tier(std::string_view name) {
    for (int i = 0; i < kTierCount; ++i) {
        if (kTierNames[i] == name) return i;
    }
    ADD_FAILURE() << "no tier " << name;
    return -1;
}

Cpu avx2_cpu() {
    return Cpu().with(kAvx2).xcr0(0x7);
}
Cpu bmi2_cpu() {
    return avx2_cpu().with({BMI2});
}
Cpu avx512_cpu() {
    return bmi2_cpu().with(kAvx512).xcr0(0xE7);
}

TEST(CpuTier, EveryRowIsReachedByItsOwnFeatures) {
    const struct {
        const char* tier;
        Cpu cpu;
    } rows[] = {
        {"x86-64", Cpu().with({SSE2})},
        {"x86-64-sse3-popcnt", Cpu().with(kSse3Popcnt)},
        {"x86-64-ssse3", Cpu().with(kSsse3)},
        {"x86-64-sse41-popcnt", Cpu().with(kSse41)},
        {"x86-64-avx2", avx2_cpu()},
        {"x86-64-bmi2", bmi2_cpu()},
        {"x86-64-avxvnni", bmi2_cpu().with({AVXVNNI})},
        {"x86-64-avx512", avx512_cpu()},
        {"x86-64-vnni512", avx512_cpu().with({VNNI})},
        {"x86-64-avx512icl", avx512_cpu().with({VNNI}).with(kIcl)},
    };
    for (const auto& row : rows) EXPECT_EQ(kTierNames[row.cpu.best()], row.tier);
}

TEST(CpuTier, ARowLacksWhenAnyOfItsFeaturesLacks) {
    const struct {
        const char* lacking;
        Cpu cpu;
        const char* tier;
    } rows[] = {
        {"POPCNT", Cpu().with({SSE2, SSE3}), "x86-64"},
        {"SSE2", Cpu().with({SSE3, POPCNT, SSSE3}), "x86-64"},
        {"SSE4.1", Cpu().with(kSsse3).with({POPCNT}), "x86-64-ssse3"},
        {"FMA",
         Cpu()
             .with({SSE2, SSE3, SSSE3, SSE41, POPCNT, SSE42, OSXSAVE, AVX, AVX2, BMI1, LZCNT})
             .xcr0(7),
         "x86-64-sse41-popcnt"},
        {"LZCNT",
         Cpu()
             .with({SSE2, SSE3, SSSE3, SSE41, POPCNT, SSE42, OSXSAVE, AVX, AVX2, FMA, BMI1})
             .xcr0(7),
         "x86-64-sse41-popcnt"},
        {"AVX512BW", bmi2_cpu().with({AVX512F, AVX512DQ, AVX512CD, AVX512VL, VNNI}).xcr0(0xE7),
         "x86-64-bmi2"},
        {"VPOPCNTDQ",
         avx512_cpu().with({VNNI, AVX512IFMA, VBMI, VBMI2, BITALG, GFNI, VAES, VPCLMULQDQ}),
         "x86-64-vnni512"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(kTierNames[row.cpu.best()], row.tier) << "without " << row.lacking;
    }
}

TEST(CpuTier, WithoutLeafSevenAtMostSse41) {
    Cpu cpu = avx512_cpu().with({VNNI, AVXVNNI}).with(kIcl).max_leaf(6);
    EXPECT_EQ(kTierNames[cpu.best()], "x86-64-sse41-popcnt");
    EXPECT_EQ(kTierNames[cpu.max_leaf(0).best()], "x86-64");
}

TEST(CpuTier, WithoutExtendedLeafNoLzcntSoNoAvx2) {
    Cpu cpu = bmi2_cpu();
    cpu.r.ext0.eax = 0x80000000;
    EXPECT_EQ(kTierNames[cpu.best()], "x86-64-sse41-popcnt");
}

TEST(CpuTier, AmdFamiliesWithSlowBmi2StopAtAvx2) {
    const struct {
        uint32_t family;
        const char* tier;
    } rows[] = {
        {0x14, "x86-64-bmi2"}, {0x15, "x86-64-avx2"}, {0x17, "x86-64-avx2"},
        {0x18, "x86-64-avx2"}, {0x19, "x86-64-bmi2"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(kTierNames[bmi2_cpu().amd_family(row.family).best()], row.tier)
            << "family " << row.family;
    }
    // An AVX-512 Zen of family 0x19 goes further.
    EXPECT_EQ(kTierNames[avx512_cpu().with({VNNI}).with(kIcl).amd_family(0x19).best()],
              "x86-64-avx512icl");
    // The family is only slow on AMD.
    Cpu intel = bmi2_cpu();
    intel.r.leaf1.eax = (15u << 8) | (0x17u - 15) << 20;
    EXPECT_EQ(kTierNames[intel.best()], "x86-64-bmi2");
}

TEST(CpuTier, YmmStateMustBeSavedByTheSystem) {
    for (uint64_t xcr0 : {0x0ull, 0x1ull, 0x3ull, 0x5ull}) {
        EXPECT_EQ(kTierNames[bmi2_cpu().xcr0(xcr0).best()], "x86-64-sse41-popcnt")
            << "xcr0 " << xcr0;
    }
    Cpu no_osxsave = bmi2_cpu();
    no_osxsave.r.leaf1.ecx &= ~(1u << 27);  // the readings' xcr0 then does not count
    EXPECT_EQ(kTierNames[no_osxsave.best()], "x86-64-sse41-popcnt");
}

TEST(CpuTier, ZmmStateMustBeSavedByTheSystem) {
    for (uint64_t missing : {0x2ull, 0x4ull, 0x20ull, 0x40ull, 0x80ull}) {
        const uint64_t xcr0 = 0xE7 & ~missing;
        const bool ymm = (xcr0 & 6) == 6;
        EXPECT_EQ(kTierNames[avx512_cpu().with({VNNI}).with(kIcl).xcr0(xcr0).best()],
                  ymm ? "x86-64-bmi2" : "x86-64-sse41-popcnt")
            << "xcr0 " << xcr0;
        EXPECT_EQ(kTierNames[avx512_cpu().with({AVXVNNI}).xcr0(xcr0).best()],
                  ymm ? "x86-64-avxvnni" : "x86-64-sse41-popcnt")
            << "xcr0 " << xcr0;
    }
}

TEST(CpuTier, AvxVnniNeedsUsableAvx2) {
    EXPECT_EQ(kTierNames[bmi2_cpu().with({AVXVNNI}).xcr0(1).best()], "x86-64-sse41-popcnt");
}

TEST(CpuTier, FeatureLine) {
    const TierDetection d = detect_tiers(avx512_cpu().with({VNNI}).amd_family(0x17).r);
    EXPECT_EQ(d.features,
              "osxsave 1 xcr0 0xe7 avx2 1 bmi2 1 slowBmi2 1 avx512f/bw/dq/vl/cd 11111 vnni 1 "
              "avxvnni 0");
    EXPECT_EQ(detect_tiers(Cpu().r).features,
              "osxsave 0 xcr0 0x0 avx2 0 bmi2 0 slowBmi2 0 avx512f/bw/dq/vl/cd 00000 vnni 0 "
              "avxvnni 0");
}

TEST(CpuTier, ChoiceFromDvxTier) {
    const TierDetection avx2 = detect_tiers(avx2_cpu().r);
    const TierDetection avx512 = detect_tiers(avx512_cpu().r);  // has no AVX-VNNI
    const struct {
        const TierDetection& detected;
        const char* dvx_tier;
        const char* tier;
        const char* warning;
    } rows[] = {
        {avx2, nullptr, "x86-64-avx2", ""},
        {avx2, "x86-64", "x86-64", ""},
        {avx2, "x86-64-avx2", "x86-64-avx2", ""},
        {avx2, "x86-64-ssse3", "x86-64-ssse3", ""},
        {avx2, "x86-64-avx512", "x86-64-avx2",
         "DVX_TIER=x86-64-avx512: not supported by this CPU/OS, using x86-64-avx2\n"},
        {avx2, "", "x86-64-avx2", "DVX_TIER=: unknown tier, using x86-64-avx2\n"},
        {avx2, "X86-64", "x86-64-avx2", "DVX_TIER=X86-64: unknown tier, using x86-64-avx2\n"},
        {avx2, "x86-64 ", "x86-64-avx2", "DVX_TIER=x86-64 : unknown tier, using x86-64-avx2\n"},
        {avx512, "x86-64-bmi2", "x86-64-bmi2", ""},
        // Below the best tier yet not offered by the processor.
        {avx512, "x86-64-avxvnni", "x86-64-avx512",
         "DVX_TIER=x86-64-avxvnni: not supported by this CPU/OS, using x86-64-avx512\n"},
    };
    for (const auto& row : rows) {
        const TierChoice choice = choose_tier(row.detected, row.dvx_tier);
        EXPECT_EQ(kTierNames[choice.tier], row.tier) << (row.dvx_tier ? row.dvx_tier : "unset");
        EXPECT_EQ(choice.warning, row.warning);
    }
}

TEST(CpuTier, PrintTierMarksTheTiersAboveTheBest) {
    const TierDetection d = detect_tiers(avx2_cpu().r);
    EXPECT_EQ(print_tier_text(d, tier("x86-64-ssse3")),
              "selected x86-64-ssse3 (best supported x86-64-avx2)\n"
              "osxsave 1 xcr0 0x7 avx2 1 bmi2 0 slowBmi2 0 avx512f/bw/dq/vl/cd 00000 vnni 0 "
              "avxvnni 0\n"
              "tiers: x86-64-avx512icl(n/a) x86-64-vnni512(n/a) x86-64-avx512(n/a) "
              "x86-64-avxvnni(n/a) x86-64-bmi2(n/a) x86-64-avx2 x86-64-sse41-popcnt x86-64-ssse3 "
              "x86-64-sse3-popcnt x86-64\n");
}

}  // namespace
}  // namespace jq
