// Extended FEN text as a GUI may send it: a position set up from it writes a FEN that sets up the
// same position again, and its moves are made and taken back cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/position/fen_writer.h"
#include "engine/position/position.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    jq::Position pos;
    std::string reason;
    if (!pos.set_fen(text, &reason)) return 0;
    pos.finish_setup();
    const std::string fen = jq::fen_of(pos);
    jq::Position again;
    if (!again.set_fen(fen, &reason)) __builtin_trap();
    again.finish_setup();
    if (jq::fen_of(again) != fen) __builtin_trap();

    // Two plies of moves made and taken back, reveals included, leave the position as it was.
    pos.perft(2);
    if (jq::fen_of(pos) != fen) __builtin_trap();
    return 0;
}
