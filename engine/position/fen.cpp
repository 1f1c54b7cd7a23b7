#include <cstdint>
#include <string_view>

#include "engine/position/position.h"
#include "engine/position/tables.h"
#include "engine/position/zobrist.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

constexpr std::int64_t COUNTER_LIMIT = 2147483647;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// One or more decimal digits and nothing else, at most COUNTER_LIMIT.
bool parse_counter(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (!is_digit(c)) return false;
        value = value * 10 + (c - '0');
        if (value > COUNTER_LIMIT) return false;
    }
    return true;
}

// The piece type of a board letter in either case, 0 when it is none.
int letter_type(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (int type = KING; type <= FACE_DOWN; ++type) {
        if (PIECE_LETTERS[type] == c) return type;
    }
    return 0;
}

constexpr int LARGEST_POOL_COUNT[6] = {2, 2, 2, 2, 2, 5};

}  // namespace

bool Position::set_fen(const std::string& fen, std::string* reason) {
    auto refuse = [reason](const char* text) {
        if (reason) *reason = text;
        return false;
    };
    init_attack_tables();

    std::string_view fields[7];
    int field_count = 0;
    for (std::size_t i = 0; i < fen.size() && field_count < 7;) {
        if (is_blank(fen[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < fen.size() && !is_blank(fen[end])) ++end;
        fields[field_count++] = std::string_view(fen).substr(i, end - i);
        i = end;
    }
    if (field_count < 4 || field_count > 6) return refuse("FEN requires five or six fields");
    const std::string_view board_text = fields[0], side_text = fields[1];
    const std::string_view pool_text = field_count == 4 ? "-" : fields[2];
    const std::string_view halfmove_text = fields[field_count - 2];
    const std::string_view fullmove_text = fields[field_count - 1];

    std::int64_t halfmove, fullmove;
    if (!parse_counter(halfmove_text, halfmove) || !parse_counter(fullmove_text, fullmove)) {
        return refuse("invalid move counters in FEN");
    }
    const int black_flag = side_text == "b" ? 1 : 0;
    const std::int64_t ply = fullmove == 0 ? black_flag : (fullmove - 1) * 2 + black_flag;
    if (ply > COUNTER_LIMIT) return refuse("fullmove number is too large");

    for (int sq = 0; sq < 90; ++sq) {
        board[sq] = 0;
        origin[sq] = 0;
        list_index[sq] = 255;
    }
    for (int s : {RED, BLACK}) {
        piece_count[s] = 0;
        king_square[s] = -1;
        facedown_count[s] = 0;
        pool_total[s] = 0;
        for (auto& count : pool[s]) count = 0;
    }
    side_to_move = RED;
    plies_since_capture = 0;
    game_ply = 0;
    irreversible_index = 0;
    key = 0;

    int rank = 9, file = 0, kings[2] = {0, 0};
    for (std::size_t i = 0; i < board_text.size(); ++i) {
        const char c = board_text[i];
        if (c == '/') {
            if (file != 9) return refuse("rank does not have 9 files");
            if (i + 1 == board_text.size()) return refuse("board must have 10 ranks");
            if (board_text[i + 1] == '/') return refuse("rank does not have 9 files");
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '9') {
            file += c - '0';
            if (file > 9) return refuse("rank contains more than nine files");
        } else {
            const int type = letter_type(c);
            if (type == 0 || file >= 9 || rank < 0) return refuse("bad board character");
            const int side = c >= 'a' ? BLACK : RED, sq = square_of(file, rank);
            if (type == FACE_DOWN && start_identity[side][sq] == 0) {
                return refuse("face-down piece off its start point");
            }
            if (piece_count[side] >= 16) return refuse("too many pieces");
            board[sq] = make_piece(side, type);
            list_index[sq] = piece_count[side];
            piece_list[side][piece_count[side]++] = static_cast<std::uint8_t>(sq);
            origin[sq] = static_cast<std::uint16_t>(sq + 1);
            if (type == KING) {
                king_square[side] = static_cast<std::int8_t>(sq);
                ++kings[side];
            }
            if (type == FACE_DOWN) ++facedown_count[side];
            ++file;
        }
    }
    if (rank != 0 || file != 9) return refuse("board must have 10 ranks");
    if (kings[RED] != 1 || kings[BLACK] != 1) {
        return refuse("board must contain exactly one king per side");
    }

    if (side_text == "b") {
        side_to_move = BLACK;
    } else if (side_text != "w") {
        return refuse("bad side to move");
    }

    if (pool_text != "-") {
        bool given[2][6] = {};
        for (std::size_t i = 0; i < pool_text.size();) {
            const char c = pool_text[i++];
            const int type = letter_type(c);
            if (type < ROOK || type > PAWN) return refuse("bad pool letter");
            const int side = c >= 'a' ? BLACK : RED, identity = type - 2;
            std::size_t end = i;
            while (end < pool_text.size() && is_digit(pool_text[end])) ++end;
            std::int64_t count = 1;
            if (end > i && !parse_counter(pool_text.substr(i, end - i), count)) {
                return refuse("invalid rest-piece count");
            }
            i = end;
            if (given[side][identity]) return refuse("duplicate rest-piece identity");
            if (count > LARGEST_POOL_COUNT[identity]) return refuse("pool count too large");
            given[side][identity] = true;
            pool[side][identity] = static_cast<std::uint8_t>(count);
        }
    }
    for (int s : {RED, BLACK}) {
        int total = 0;
        for (int count : pool[s]) total += count;
        pool_total[s] = static_cast<std::uint8_t>(total);
    }
    for (int s : {RED, BLACK}) {
        if (pool_total[s] < facedown_count[s]) return refuse("pool smaller than face-down count");
    }

    plies_since_capture = static_cast<std::int32_t>(halfmove);
    game_ply = static_cast<std::int32_t>(ply);
    rebuild_state();

    for (int sq = 0; sq < 90; ++sq) {
        if (board[sq]) key ^= zobrist_piece[board[sq]][sq];
    }
    if (side_to_move == BLACK) key ^= zobrist_side;
    for (int s : {RED, BLACK}) {
        for (int i = 0; i < 6; ++i) key ^= zobrist_pool[s][i][pool[s][i]];
    }

    key_history.clear();
    check_history.clear();
    move_history.clear();
    ply_history.clear();
    snapshots.clear();
    PlyHistory first{};
    first.run_known = 1;
    ply_history.push_back(first);
    key_history.push_back(key);
    check_history.push_back(attacked_by_opponent(side_to_move, king_square[side_to_move]));
    return true;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
