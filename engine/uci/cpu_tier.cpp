#include "engine/uci/cpu_tier.h"

#include <cstdio>
#include <cstring>

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

bool bit(uint32_t reg, int n) {
    return (reg >> n) & 1;
}

constexpr uint32_t kExtBase = 0x80000000u;
constexpr int kOsxsaveBit = 27;
constexpr uint64_t kYmmState = 0x6;
constexpr uint64_t kZmmState = 0xE6;

}  // namespace

TierDetection detect_tiers(const CpuidReadings& cpu) {
    const uint32_t max_leaf = cpu.leaf0.eax;
    const CpuidRegs l1 = max_leaf >= 1 ? cpu.leaf1 : CpuidRegs{};
    const CpuidRegs l7 = max_leaf >= 7 ? cpu.leaf7 : CpuidRegs{};
    const CpuidRegs l7_1 = max_leaf >= 7 ? cpu.leaf7_1 : CpuidRegs{};
    const CpuidRegs e1 = cpu.ext0.eax > kExtBase ? cpu.ext1 : CpuidRegs{};

    const bool amd = std::memcmp(&cpu.leaf0.ebx, "Auth", 4) == 0;
    uint32_t family = (l1.eax >> 8) & 0xF;
    if (family == 15) family += (l1.eax >> 20) & 0xFF;

    const bool sse3 = bit(l1.ecx, 0), ssse3 = bit(l1.ecx, 9), fma = bit(l1.ecx, 12);
    const bool sse41 = bit(l1.ecx, 19), sse42 = bit(l1.ecx, 20), popcnt = bit(l1.ecx, 23);
    const bool osxsave = bit(l1.ecx, kOsxsaveBit), avx = bit(l1.ecx, 28);
    const bool sse2 = bit(l1.edx, 26);
    const bool bmi1 = bit(l7.ebx, 3), avx2_bit = bit(l7.ebx, 5), bmi2 = bit(l7.ebx, 8);
    const bool avx512f_bit = bit(l7.ebx, 16), avx512dq = bit(l7.ebx, 17);
    const bool avx512ifma = bit(l7.ebx, 21), avx512cd = bit(l7.ebx, 28);
    const bool avx512bw = bit(l7.ebx, 30), avx512vl = bit(l7.ebx, 31);
    const bool vbmi = bit(l7.ecx, 1), vbmi2 = bit(l7.ecx, 6), gfni = bit(l7.ecx, 8);
    const bool vaes = bit(l7.ecx, 9), vpclmulqdq = bit(l7.ecx, 10), vnni = bit(l7.ecx, 11);
    const bool bitalg = bit(l7.ecx, 12), vpopcntdq = bit(l7.ecx, 14);
    const bool avxvnni_bit = bit(l7_1.eax, 4);
    const bool lzcnt = bit(e1.ecx, 5);

    const uint64_t xcr0 = osxsave ? cpu.xcr0 : 0;
    const bool ymm = (xcr0 & kYmmState) == kYmmState;
    const bool zmm = (xcr0 & kZmmState) == kZmmState;

    const bool avx2 = avx && avx2_bit && ymm;
    const bool avx512f = avx512f_bit && zmm;
    const bool slow_bmi2 = amd && family >= 0x15 && family <= 0x18;
    const bool avxvnni = avxvnni_bit && avx2;

    const bool t_avx2 = avx && avx2_bit && ymm && fma && bmi1 && lzcnt && sse42 && popcnt;
    const bool t_bmi2 = t_avx2 && bmi2 && !slow_bmi2;
    const bool t_avx512 = t_bmi2 && avx512f && avx512dq && avx512bw && avx512cd && avx512vl;
    const bool t_vnni512 = t_avx512 && vnni;

    TierDetection d;
    d.supported = {t_vnni512 && avx512ifma && vbmi && vbmi2 && bitalg && vpopcntdq && gfni &&
                       vaes && vpclmulqdq,
                   t_vnni512,
                   t_avx512,
                   t_bmi2 && avxvnni,
                   t_bmi2,
                   t_avx2,
                   sse41 && popcnt && ssse3 && sse2 && sse3,
                   ssse3 && sse2 && sse3,
                   sse3 && sse2 && popcnt,
                   true};
    for (int i = 0; i < kTierCount; ++i) {
        if (d.supported[i]) {
            d.best = i;
            break;
        }
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "osxsave %d xcr0 0x%llx avx2 %d bmi2 %d slowBmi2 %d avx512f/bw/dq/vl/cd "
                  "%d%d%d%d%d vnni %d avxvnni %d",
                  osxsave, static_cast<unsigned long long>(xcr0), avx2, bmi2, slow_bmi2, avx512f,
                  avx512bw, avx512dq, avx512vl, avx512cd, vnni, avxvnni);
    d.features = text;
    return d;
}

TierChoice choose_tier(const TierDetection& detected, const char* dvx_tier) {
    TierChoice choice{detected.best, {}};
    if (!dvx_tier) return choice;
    const char* problem = ": unknown tier, using ";
    for (int i = 0; i < kTierCount; ++i) {
        if (kTierNames[i] != dvx_tier) continue;
        // Below the best tier a row can still be unsupported (AVX-512 without AVX-VNNI), and
        // running it would end in an illegal instruction.
        if (i >= detected.best && detected.supported[i]) {
            choice.tier = i;
            return choice;
        }
        problem = ": not supported by this CPU/OS, using ";
        break;
    }
    choice.warning.append("DVX_TIER=").append(dvx_tier).append(problem);
    choice.warning.append(kTierNames[detected.best]).append("\n");
    return choice;
}

std::string print_tier_text(const TierDetection& detected, int chosen) {
    std::string text = "selected ";
    text.append(kTierNames[chosen]).append(" (best supported ");
    text.append(kTierNames[detected.best]).append(")\n").append(detected.features);
    text += "\ntiers:";
    for (int i = 0; i < kTierCount; ++i) {
        text.append(" ").append(kTierNames[i]).append(i < detected.best ? "(n/a)" : "");
    }
    return text + "\n";
}

}  // namespace JQ_TIER_NS
}  // namespace jq
