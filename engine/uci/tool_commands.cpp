#include "engine/uci/tool_commands.h"

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "engine/eval/accumulator.h"
#include "engine/eval/classical.h"
#include "engine/eval/forward.h"
#include "engine/eval/scale.h"
#include "engine/net/net_active.h"
#include "engine/net/net_format.h"
#include "engine/position/move_token.h"
#include "engine/position/perft.h"
#include "engine/search/dual_stats.h"
#include "engine/search/exchange.h"
#include "engine/uci/output.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

using Clock = std::chrono::steady_clock;

double nanoseconds_since(Clock::time_point start) {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

// The next token read as a decimal prefix (0 when it has none); `fallback` when no token follows.
int read_number(std::istream& args, int fallback) {
    std::string token;
    if (!(args >> token)) return fallback;
    const long value = std::strtol(token.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Each ply of the count is a frame on the stack: a deeper count would overflow it.
bool refused_depth(const char* command, int depth) {
    if (depth <= kMaxPerftDepth) return false;
    uci_println("info string " + std::string(command) + " depth " + std::to_string(depth) +
                " refused: the limit is " + std::to_string(kMaxPerftDepth));
    return true;
}

Accumulator qnneval_accumulator;
Accumulator nnbench_source, nnbench_target;
thread_local Accumulator eval_accumulator;

void convert(const char* command, const std::string& in, const std::string& out) {
    const std::string prefix = std::string("info string ") + command;
    if (in.empty()) return uci_println(prefix + " failed: net <none> not found");
    const std::string path = find_net_file(in);
    if (path.empty()) return uci_println(prefix + " failed: net " + in + " not found");
    std::string error;
    if (convert_net(path, out, &error)) {
        uci_println(prefix + " wrote " + out);
    } else {
        uci_println(prefix + " failed: " + error);
    }
}

constexpr char kConvertUsage[] = "info string usage: decodenet <in> <out> | exportnet <out>";

}  // namespace

void cmd_qnneval(Engine& engine, std::istream&) {
    if (!qnn_net.net_loaded) return uci_println("info string no QNN net");
    const int side = engine.position.side_to_move;
    accumulator_refresh(engine.position, qnneval_accumulator);
    std::int32_t psqt = 0, positional = 0;
    const int raw = qnn_forward(qnneval_accumulator, side, &psqt, &positional);
    const int scaled = qnn_evaluate_scaled(qnneval_accumulator, side);
    uci_println("qnn psqt " + std::to_string(psqt) + " positional " + std::to_string(positional) +
                " runtime " + std::to_string(raw) + " dravonix " + std::to_string(scaled) +
                " material " + std::to_string(qnneval_accumulator.material));
}

void cmd_eval(Engine& engine, std::istream&) {
    const Position& pos = engine.position;
    const int classical = classical_score(pos);
    int value = classical;
    if (qnn_net.net_loaded) {
        accumulator_refresh(pos, eval_accumulator);
        value = qnn_evaluate_scaled(eval_accumulator, pos.side_to_move);
    }
    uci_println("classical " + std::to_string(classical) + " eval " + std::to_string(value));
}

void cmd_dualstats(Engine&, std::istream&) {
    const unsigned long long big = dual_stats.big, small = dual_stats.small;
    const double small_frac = big + small ? double(small) / double(big + small) : 0.0;
    std::printf("dualstats big %llu small %llu smallRejected %llu smallFrac %.4f\n", big, small,
                static_cast<unsigned long long>(dual_stats.small_rejected), small_frac);
    std::fflush(stdout);
    dual_stats.big = dual_stats.small = dual_stats.small_rejected = 0;
}

void cmd_dualeval(Engine&, std::istream&) {
    uci_println("info string dualeval needs EvalFile (JQN1) and EvalFileBig");
}

void cmd_perft(Engine& engine, std::istream& args) {
    const int depth = read_number(args, 1);
    if (refused_depth("perft", depth)) return;
    Position copy = engine.position;
    const Clock::time_point start = Clock::now();
    const std::uint64_t count = depth > 0 ? copy.perft(depth) : 1;
    const long long ms = static_cast<long long>(nanoseconds_since(start) / 1e6);
    uci_println("perft " + std::to_string(depth) + " " + std::to_string(count) + " (" +
                std::to_string(ms) + " ms)");
}

void cmd_perftc(Engine& engine, std::istream& args) {
    const int depth = read_number(args, 1);
    if (refused_depth("perftc", depth)) return;
    Position copy = engine.position;
    std::uint64_t leaves = 0;
    const double expected = perftc(copy, std::max(depth, 0), leaves);
    char line[128];
    std::snprintf(line, sizeof line, "perftc %d leaves %llu expected %.6f", depth,
                  static_cast<unsigned long long>(leaves), expected);
    uci_println(line);
}

// A token that does not start with two squares is move code 0; the token is echoed as typed.
void cmd_see(Engine& engine, std::istream& args) {
    std::string token;
    args >> token;
    const int value = see_value(engine.position, coordinate_move(token));
    uci_println("see " + token + " " + std::to_string(value));
}

void cmd_nnbench(Engine& engine, std::istream& args) {
    if (!qnn_net.net_loaded) return uci_println("info string no net");
    const std::string rest{std::istreambuf_iterator<char>(args), {}};
    if (rest.find("ftz") != std::string::npos) _mm_setcsr(_mm_getcsr() | 0x8040);

    Position copy = engine.position;
    const int side = copy.side_to_move;
    Move moves[MAX_MOVES];
    const int move_count = copy.legal_moves(moves);
    accumulator_refresh(copy, nnbench_source);
    long long sink = 0;

    constexpr int kEvaluations = 1000000, kUpdates = 1000000, kRefreshes = 100000;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kEvaluations; ++i) sink += qnn_evaluate_scaled(nnbench_source, side);
    const double evaluate_ns = nanoseconds_since(start) / kEvaluations;

    // Without a legal move there is no update to time.
    double update_ns = 0;
    if (move_count > 0) {
        start = Clock::now();
        FeatureDelta delta;
        for (int i = 0; i < kUpdates; ++i) {
            Move move = moves[i % move_count];
            if (piece_type(copy.board[move_from(move)]) == FACE_DOWN) {
                move = with_identity(move, PAWN);
            }
            copy.feature_delta(move, delta);
            accumulator_update(nnbench_source, nnbench_target, delta);
            sink += nnbench_target.values[0][0];
        }
        update_ns = nanoseconds_since(start) / kUpdates;
    }

    start = Clock::now();
    for (int i = 0; i < kRefreshes; ++i) {
        accumulator_refresh(copy, nnbench_target);
        sink += nnbench_target.values[0][0];
    }
    const double refresh_ns = nanoseconds_since(start) / kRefreshes;

    char line[160];
    std::snprintf(line, sizeof line,
                  "nnbench evaluate %f ns, update %f ns, refresh %f ns (sink %lld)", evaluate_ns,
                  update_ns, refresh_ns, sink & 1);
    uci_println(line);
}

void cmd_exportnet(Engine& engine, std::istream& args) {
    std::string out;
    if (!(args >> out)) return uci_println(kConvertUsage);
    convert("exportnet", engine.eval_file, out);
}

void cmd_decodenet(Engine&, std::istream& args) {
    std::string in, out;
    if (!(args >> in >> out)) return uci_println(kConvertUsage);
    convert("decodenet", in, out);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
