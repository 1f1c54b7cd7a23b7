#pragma once

// A slow, plain reference model of the Jieqi rules over a 90-byte board, kept apart from the
// engine's tables and bitboards, for the tests to check the engine against.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace jq_reference {

// Codes as the engine writes them: side * 16 + type; 1 king, 2 rook, 3 knight, 4 elephant,
// 5 advisor, 6 cannon, 7 pawn, 8 face down.
struct Board {
    std::array<std::uint8_t, 90> sq{};
    int side = 0;
    std::array<std::array<int, 6>, 2> pool{};  // rook, knight, elephant, advisor, cannon, pawn
};

struct Step {
    int from, to;
};

inline int file(int s) {
    return s % 9;
}
inline int rank(int s) {
    return s / 9;
}
inline int side_of(int code) {
    return code >> 4;
}
inline int type_of(int code) {
    return code & 15;
}

inline bool in_palace(int side, int s) {
    int f = file(s), r = rank(s);
    return f >= 3 && f <= 5 && (side == 0 ? r <= 2 : r >= 7);
}
inline bool in_own_half(int side, int s) {
    return side == 0 ? rank(s) <= 4 : rank(s) >= 5;
}

// What a face-down piece of `side` on `s` moves as, 0 off the start points.
inline int start_type(int side, int s) {
    int f = file(s), r = side == 0 ? rank(s) : 9 - rank(s);
    static const int back[9] = {2, 3, 4, 5, 0, 5, 4, 3, 2};
    if (r == 0) return back[f];
    if (r == 2 && (f == 1 || f == 7)) return 6;
    if (r == 3 && f % 2 == 0) return 7;
    return 0;
}

// Pieces strictly between two squares of one line; -1 when they share no line.
inline int between(const Board& b, int from, int to) {
    int df = file(to) - file(from), dr = rank(to) - rank(from);
    if ((df != 0 && dr != 0) || from == to) return -1;
    int step = df > 0 ? 1 : df < 0 ? -1 : dr > 0 ? 9 : -9;
    int n = 0;
    for (int s = from + step; s != to; s += step) n += b.sq[s] != 0;
    return n;
}

// Can the piece on `from` move to or attack `to`, ignoring what stands on `to` except for the
// cannon's jump? Face-down pieces act as their start type, confined like an unrevealed piece.
inline bool reaches(const Board& b, int from, int to) {
    int code = b.sq[from], side = side_of(code), type = type_of(code);
    bool hidden = type == 8;
    if (hidden) type = start_type(side, from);
    int df = file(to) - file(from), dr = rank(to) - rank(from);
    int adf = std::abs(df), adr = std::abs(dr);
    switch (type) {
        case 1:
            return adf + adr == 1 && in_palace(side, to);
        case 2:
            return between(b, from, to) == 0;
        case 3:
            if (adf == 1 && adr == 2) return b.sq[from + (dr > 0 ? 9 : -9)] == 0;
            if (adf == 2 && adr == 1) return b.sq[from + (df > 0 ? 1 : -1)] == 0;
            return false;
        case 4:
            return adf == 2 && adr == 2 && b.sq[from + df / 2 + 9 * (dr / 2)] == 0 &&
                   (!hidden || in_own_half(side, to));
        case 5:
            return adf == 1 && adr == 1 && (!hidden || in_palace(side, to));
        case 6:
            return between(b, from, to) == (b.sq[to] ? 1 : 0);
        case 7: {
            int forward = side == 0 ? 1 : -1;
            bool crossed = !in_own_half(side, from);
            return (df == 0 && dr == forward) || (crossed && dr == 0 && adf == 1);
        }
    }
    return false;
}

inline int king_of(const Board& b, int side) {
    for (int s = 0; s < 90; ++s) {
        if (b.sq[s] == side * 16 + 1) return s;
    }
    return -1;
}

// Is `side`'s king attacked, facing kings included?
inline bool in_check(const Board& b, int side) {
    int k = king_of(b, side);
    for (int s = 0; s < 90; ++s) {
        int code = b.sq[s];
        if (code == 0 || side_of(code) == side) continue;
        if (reaches(b, s, k)) return true;
        if (type_of(code) == 1 && file(s) == file(k) && between(b, s, k) == 0) return true;
    }
    return false;
}

// Moves of the side to move that land on an empty square or a non-king enemy piece.
inline std::vector<Step> pseudo_moves(const Board& b) {
    std::vector<Step> moves;
    for (int from = 0; from < 90; ++from) {
        if (b.sq[from] == 0 || side_of(b.sq[from]) != b.side) continue;
        for (int to = 0; to < 90; ++to) {
            int target = b.sq[to];
            if (target && (side_of(target) == b.side || type_of(target) == 1)) continue;
            if (to != from && reaches(b, from, to)) moves.push_back({from, to});
        }
    }
    return moves;
}

// Plays a move; a face-down mover becomes `identity` (2..7), which leaves its pool.
inline Board play(const Board& b, Step m, int identity) {
    Board next = b;
    int code = b.sq[m.from];
    if (type_of(code) == 8) {
        code = b.side * 16 + identity;
        --next.pool[b.side][identity - 2];
    }
    next.sq[m.to] = static_cast<std::uint8_t>(code);
    next.sq[m.from] = 0;
    next.side = b.side ^ 1;
    return next;
}

inline std::vector<Step> legal_moves(const Board& b) {
    std::vector<Step> legal;
    for (Step m : pseudo_moves(b)) {
        if (!in_check(play(b, m, 2), b.side)) legal.push_back(m);
    }
    return legal;
}

inline bool is_hidden(const Board& b, int s) {
    return type_of(b.sq[s]) == 8;
}

// Leaf count with every reveal taking the first identity left in the pool.
inline std::uint64_t perft(const Board& b, int depth) {
    std::vector<Step> moves = legal_moves(b);
    if (depth <= 1) return moves.size();
    std::uint64_t total = 0;
    for (Step m : moves) {
        int identity = 2;
        while (is_hidden(b, m.from) && b.pool[b.side][identity - 2] == 0) ++identity;
        total += perft(play(b, m, identity), depth - 1);
    }
    return total;
}

// Expected leaf count with reveals weighted by their chance; `leaves` counts every branch.
inline double perftc(const Board& b, int depth, std::uint64_t& leaves) {
    if (depth == 0) {
        ++leaves;
        return 1.0;
    }
    double total = 0.0;
    for (Step m : legal_moves(b)) {
        if (!is_hidden(b, m.from)) {
            total += perftc(play(b, m, 2), depth - 1, leaves);
            continue;
        }
        int pool_total = 0;
        for (int n : b.pool[b.side]) pool_total += n;
        double expected = 0.0;
        for (int identity = 2; identity <= 7; ++identity) {
            int n = b.pool[b.side][identity - 2];
            if (n == 0) continue;
            double weight = static_cast<double>(n) / pool_total;
            expected = std::fma(weight, perftc(play(b, m, identity), depth - 1, leaves), expected);
        }
        total += expected;
    }
    return total;
}

}  // namespace jq_reference
