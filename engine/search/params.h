#pragma once

// The engine's tuning parameters: process-wide integers with a default, a minimum and a maximum,
// read directly by the search. Only the setting below writes them, while no search runs.

#include <cstdint>
#include <string_view>

namespace jq {
inline namespace JQ_TIER_NS {

// X(name, default, min, max), in the order of the option table.
#define JQ_TUNING_PARAMETERS(X)       \
    X(ChanceK, 430, 100, 1000)        \
    X(RfpMargin, 90, 30, 300)         \
    X(RfpDepth, 7, 1, 12)             \
    X(NullBase, 3, 1, 6)              \
    X(NullDiv, 200, 50, 800)          \
    X(FutBase, 100, 0, 400)           \
    X(FutMul, 120, 30, 400)           \
    X(LmpBase, 3, 1, 12)              \
    X(LmrBase, 50, 0, 200)            \
    X(LmrDiv, 220, 100, 500)          \
    X(AspDelta, 30, 5, 200)           \
    X(QsDarkPly, 4, 0, 16)            \
    X(HistDiv, 8192, 1000, 32000)     \
    X(DeltaMargin, 200, 0, 1000)      \
    X(BadCapMargin, 50, -200, 400)    \
    X(ChanceMode, 1, 0, 1)            \
    X(MaxChanceLayers, 1, 0, 12)      \
    X(ContHist, 1, 0, 1)              \
    X(ChanceTail, 1, 0, 2)            \
    X(ChanceRed, 0, 0, 8)             \
    X(RevealCheck, 0, 0, 8)           \
    X(ChanceCV, 3, 0, 30)             \
    X(DarkLmr, 100, 0, 200)           \
    X(ChanceCVGap, 0, 0, 30)          \
    X(RepMode, 0, 0, 2)               \
    X(ChanceRedLow, 0, 0, 100)        \
    X(ChanceXDepth, 1, 0, 40)         \
    X(TmMtg, 20, 5, 80)               \
    X(TmInc, 75, 0, 100)              \
    X(TmSoft, 100, 10, 300)           \
    X(TmStab, 100, 0, 300)            \
    X(TmFall, 0, 0, 300)              \
    X(TmMtgMin, 0, 0, 80)             \
    X(TmMtgDec, 0, 0, 100)            \
    X(NodesTime, 0, 0, 100000)        \
    X(ChancePvW, 0, 0, 30000)         \
    X(ChanceTailFix, 0, 0, 2)         \
    X(ChanceTailR, 6, 0, 30)          \
    X(ChanceCVRho, 100, 0, 100)       \
    X(ChanceMix, 6, 0, 30)            \
    X(ChanceMixRho, 0, 0, 100)        \
    X(ChanceMixMin, 1, 1, 30)         \
    X(ChanceMixPv, 0, 0, 1)           \
    X(ChanceMixProbe, 1, 0, 1)        \
    X(ChanceMixSkip, 0, 0, 1)         \
    X(ChanceNW, 1, 0, 1)              \
    X(ChanceFut, 1, 0, 1)             \
    X(ChanceFutPre, 20, -1000, 300)   \
    X(ChanceMixRho0, -1, -1, 100)     \
    X(ChanceMixTT, 1, 0, 1)           \
    X(ChanceMixTop, 1, 1, 6)          \
    X(ChanceMixDiv, 0, 0, 30)         \
    X(ChanceMixPvR, 0, 0, 30)         \
    X(ChanceMixPvPly, 0, 0, 100)      \
    X(ChanceMixLow, 0, 0, 100)        \
    X(ChanceMixLowR, 1, 0, 99)        \
    X(ChanceProbeSmall, 0, 0, 1)      \
    X(DualMode, 0, 0, 7)              \
    X(DualThreshold, 100, 0, 100000)  \
    X(DualHidden, 16, 0, 32)          \
    X(DualSkipMargin, -1, -1, 100000) \
    X(SmallTTSalt, 1, 0, 1)           \
    X(ChanceLateDark, 0, 0, 30)       \
    X(ChanceLateAdd, 1, 0, 12)        \
    X(ChanceCVStatic, 0, 0, 1)        \
    X(ChanceCVLow, 0, 0, 30)          \
    X(RootDarkPen, 0, -300, 300)      \
    X(RootDarkHid, 0, 0, 15)          \
    X(ThreatRevRoot, 0, 0, 300)       \
    X(ThreatRevScale, 0, 0, 100)      \
    X(ThreatRevLmr, 100, 0, 200)      \
    X(ThreatRevOrder, 0, 0, 30000)    \
    X(ThreatRevSee, 0, -200, 400)     \
    X(ThreatRevMode, 0, 0, 1)         \
    X(ThreatRevProb, 50, 0, 100)      \
    X(ChanceCVProbe, 0, 0, 10)        \
    X(RevealCheckQs, 0, 0, 1)         \
    X(SeDepth, 0, 0, 20)              \
    X(SeMargin, 16, 0, 200)           \
    X(HistPrune, 0, 0, 20000)         \
    X(NullDepthDiv, 4, 2, 8)          \
    X(SmpVote, 0, 0, 1)               \
    X(SmpDefer, 0, 0, 30)             \
    X(SmpSkip, 1, 0, 2)               \
    X(PruneDepth, 6, 0, 12)           \
    X(RazorDepth, 0, 0, 6)            \
    X(RazorMargin, 250, 50, 1000)     \
    X(CapHist, 1, 0, 1)               \
    X(Improving, 1, 0, 1)             \
    X(QsTT, 1, 0, 1)                  \
    X(CheckExt, 1, 0, 2)              \
    X(QsTTMove, 0, 0, 1)              \
    X(ProbCut, 0, 0, 1000)            \
    X(ProbCutDepth, 5, 3, 12)         \
    X(QsSee, 1, 0, 1)                 \
    X(QsSeeMargin, 0, -500, 500)      \
    X(SeeOrder, 1, 0, 1)              \
    X(SeeCap, 100, 0, 1000)           \
    X(SeeQuiet, 30, 0, 500)           \
    X(SeePruneDepth, 6, 1, 12)        \
    X(SeeQuietOrder, 0, 0, 1000)      \
    X(CorrHist, 0, 0, 400)            \
    X(TTWays, 1, 1, 4)                \
    X(TTWaysMT, 4, 1, 4)              \
    X(CapLmr, 0, 0, 3)

#define JQ_DECLARE_PARAMETER(name, value, lo, hi) inline std::int32_t name = value;
JQ_TUNING_PARAMETERS(JQ_DECLARE_PARAMETER)
#undef JQ_DECLARE_PARAMETER

struct TuningOption {
    const char* name;
    std::int32_t* value;
    std::int32_t min;
    std::int32_t max;
};

inline constexpr int kTuningOptionCount = 105;
extern const TuningOption tuning_options[kTuningOptionCount];

// The row whose name equals `name` without regard to ASCII letter case, or null.
const TuningOption* find_tuning_option(std::string_view name);

// Stores `value` clamped into the row's [min, max].
void set_tuning_option(const TuningOption& option, std::int64_t value);

}  // namespace JQ_TIER_NS
}  // namespace jq
