#include <sstream>
#include <string>

#include "engine/position/fen_writer.h"
#include "engine/position/move_token.h"
#include "engine/position/perft.h"
#include "engine/uci/engine.h"
#include "engine/uci/output.h"

namespace jq {
inline namespace JQ_TIER_NS {

void Engine::cmd_position(std::istream& args) {
    std::string token, fen;
    bool with_moves = false;
    args >> token;
    if (token == "startpos") {
        fen = START_FEN;
        token.clear();
        args >> token;
        if (token == "moves") {
            with_moves = true;
        } else if (!token.empty()) {
            uci_println("info string invalid position command");
            return;
        }
    } else if (token == "fen") {
        for (std::string field; args >> field;) {
            if (field == "moves") {
                with_moves = true;
                break;
            }
            if (!fen.empty()) fen += ' ';
            fen += field;
        }
    } else {
        return;
    }

    Position next;
    std::string reason;
    const bool accepted = next.set_fen(fen, &reason);
    next.finish_setup();
    if (!accepted) {
        uci_println("info string bad fen: " + reason);
        return;
    }
    if (with_moves) {
        for (std::string move; args >> move;) {
            if (!apply_move_token(next, move, &reason)) {
                uci_println("info string bad move " + move + ": " + reason);
                return;
            }
        }
    }
    position = std::move(next);
}

std::string Engine::cmd_display() const {
    std::string text;
    for (int rank = RANK_COUNT - 1; rank >= 0; --rank) {
        text += static_cast<char>('0' + rank);
        text += ' ';
        for (int file = 0; file < FILE_COUNT; ++file) {
            text += piece_char(position.board[square_of(file, rank)]);
            text += ' ';
        }
        text += '\n';
    }
    text.append("  a b c d e f g h i\nfen ").append(fen_of(position)).append("\n");
    return text;
}

std::string Engine::cmd_moves() const {
    Move moves[MAX_MOVES];
    const int count = position.legal_moves(moves);
    std::string line = "moves";
    for (int i = 0; i < count; ++i) line.append(" ").append(move_to_uci(moves[i]));
    return line;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
