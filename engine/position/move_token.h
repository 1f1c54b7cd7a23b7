#pragma once

#include <string>
#include <string_view>

#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {

// Reads an identity suffix letter (R N B A C P, upper case for red) of `side` into `identity`
// (2..7). On failure returns false with "invalid <name> identity suffix" or "wrong color for
// <name> identity suffix".
bool parse_identity_letter(std::string* reason, char letter, int side, int& identity,
                           const char* name);

// The move whose squares the first four characters of `token` name (file letter, rank digit,
// twice); MOVE_NONE when they are not two squares. Further characters are not read.
Move coordinate_move(std::string_view token);

// Plays one move token of a game record: four coordinates, then the identity of a face-down
// mover and, optionally, of a captured face-down piece. Refuses with a reason, leaving the
// position unchanged, when the token does not fit the position.
bool apply_move_token(Position& pos, std::string_view token, std::string* reason);

}  // namespace JQ_TIER_NS
}  // namespace jq
