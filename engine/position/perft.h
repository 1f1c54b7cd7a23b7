#pragma once

#include <cstdint>
#include <string>

#include "engine/position/board.h"
#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {

// The deepest count the front end asks for; every ply is a stack frame.
inline constexpr int kMaxPerftDepth = 64;

// Expected leaf count to `depth` with every reveal expanded once per identity in the pool and
// weighted by its share of the pool; `leaves` (set to 0 by the caller) counts every branch.
double perftc(Position& pos, int depth, std::uint64_t& leaves);

// Four-character coordinate text, "0000" for no move; identity bits are not written.
std::string move_to_uci(Move m);

}  // namespace JQ_TIER_NS
}  // namespace jq
