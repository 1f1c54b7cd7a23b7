#pragma once

// Instruction-set tiers of the engine executable and the choice among them. Detection is a pure
// function of the processor's CPUID and XGETBV results so that any processor can be described in a
// test; only read_cpuid() touches the running one.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/cpuid.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr int kTierCount = 10;

// Best first; the index is the tier's row in every table of this header.
inline constexpr std::array<std::string_view, kTierCount> kTierNames = {
    "x86-64-avx512icl", "x86-64-vnni512",      "x86-64-avx512", "x86-64-avxvnni",     "x86-64-bmi2",
    "x86-64-avx2",      "x86-64-sse41-popcnt", "x86-64-ssse3",  "x86-64-sse3-popcnt", "x86-64"};

using CpuidRegs = common::CpuidRegs;
using CpuidReadings = common::CpuidReadings;
using common::read_cpuid;

struct TierDetection {
    std::array<bool, kTierCount> supported{};  // each row's own condition
    int best = kTierCount - 1;                 // first supported row
    std::string features;                      // the diagnostic line of --print-tier
};

TierDetection detect_tiers(const CpuidReadings& cpu);

struct TierChoice {
    int tier;             // row to run
    std::string warning;  // for standard error; empty when the request (if any) was honoured
};

// dvx_tier is the value of DVX_TIER, nullptr when the variable is absent. A tier may be forced
// when it is no better than the best one and its own condition holds.
TierChoice choose_tier(const TierDetection& detected, const char* dvx_tier);

// The whole output of --print-tier.
std::string print_tier_text(const TierDetection& detected, int chosen);

}  // namespace JQ_TIER_NS
}  // namespace jq
