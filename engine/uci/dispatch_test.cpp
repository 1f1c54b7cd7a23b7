// The tier executables as built: every tier's symbols are its own, and only the chosen tier's
// initialisers and main entry run.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/uci/cpu_tier.h"
#include "engine/uci/testdata/run_program.h"

namespace jq {
namespace {

std::string shell_output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) text.append(buf, n);
    return text;
}

std::set<std::string> lines_of(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

// The inline namespace of a tier, as the build names it.
std::string tier_ns(std::string_view tier) {
    std::string tag(tier == "x86-64" ? "x86_64" : tier.substr(7));
    for (char& c : tag) c = c == '-' ? '_' : c;
    return "t_" + tag;
}

TierDetection this_machine() {
    return detect_tiers(read_cpuid());
}

TEST(TierBuilds, EachExportsOnlyItsMainEntry) {
    for (std::string_view tier : kTierNames) {
        const std::string object = std::string(JQ_DRAVONIX_TIERS) + "/" + tier_ns(tier) + ".o";
        EXPECT_EQ(lines_of(shell_output("nm -g --defined-only --format=just-symbols " + object)),
                  std::set<std::string>{"jq_tier_main_" + tier_ns(tier)})
            << object;
    }
}

// Under AddressSanitizer the compiler gives every object a constructor and a destructor of its
// own, at priority 99, that register the object's globals with the sanitizer; those are left for
// the C runtime, and nothing else is.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerLists = true;
#else
constexpr bool kSanitizerLists = false;
#endif

TEST(TierBuilds, NoInitialiserIsLeftForTheCRuntime) {
    for (std::string_view tier : kTierNames) {
        const std::string object = std::string(JQ_DRAVONIX_TIERS) + "/" + tier_ns(tier) + ".o";
        const std::set<std::string> sections = lines_of(
            shell_output("objdump -h " + object + " | awk 'NR > 5 && NF == 7 {print $2}'"));
        EXPECT_TRUE(sections.count("jq_init_" + tier_ns(tier))) << object;
        for (const char* runtime_list :
             {".init_array", ".fini_array", ".preinit_array", ".ctors", ".dtors"}) {
            for (const std::string& section : sections) {
                const bool sanitizer_list = kSanitizerLists && (section == ".init_array.00099" ||
                                                                section == ".fini_array.00099");
                EXPECT_TRUE(section.find(runtime_list) == std::string::npos || sanitizer_list)
                    << object << " " << section;
            }
        }
    }
}

// The process entry runs before any tier is chosen, and the base tier runs on any processor, so
// both use nothing beyond the base set: no VEX or EVEX encoding, no wide or mask registers, none
// of the later scalar and SSE additions. (tzcnt is left out: the compiler writes bsf as rep bsf,
// which older processors run as bsf.)
TEST(TierBuilds, TheEntryAndTheBaseTierArePlainX86_64) {
    const std::regex later_sets(
        R"(%[yz]mm|%k[0-7]\b|^v|^(popcnt|lzcnt|andn\b|bextr|bls|bzhi|pdep|pext\b|mulx|rorx|)"
        R"(sarx|shlx|shrx|movbe|crc32|pshufb|palignr|phadd|phsub|pabs|psign|pmaddubsw|)"
        R"(pmulhrsw|lddqu|movddup|movs[hl]dup|haddp|hsubp|addsubp|ptest|pblend|blendp|)"
        R"(pminsb|pminsd|pminu[wd]|pmaxsb|pmaxsd|pmaxu[wd]|pmulld|pmuldq|pcmpeqq|pcmpgtq|)"
        R"(packusdw|pextr[bdq]|pinsr[bdq]|pmov[sz]x|round|dpp|insertps|extractps|mpsadbw|)"
        R"(phminposuw|movntdqa|pcmp[ei]str))");
    std::istringstream objects(JQ_DISPATCHER_OBJECTS " " JQ_DRAVONIX_TIERS "/t_x86_64.o");
    int instructions = 0;
    for (std::string object; objects >> object;) {
        std::istringstream listing(
            shell_output("objdump -d --no-show-raw-insn " + object + " | cut -sf2"));
        for (std::string line; std::getline(listing, line); ++instructions) {
            EXPECT_FALSE(std::regex_search(line, later_sets)) << object << ": " << line;
        }
    }
    EXPECT_GT(instructions, 100);
}

TEST(TierBuilds, OnlyTheChosenTierInitialisesAndRuns) {
    const TierDetection machine = this_machine();
    for (int i = machine.best; i < kTierCount; ++i) {
        if (!machine.supported[i]) continue;
        const std::string tier(kTierNames[i]);
        const auto run = jq_testing::run_program(JQ_TIER_PROBE, {}, "", {{"DVX_TIER", tier}});
        EXPECT_EQ(run.out, "init " + tier + "\nmain " + tier + ", initialised 1\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_code, 0);
    }
    const std::string best(kTierNames[machine.best]);
    EXPECT_EQ(jq_testing::run_program(JQ_TIER_PROBE, {}, "").out,
              "init " + best + "\nmain " + best + ", initialised 1\n");
}

TEST(TierBuilds, UnusableRequestsRunTheBestTier) {
    const std::string best(kTierNames[this_machine().best]);
    const auto run = jq_testing::run_program(JQ_TIER_PROBE, {}, "", {{"DVX_TIER", "avx2"}});
    EXPECT_EQ(run.err, "DVX_TIER=avx2: unknown tier, using " + best + "\n");
    EXPECT_EQ(run.out, "init " + best + "\nmain " + best + ", initialised 1\n");
}

TEST(TierBuilds, PrintTierDescribesThisMachineAndStartsNoEngine) {
    const TierDetection machine = this_machine();
    const auto run = jq_testing::run_program(JQ_DRAVONIX, {"--print-tier", "ignored"}, "uci\n",
                                             {{"DVX_TIER", "x86-64"}});
    EXPECT_EQ(run.out, print_tier_text(machine, kTierCount - 1));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
}  // namespace jq
