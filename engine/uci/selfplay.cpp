#include "engine/uci/selfplay.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/net/net_load.h"
#include "engine/search/arith.h"
#include "engine/uci/output.h"

namespace jq {
inline namespace JQ_TIER_NS {

std::array<std::uint8_t, kTrainRecordSize> record_bytes(const TrainRecord& r) {
    std::array<std::uint8_t, kTrainRecordSize> b{};
    std::copy(std::begin(r.board), std::end(r.board), b.begin());
    b[90] = r.side_to_move;
    for (int side = 0; side < 2; ++side)
        std::copy(r.pools[side], r.pools[side] + 6, b.begin() + 91 + 6 * side);
    const auto put16 = [&](int at, std::uint16_t v) {
        b[at] = std::uint8_t(v & 0xFF);
        b[at + 1] = std::uint8_t(v >> 8);
    };
    put16(103, std::uint16_t(r.score));
    b[105] = std::uint8_t(r.result);
    b[106] = r.flags;
    put16(107, r.ply);
    put16(109, r.move);
    b[111] = r.halfmove_clock;
    return b;
}

TrainRecord make_record(const Position& view, const SearchResult& result, Move move, int ply) {
    TrainRecord r{};
    std::copy(std::begin(view.board), std::end(view.board), r.board);
    r.side_to_move = std::uint8_t(view.side_to_move);
    for (int side = 0; side < 2; ++side)
        std::copy(view.pool[side], view.pool[side] + 6, r.pools[side]);
    r.score = std::int16_t(std::clamp(result.score, -SCORE_MATE, SCORE_MATE));
    const int depth = std::clamp(result.depth, 0, 31);
    r.flags = std::uint8_t(
        (view.check_history.back() ? 1 : 0) | (view.board[move_to(move)] != 0 ? 2 : 0) |
        (piece_type(view.board[move_from(move)]) == FACE_DOWN ? 4 : 0) | depth << 3);
    r.ply = std::uint16_t(ply);
    r.move = std::uint16_t(move & 0x3FFF);
    r.halfmove_clock = std::uint8_t(std::clamp(view.plies_since_capture, 0, 255));
    return r;
}

std::uint64_t game_seed(std::uint64_t seed, std::int32_t g) {
    std::uint64_t x = seed * 1099511628211ull + 11400714819323198485ull + std::uint64_t(g);
    x ^= x >> 30;
    x *= 13787848793156543929ull;
    x ^= x >> 27;
    x *= 10723151780598845931ull;
    return x ^ (x >> 31);
}

std::uint64_t uniform_draw(std::mt19937_64& rng, std::uint64_t k) {
    unsigned __int128 product = (unsigned __int128)rng() * k;
    std::uint64_t low = std::uint64_t(product);
    if (low < k) {
        const std::uint64_t threshold = (0 - k) % k;
        while (low < threshold) {
            product = (unsigned __int128)rng() * k;
            low = std::uint64_t(product);
        }
    }
    return std::uint64_t(product >> 64);
}

void shuffle_deal(std::vector<int>& items, std::mt19937_64& rng) {
    const std::size_t n = items.size();
    std::size_t i = 1;
    if (n % 2 == 0) {
        std::swap(items[1], items[uniform_draw(rng, 2)]);
        i = 2;
    }
    for (; i < n; i += 2) {
        const std::uint64_t m = i + 1;
        const std::uint64_t z = uniform_draw(rng, m * (m + 1));
        std::swap(items[i], items[z / (m + 1)]);
        std::swap(items[i + 1], items[z % (m + 1)]);
    }
}

Deal deal_identities(const Position& start, std::mt19937_64& rng) {
    Deal dealt;
    for (int side = 0; side < 2; ++side) {
        std::vector<int> identities = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5};
        shuffle_deal(identities, rng);
        std::size_t next = 0;
        for (int sq = 0; sq < SQUARE_COUNT; ++sq) {
            const int code = start.board[sq];
            const bool mine = code && piece_type(code) == FACE_DOWN && piece_side(code) == side;
            dealt[side][sq] = mine && next < identities.size() ? identities[next++] : -1;
        }
    }
    return dealt;
}

namespace {

// How a game ended for the side to move at its end, or still running.
enum class End { None, MoverLoses, MoverWins, Draw };

End game_end(Position& view, int ply, int maxply, int legal_count) {
    if (legal_count == 0) return End::MoverLoses;
    if (ply > 0) {
        switch (view.repetition_verdict()) {
            case REPETITION_DRAW:
                return End::Draw;
            case REPETITION_WIN:
                return End::MoverWins;
            case REPETITION_LOSS:
                return End::MoverLoses;
            default:
                break;
        }
    }
    if (view.plies_since_capture > 79 || ply >= maxply) return End::Draw;
    return End::None;
}

}  // namespace

int play_one(const Config& config, std::uint64_t seed, Searcher* searchers[2],
             std::vector<TrainRecord>& records) {
    std::mt19937_64 rng(seed);
    Position views[2];
    views[0].set_fen(START_FEN, nullptr);
    views[0].finish_setup();
    views[1] = views[0];
    const Deal dealt = deal_identities(views[0], rng);
    searchers[0]->clear();
    searchers[1]->clear();
    const int random_plies = config.random > 0 ? int(rng() % std::uint64_t(config.random + 1)) : 0;
    Limits limits;
    limits.depth = config.depth;
    limits.nodes = std::uint64_t(std::max<std::int64_t>(config.nodes, 0));
    const InfoSink discard = [](const std::string&) {};

    const std::size_t first_record = records.size();
    int red_result = 0;
    for (int ply = 0;; ++ply) {
        const int s = views[0].side_to_move;
        Position& view = views[s];
        Move legal[MAX_MOVES];
        int n = 0;
        Move generated[MAX_MOVES];
        const int count = view.generate_moves(generated);
        for (int i = 0; i < count; ++i) {
            if (view.is_legal(generated[i])) legal[n++] = generated[i];
        }
        const End end = game_end(view, ply, config.maxply, n);
        if (end != End::None) {
            const int mover = end == End::MoverWins ? 1 : end == End::MoverLoses ? -1 : 0;
            red_result = s == RED ? mover : -mover;
            break;
        }
        Move move;
        if (ply < random_plies) {
            move = legal[rng() % std::uint64_t(n)];
        } else {
            const SearchResult result = searchers[s]->go(view, limits, discard, true);
            move = result.best_move & 0x3FFF;
            records.push_back(make_record(view, result, move, ply));
        }
        const int from = move_from(move), to = move_to(move);
        const int mover_identity =
            piece_type(view.board[from]) == FACE_DOWN ? dealt[s][from] + 2 : 0;
        const int captured_identity =
            piece_type(view.board[to]) == FACE_DOWN ? dealt[s ^ 1][to] + 2 : 0;
        std::string reason;
        if (!view.apply_history_move(move, mover_identity, captured_identity, &reason) ||
            !views[s ^ 1].apply_history_move(move, mover_identity, 0, &reason)) {
            std::fprintf(stderr, "selfplay: apply failed: %s\n", reason.c_str());
            red_result = 0;
            break;
        }
    }
    for (std::size_t i = first_record; i < records.size(); ++i)
        records[i].result = std::int8_t(records[i].side_to_move == RED ? red_result : -red_result);
    return red_result;
}

namespace {

struct Run {
    Config config;
    std::FILE* file = nullptr;
    std::mutex file_mutex;
    std::atomic<int> next_game{0};
    std::atomic<int> finished{0}, red{0}, black{0}, draws{0};
    std::atomic<std::uint64_t> records{0};
    std::atomic<bool> failed{false};  // a write failed: no further game starts
    std::int64_t start_ns = 0;
};

void println_formatted(const char* format, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    uci_println(line);
}

// Writes one game's records in one write; false, with the reason printed, when it fails.
bool write_game(Run& run, const std::vector<TrainRecord>& records) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(records.size() * kTrainRecordSize);
    for (const TrainRecord& r : records) {
        const auto b = record_bytes(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    const std::lock_guard<std::mutex> lock(run.file_mutex);
    if (run.failed) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), run.file) == bytes.size() &&
        std::fflush(run.file) == 0)
        return true;
    run.failed = true;
    uci_println(std::string("info string selfplay: write failed: ") +
                (errno ? std::strerror(errno) : "short write"));
    return false;
}

