#pragma once

// Self-play: whole games of the engine against itself with the identities dealt in advance, each
// side searching its own view, and a 112-byte training record per searched position.

#include <array>
#include <cstdint>
#include <istream>
#include <random>
#include <string>
#include <vector>

#include "engine/position/position.h"
#include "engine/search/driver.h"
#include "engine/uci/engine.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr std::size_t kTrainRecordSize = 112;

// One searched position of a game, as the file stores it (little-endian, no gaps).
struct TrainRecord {
    std::uint8_t board[90];  // the mover's view; face-down pieces as type 8
    std::uint8_t side_to_move;
    std::uint8_t pools[2][6];
    std::int16_t score;  // of the search, for the side to move, within +-32000
    std::int8_t result;  // of the game for the side to move: 1, 0 or -1
    std::uint8_t flags;  // bit 0 in check, 1 a capture, 2 a face-down mover, 3-7 depth (<= 31)
    std::uint16_t ply;   // within the game, random plies included
    std::uint16_t move;  // from + 128 * to, no identity
    std::uint8_t halfmove_clock;
};

// The 112 bytes of a record.
std::array<std::uint8_t, kTrainRecordSize> record_bytes(const TrainRecord& r);

// A record of view `view` before `move` is played, from its search's result.
TrainRecord make_record(const Position& view, const SearchResult& result, Move move, int ply);

// The settings of one selfplay command.
struct Config {
    std::int32_t games = 100;
    std::int64_t nodes = 5000;
    std::int32_t depth = 0;
    std::int32_t threads = 1;
    std::uint64_t seed = 1;
    std::int32_t random = 6;
    std::int32_t hash = 16;
    std::int32_t maxply = 600;
    std::string out = "selfplay.bin";
};

// The seed of game `g`: the SplitMix64 finaliser of seed * FNV prime + golden ratio + g.
std::uint64_t game_seed(std::uint64_t seed, std::int32_t g);

// A uniform draw in 0..k-1 from the high half of a 128-bit product, with rejection.
std::uint64_t uniform_draw(std::mt19937_64& rng, std::uint64_t k);

// Shuffles `items` two at a time with draws of uniform_draw.
void shuffle_deal(std::vector<int>& items, std::mt19937_64& rng);

// The identity index (0 rook .. 5 pawn) of each side's face-down piece per square of `start`,
// -1 elsewhere: each side's fifteen identities shuffled, red first, dealt in square order.
using Deal = std::array<std::array<int, 90>, 2>;
Deal deal_identities(const Position& start, std::mt19937_64& rng);

// Plays one game with `searchers` (red's, black's) and appends its records; the result for red.
int play_one(const Config& config, std::uint64_t seed, Searcher* searchers[2],
             std::vector<TrainRecord>& records);

// selfplay [games N] [nodes N] [depth N] [threads N] [seed N] [random N] [hash N] [maxply N]
// [out PATH] [evalfile PATH]
void cmd_selfplay(Engine& engine, std::istream& args);

}  // namespace JQ_TIER_NS
}  // namespace jq
