#include "engine/uci/uci.h"

#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/uci/output.h"

namespace jq::inline JQ_TIER_NS {

namespace {

constexpr std::string_view kEngineName = "Dravonix 1 RB";
constexpr std::string_view kAuthors = "the Tolvane Jieqi developers";

enum class Next { Continue, Quit };

void cmd_uci() {
    uci_println("id name " + std::string(kEngineName));
    uci_println("id author " + std::string(kAuthors));
    uci_println("uciok");
}

// Runs one line; tells whether the run goes on.
Next execute(const std::string& line) {
    std::istringstream args(line);
    std::string word;
    args >> word;
    if (word.empty() || word[0] == '#') return Next::Continue;
    if (word == "quit") return Next::Quit;
    if (word == "uci") {
        cmd_uci();
    } else if (word == "debug" || word == "register") {
    } else if (word == "help" || word == "--help" || word == "license" || word == "--license") {
        uci_println("Dravonix is a jieqi engine communicating through the UCI protocol.");
    } else {
        uci_println("Unknown command: '" + line + "'. Type help for more information.");
    }
    return Next::Continue;
}

}  // namespace

int engine_main(int argc, char** argv) {
    uci_println(std::string(kEngineName) + " by " + std::string(kAuthors));
    uci_println("Type help for more information.");
    if (argc > 1) {
        std::string line = argv[1];
        for (int i = 2; i < argc; ++i) line += std::string(" ") + argv[i];
        execute(line);
    } else {
        std::string line;
        while (std::getline(std::cin, line) && execute(line) == Next::Continue) {
        }
    }
    return 0;
}

}  // namespace jq::inline JQ_TIER_NS
