#include "engine/search/params.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace jq {
namespace {

struct Row {
    const char* name;
    int value, min, max;
};

// Transcribed from the parameter table, in its order: name, default, minimum, maximum.
constexpr Row kRows[] = {
    {"ChanceK", 430, 100, 1000},
    {"RfpMargin", 90, 30, 300},
    {"RfpDepth", 7, 1, 12},
    {"NullBase", 3, 1, 6},
    {"NullDiv", 200, 50, 800},
    {"FutBase", 100, 0, 400},
    {"FutMul", 120, 30, 400},
    {"LmpBase", 3, 1, 12},
    {"LmrBase", 50, 0, 200},
    {"LmrDiv", 220, 100, 500},
    {"AspDelta", 30, 5, 200},
    {"QsDarkPly", 4, 0, 16},
    {"HistDiv", 8192, 1000, 32000},
    {"DeltaMargin", 200, 0, 1000},
    {"BadCapMargin", 50, -200, 400},
    {"ChanceMode", 1, 0, 1},
    {"MaxChanceLayers", 1, 0, 12},
    {"ContHist", 1, 0, 1},
    {"ChanceTail", 1, 0, 2},
    {"ChanceRed", 0, 0, 8},
    {"RevealCheck", 0, 0, 8},
    {"ChanceCV", 3, 0, 30},
    {"DarkLmr", 100, 0, 200},
    {"ChanceCVGap", 0, 0, 30},
    {"RepMode", 0, 0, 2},
    {"ChanceRedLow", 0, 0, 100},
    {"ChanceXDepth", 1, 0, 40},
    {"TmMtg", 20, 5, 80},
    {"TmInc", 75, 0, 100},
    {"TmSoft", 100, 10, 300},
    {"TmStab", 100, 0, 300},
    {"TmFall", 0, 0, 300},
    {"TmMtgMin", 0, 0, 80},
    {"TmMtgDec", 0, 0, 100},
    {"NodesTime", 0, 0, 100000},
    {"ChancePvW", 0, 0, 30000},
    {"ChanceTailFix", 0, 0, 2},
    {"ChanceTailR", 6, 0, 30},
    {"ChanceCVRho", 100, 0, 100},
    {"ChanceMix", 6, 0, 30},
    {"ChanceMixRho", 0, 0, 100},
    {"ChanceMixMin", 1, 1, 30},
    {"ChanceMixPv", 0, 0, 1},
    {"ChanceMixProbe", 1, 0, 1},
    {"ChanceMixSkip", 0, 0, 1},
    {"ChanceNW", 1, 0, 1},
    {"ChanceFut", 1, 0, 1},
    {"ChanceFutPre", 20, -1000, 300},
    {"ChanceMixRho0", -1, -1, 100},
    {"ChanceMixTT", 1, 0, 1},
    {"ChanceMixTop", 1, 1, 6},
    {"ChanceMixDiv", 0, 0, 30},
    {"ChanceMixPvR", 0, 0, 30},
    {"ChanceMixPvPly", 0, 0, 100},
    {"ChanceMixLow", 0, 0, 100},
    {"ChanceMixLowR", 1, 0, 99},
    {"ChanceProbeSmall", 0, 0, 1},
    {"DualMode", 0, 0, 7},
    {"DualThreshold", 100, 0, 100000},
    {"DualHidden", 16, 0, 32},
    {"DualSkipMargin", -1, -1, 100000},
    {"SmallTTSalt", 1, 0, 1},
    {"ChanceLateDark", 0, 0, 30},
    {"ChanceLateAdd", 1, 0, 12},
    {"ChanceCVStatic", 0, 0, 1},
    {"ChanceCVLow", 0, 0, 30},
    {"RootDarkPen", 0, -300, 300},
    {"RootDarkHid", 0, 0, 15},
    {"ThreatRevRoot", 0, 0, 300},
    {"ThreatRevScale", 0, 0, 100},
    {"ThreatRevLmr", 100, 0, 200},
    {"ThreatRevOrder", 0, 0, 30000},
    {"ThreatRevSee", 0, -200, 400},
    {"ThreatRevMode", 0, 0, 1},
    {"ThreatRevProb", 50, 0, 100},
    {"ChanceCVProbe", 0, 0, 10},
    {"RevealCheckQs", 0, 0, 1},
    {"SeDepth", 0, 0, 20},
    {"SeMargin", 16, 0, 200},
    {"HistPrune", 0, 0, 20000},
    {"NullDepthDiv", 4, 2, 8},
    {"SmpVote", 0, 0, 1},
    {"SmpDefer", 0, 0, 30},
    {"SmpSkip", 1, 0, 2},
    {"PruneDepth", 6, 0, 12},
    {"RazorDepth", 0, 0, 6},
    {"RazorMargin", 250, 50, 1000},
    {"CapHist", 1, 0, 1},
    {"Improving", 1, 0, 1},
    {"QsTT", 1, 0, 1},
    {"CheckExt", 1, 0, 2},
    {"QsTTMove", 0, 0, 1},
    {"ProbCut", 0, 0, 1000},
    {"ProbCutDepth", 5, 3, 12},
    {"QsSee", 1, 0, 1},
    {"QsSeeMargin", 0, -500, 500},
    {"SeeOrder", 1, 0, 1},
    {"SeeCap", 100, 0, 1000},
    {"SeeQuiet", 30, 0, 500},
    {"SeePruneDepth", 6, 1, 12},
    {"SeeQuietOrder", 0, 0, 1000},
    {"CorrHist", 0, 0, 400},
    {"TTWays", 1, 1, 4},
    {"TTWaysMT", 4, 1, 4},
    {"CapLmr", 0, 0, 3},
};

TEST(TuningOptions, HoldTheTableInItsOrder) {
    static_assert(std::size(kRows) == kTuningOptionCount);
    for (int i = 0; i < kTuningOptionCount; ++i) {
        const TuningOption& option = tuning_options[i];
        EXPECT_STREQ(option.name, kRows[i].name) << "row " << i + 1;
        EXPECT_EQ(*option.value, kRows[i].value) << kRows[i].name;
        EXPECT_EQ(option.min, kRows[i].min) << kRows[i].name;
        EXPECT_EQ(option.max, kRows[i].max) << kRows[i].name;
    }
}

TEST(TuningOptions, NamesAreUniqueWithoutRegardToCase) {
    std::set<std::string> names;
    std::set<const std::int32_t*> variables;
    for (const TuningOption& option : tuning_options) {
        std::string lower = option.name;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(lower).second) << option.name;
        EXPECT_TRUE(variables.insert(option.value).second) << option.name;
    }
}

