// A command script as a GUI or a user may send it, one line at a time through the loop. Lines
// that only cost time, memory or files are left out, and every search gets a small node cap and
// runs to its end before the next line (two per input), so each input stays short and repeats the
// same way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "engine/uci/engine.h"
#include "engine/uci/uci.h"

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

bool costly(const std::string& word, const std::string& line) {
    if (word == "bench" || word == "selfplay" || word == "nnbench" || word == "exportnet" ||
        word == "decodenet" || word == "perft" || word == "perftc")
        return true;
    if (word != "setoption") return false;
    const std::string text = lower(line);
    const bool hash =
        text.find("hash") != std::string::npos && text.find("clear hash") == std::string::npos;
    return hash || text.find("threads") != std::string::npos ||
           text.find("evalfile") != std::string::npos;
}

// "go nodes 64" and the line's own limits, less those that would let it run long or wait. A
// number is read from the front of a token and the rest of it read as the next word ("depth
// 3perft 9"), so a token holding such a word anywhere goes too.
std::string capped_go(std::istringstream& args) {
    std::string line = "go nodes 64";
    for (std::string token; args >> token;) {
        bool uncapped = false;
        for (const char* word : {"nodes", "infinite", "ponder", "perft"})
            uncapped = uncapped || token.find(word) != std::string::npos;
        if (!uncapped) line += " " + token;
    }
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);  // the loop's answers
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static jq::Engine& engine = []() -> jq::Engine& {
        static jq::Engine e;
        e.set_eval_file(JQ_FUZZ_NET);
        // A small table keeps ucinewgame's clearing cheap.
        jq::execute(e, "setoption name Hash value 1");
        return e;
    }();
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    int searches = 0;  // each costs its set-up; two per input reach every path between them
    for (std::string line; std::getline(script, line);) {
        std::istringstream args(line);
        std::string word;
        args >> word;
        if (costly(word, line)) continue;
        if (word == "go") {
            if (++searches > 2) continue;
            line = capped_go(args);
        }
        if (jq::execute(engine, line) == jq::Next::Quit) break;
        if (engine.search_thread.joinable()) engine.search_thread.join();
    }
    engine.stop_and_join();
    return 0;
}
