#include "engine/uci/uci.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/net/net_active.h"
#include "engine/net/net_format.h"
#include "engine/search/dual_stats.h"
#include "engine/uci/engine.h"
#include "engine/uci/output.h"
#include "engine/uci/selfplay.h"
#include "engine/uci/tool_commands.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

constexpr std::string_view kEngineName = "Dravonix 1 RB";
constexpr std::string_view kAuthors = "the Tolvane Jieqi developers";

void cmd_uci(Engine&, std::istream&) {
    uci_println("id name " + std::string(kEngineName));
    uci_println("id author " + std::string(kAuthors));
    uci_println("option name Hash type spin default 64 min 1 max 16384");
    uci_println("option name Threads type spin default 1 min 1 max 256");
    uci_println(std::string("option name EvalFile type string default ") + DEFAULT_NET_FILE);
    uci_println("option name Clear Hash type button");
    uci_println(
        "option name ChaseRule type combo default skyrule var none var default var skyrule");
    uci_println("uciok");
}

void cmd_isready(Engine& engine, std::istream&) {
    if (engine.first_isready) {
        engine.first_isready = false;
        const char* forced = std::getenv("DVX_TIER");
        uci_println(std::string("info string ISA tier ") + JQ_TIER_NAME + " (linux x86_64" +
                    (forced && *forced ? ", DVX_TIER set" : "") + ")");
        if (qnn_net.net_loaded) {
            std::string line = "info string net type " + describe_net() + " (";
            if (engine.eval_file == DEFAULT_NET_FILE) line += "default ";
            line += engine.eval_file;
            if (qnn_net.net_info_valid) line += ", " + net_load_summary();
            uci_println(line + ")");
        }
    }
    if (!qnn_net.net_loaded) engine.require_net();
    uci_println("readyok");
}

void cmd_position(Engine& engine, std::istream& args) {
    engine.stop_and_join();
    engine.cmd_position(args);
}
void cmd_go(Engine& engine, std::istream& args) {
    engine.cmd_go(args);
}
void cmd_setoption(Engine& engine, std::istream& args) {
    engine.cmd_setoption(args);
}
void cmd_bench(Engine& engine, std::istream& args) {
    engine.cmd_bench(args);
}
void cmd_selfplay_command(Engine& engine, std::istream& args) {
    engine.stop_and_join();
    cmd_selfplay(engine, args);
}
void cmd_stop(Engine& engine, std::istream&) {
    engine.stop_and_join();
}
void cmd_ponderhit(Engine& engine, std::istream&) {
    engine.ponderhit();
}
void cmd_ucinewgame(Engine& engine, std::istream&) {
    engine.stop_and_join();
    engine.searcher.clear();
}
void cmd_display(Engine& engine, std::istream&) {
    uci_println(engine.cmd_display());
}
void cmd_moves(Engine& engine, std::istream&) {
    uci_println(engine.cmd_moves());
}
void cmd_help(Engine&, std::istream&) {
    uci_println("Dravonix is a jieqi engine communicating through the UCI protocol.");
}
void ignore(Engine&, std::istream&) {}

struct Command {
    std::string_view word;
    void (*run)(Engine&, std::istream& args);
};

// The commands of this build.
constexpr Command kCommands[] = {
    {"uci", cmd_uci},
    {"isready", cmd_isready},
    {"ucinewgame", cmd_ucinewgame},
    {"setoption", cmd_setoption},
    {"position", cmd_position},
    {"go", cmd_go},
    {"stop", cmd_stop},
    {"ponderhit", cmd_ponderhit},
    {"debug", ignore},
    {"register", ignore},
    {"help", cmd_help},
    {"--help", cmd_help},
    {"license", cmd_help},
    {"--license", cmd_help},
    {"d", cmd_display},
    {"moves", cmd_moves},
    {"qnneval", cmd_qnneval},
    {"dualstats", cmd_dualstats},
    {"dualeval", cmd_dualeval},
    {"eval", cmd_eval},
    {"perft", cmd_perft},
    {"perftc", cmd_perftc},
    {"see", cmd_see},
    {"nnbench", cmd_nnbench},
    {"exportnet", cmd_exportnet},
    {"decodenet", cmd_decodenet},
    {"bench", cmd_bench},
    {"selfplay", cmd_selfplay_command},
};

}  // namespace

Next execute(Engine& engine, const std::string& line) {
    std::istringstream args(line);
    std::string word;
    args >> word;
    if (word.empty() || word[0] == '#') return Next::Continue;
    if (word == "quit") return Next::Quit;
    for (const Command& command : kCommands) {
        if (command.word == word) {
            command.run(engine, args);
            return Next::Continue;
        }
    }
    uci_println("Unknown command: '" + line + "'. Type help for more information.");
    return Next::Continue;
}

int engine_main(int argc, char** argv) {
    Engine engine;
    uci_println(std::string(kEngineName) + " by " + std::string(kAuthors));
    uci_println("Type help for more information.");
    engine.load_default_net();
    if (argc > 1) {
        std::string line = argv[1];
        for (int i = 2; i < argc; ++i) line += std::string(" ") + argv[i];
        execute(engine, line);
    } else {
        std::string line;
        while (std::getline(std::cin, line) && execute(engine, line) == Next::Continue) {
        }
    }
    engine.stop_and_join();
    // DVX_DUALSTATS names a file that collects the dual-net counters of runs that evaluated.
    append_dual_stats(std::getenv("DVX_DUALSTATS"), dual_stats);
    return 0;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