TEST(TuningOptions, FindIgnoresLetterCase) {
    EXPECT_EQ(find_tuning_option("ChanceK"), &tuning_options[0]);
    EXPECT_EQ(find_tuning_option("tmfall"), &tuning_options[31]);
    EXPECT_EQ(find_tuning_option("TMFALL"), &tuning_options[31]);
    EXPECT_EQ(find_tuning_option("cApLmR"), &tuning_options[104]);
    EXPECT_EQ(find_tuning_option("ttwaysmt")->value, &TTWaysMT);
    for (const char* name : {"", "TmFal", "TmFall ", "TmFallx", "Hash", "Chance K"})
        EXPECT_EQ(find_tuning_option(name), nullptr) << '"' << name << '"';
}

TEST(TuningOptions, SetClampsIntoTheRange) {
    const struct {
        const char* name;
        std::int64_t value;
        int stored;
    } cases[] = {
        {"TmFall", 500, 300},
        {"tmsoft", -5, 10},
        {"ChanceMixRho0", -7, -1},
        {"BadCapMargin", -200, -200},
        {"ChanceProbeSmall", 1, 1},
        {"HistDiv", 12345, 12345},
        {"NodesTime", 1ll << 40, 100000},
        {"ChanceFutPre", -(1ll << 40), -1000},
    };
    for (const auto& c : cases) {
        const TuningOption* option = find_tuning_option(c.name);
        ASSERT_NE(option, nullptr) << c.name;
        const std::int32_t before = *option->value;
        set_tuning_option(*option, c.value);
        EXPECT_EQ(*option->value, c.stored) << c.name << " " << c.value;
        *option->value = before;
    }
}

}  // namespace
}  // namespace jq
