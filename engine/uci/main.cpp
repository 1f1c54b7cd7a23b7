// The process entry of the engine executable. Built for plain x86-64: it only reads the processor,
// picks one of the ten tier builds linked beside it, runs that build's static initialisers and
// hands the process to its main entry.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/uci/cpu_tier.h"

using InitSlot = void (*)();

// Inline namespaces of the tier builds, in the order of kTierNames.
#define JQ_TIER_BUILDS(X) \
    X(t_avx512icl)        \
    X(t_vnni512)          \
    X(t_avx512)           \
    X(t_avxvnni) X(t_bmi2) X(t_avx2) X(t_sse41_popcnt) X(t_ssse3) X(t_sse3_popcnt) X(t_x86_64)

// Each build exports only its main entry; its initialiser list is the section jq_init_<ns>, whose
// bounds the linker provides (weak: a build without initialisers has no such section).
#define JQ_DECLARE_TIER(ns)                                       \
    int jq_tier_main_##ns(int argc, char** argv);                 \
    extern InitSlot __start_jq_init_##ns[] __attribute__((weak)); \
    extern InitSlot __stop_jq_init_##ns[] __attribute__((weak));
extern "C" {
JQ_TIER_BUILDS(JQ_DECLARE_TIER)
}

namespace {

struct TierEntry {
    int (*main)(int, char**);
    InitSlot* init_begin;
    InitSlot* init_end;
};

#define JQ_TIER_ROW(ns) {jq_tier_main_##ns, __start_jq_init_##ns, __stop_jq_init_##ns},
const TierEntry TierTable[] = {JQ_TIER_BUILDS(JQ_TIER_ROW)};
static_assert(std::size(TierTable) == jq::kTierCount);

int tier_main(int argc, char** argv) {
    const jq::TierDetection detected = jq::detect_tiers(jq::read_cpuid());
    const jq::TierChoice choice = jq::choose_tier(detected, std::getenv("DVX_TIER"));
    if (!choice.warning.empty()) std::fputs(choice.warning.c_str(), stderr);

    if (argc > 1 && std::strcmp(argv[1], "--print-tier") == 0) {
        std::fputs(jq::print_tier_text(detected, choice.tier).c_str(), stdout);
        return 0;
    }
    const TierEntry& tier = TierTable[choice.tier];
    for (InitSlot* slot = tier.init_end; slot != tier.init_begin;) {
        --slot;
        if (*slot) (*slot)();
    }
    return tier.main(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    return tier_main(argc, argv);
}