void selfplay_worker(Run& run) {
    const Config& config = run.config;
    std::unique_ptr<Searcher> red, black;
    try {
        red = std::make_unique<Searcher>(std::uint64_t(config.hash));
        black = std::make_unique<Searcher>(std::uint64_t(config.hash));
    } catch (const std::exception& e) {
        return uci_println(std::string("info string selfplay: cannot start game thread: ") +
                           e.what());
    }
    Searcher* searchers[2] = {red.get(), black.get()};
    std::vector<TrainRecord> records;
    while (!run.failed) {
        const int g = run.next_game.fetch_add(1);
        if (g >= config.games) break;
        records.clear();
        const int result = play_one(config, game_seed(config.seed, g), searchers, records);
        if (!write_game(run, records)) break;
        run.records += records.size();
        (result > 0 ? run.red : result < 0 ? run.black : run.draws) += 1;
        const int finished = ++run.finished;
        if (finished % 100 == 0 || finished == config.games) {
            const double seconds = double(monotonic_ns() - run.start_ns) / 1e9;
            const std::uint64_t written = run.records;
            println_formatted(
                "info string selfplay games %d red %d black %d draw %d records %llu (%.0f rec/s) "
                "%.0fs",
                finished, run.red.load(), run.black.load(), run.draws.load(),
                (unsigned long long)written, double(written) / std::max(seconds, 1e-9), seconds);
        }
    }
}

