#pragma once

#include <string>

#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {

// The extended FEN of the position: board, side, pools (rook, advisor, cannon, pawn, knight,
// bishop; "-" when both are empty), half-move clock, move number.
std::string fen_of(const Position& pos);

// The display character of a piece code: ".KRNBACPX" by type, lower case for black.
char piece_char(int code);

}  // namespace JQ_TIER_NS
}  // namespace jq