// Reads the settings; false when the command must end (a net that does not load).
bool read_config(std::istream& args, Config& c) {
    const auto number = [&](auto& field) {
        if (args >> field) return true;
        field = 0;
        return false;
    };
    for (std::string token; args >> token;) {
        bool read = true;
        if (token == "games") {
            read = number(c.games);
        } else if (token == "nodes") {
            read = number(c.nodes);
        } else if (token == "depth") {
            read = number(c.depth);
        } else if (token == "threads") {
            read = number(c.threads);
        } else if (token == "seed") {
            read = number(c.seed);
        } else if (token == "random") {
            read = number(c.random);
        } else if (token == "hash") {
            read = number(c.hash);
        } else if (token == "maxply") {
            read = number(c.maxply);
        } else if (token == "out") {
            args >> c.out;
        } else if (token == "evalfile") {
            std::string path, reason;
            args >> path;
            if (!load_net(path, &reason)) {
                println_formatted("info string selfplay: cannot load %s: %s", path.c_str(),
                                  reason.c_str());
                return false;
            }
            println_formatted("info string selfplay: loaded %s", path.c_str());
        }
        if (!read) break;
    }
    // Without a limit a search would never end; hash and threads within what can be had.
    if (c.nodes <= 0 && c.depth == 0) c.nodes = 5000;
    c.hash = std::clamp(c.hash, 0, 16384);
    c.threads = std::min(c.threads, 256);
    return true;
}

}  // namespace

void cmd_selfplay(Engine& engine, std::istream& args) {
    Run run;
    if (!read_config(args, run.config)) return;
    if (engine.require_net()) return;
    const Config& config = run.config;
    run.file = open_utf8(config.out, "ab");
    if (!run.file) return println_formatted("info string cannot open %s", config.out.c_str());
    run.start_ns = monotonic_ns();
    std::vector<std::thread> threads;
    for (int i = 0; i < config.threads; ++i) {
        try {
            threads.emplace_back(selfplay_worker, std::ref(run));
        } catch (const std::exception& e) {
            uci_println(std::string("info string selfplay: cannot start game thread: ") + e.what());
        }
    }
    for (std::thread& t : threads) t.join();
    if (std::fclose(run.file) != 0 && !run.failed) {
        uci_println(std::string("info string selfplay: write failed: ") + std::strerror(errno));
    }
    println_formatted("info string selfplay done %d games, %llu records -> %s", run.finished.load(),
                      (unsigned long long)run.records.load(), config.out.c_str());
}

}  // namespace JQ_TIER_NS
}  // namespace jq
