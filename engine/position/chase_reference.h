#pragma once

// A slow, plain reference model of the chase analysis (over a 90-byte board of face-up pieces) and
// of the repetition verdict (over the boards of a game), built on the reference attack rule and
// kept apart from the engine's tables, piece lists and history, for the tests to check the
// engine against. Squares come back as 90 flags.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/position/reference_rules.h"

namespace jq_reference {

using Squares = std::array<bool, 90>;
using ChaseBoard = std::array<std::uint8_t, 90>;

// Is the king of `side` on `king` attacked by a piece of the other side, facing kings included?
inline bool king_attacked(const ChaseBoard& squares, int side, int king) {
    Board b;
    b.sq = squares;
    for (int s = 0; s < 90; ++s) {
        const int code = squares[s];
        if (code == 0 || side_of(code) == side || s == king) continue;
        if (type_of(code) == 1 ? between(b, s, king) == 0 : reaches(b, s, king)) return true;
    }
    return false;
}

// A capture by `side` that left `after` is legal when that side has a king and it is safe.
inline bool capture_legal(const ChaseBoard& after, int side) {
    Board b;
    b.sq = after;
    const int king = king_of(b, side);
    return king >= 0 && !king_attacked(after, side, king);
}

inline ChaseBoard moved(ChaseBoard squares, int from, int to) {
    squares[to] = squares[from];
    squares[from] = 0;
    return squares;
}

struct Pins {
    Squares pinned{};
    Squares pinners{};
};

// The blockers of the king of `side`, and the enemy pieces behind them.
inline Pins pins(const ChaseBoard& squares, int side) {
    Pins pins;
    Board b;
    b.sq = squares;
    const int k = king_of(b, side);
    if (k < 0) return pins;
    // Between squares per enemy piece, and which enemy pieces are attackers in their own right.
    std::array<std::array<int, 9>, 90> line{};
    std::array<int, 90> length{};
    std::array<bool, 90> recorded{}, attacker{};
    for (int v = 0; v < 90; ++v) {
        const int code = squares[v], type = type_of(code);
        if (code == 0 || side_of(code) == side) continue;
        const int df = file(k) - file(v), dr = rank(k) - rank(v);
        if ((type == 1 || type == 2 || type == 6) && between(b, v, k) >= 0) {
            const int step = df > 0 ? 1 : df < 0 ? -1 : dr > 0 ? 9 : -9;
            for (int s = v + step; s != k; s += step) line[v][length[v]++] = s;
        } else if (type == 3 && std::abs(df) == 1 && std::abs(dr) == 2) {
            line[v][length[v]++] = v + (dr > 0 ? 9 : -9);
        } else if (type == 3 && std::abs(df) == 2 && std::abs(dr) == 1) {
            line[v][length[v]++] = v + (df > 0 ? 1 : -1);
        } else if (type == 4 && std::abs(df) == 2 && std::abs(dr) == 2) {
            line[v][length[v]++] = v + df / 2 + 9 * (dr / 2);
        } else {
            continue;
        }
        recorded[v] = true;
        attacker[v] = type != 6;
    }
    for (int v = 0; v < 90; ++v) {
        if (!recorded[v] || length[v] == 0) continue;
        const bool cannon = type_of(squares[v]) == 6;
        int blockers[9], count = 0;
        bool own = false;
        for (int n = 0; n < length[v]; ++n) {
            const int s = line[v][n];
            if (squares[s] == 0 || (!cannon && attacker[s])) continue;
            blockers[count++] = s;
            own = own || side_of(squares[s]) == side;
        }
        if (count != (cannon ? 2 : 1)) continue;
        for (int n = 0; n < count; ++n) pins.pinned[blockers[n]] = true;
        if (own) pins.pinners[v] = true;
    }
    return pins;
}

// Can `chaser` on c take `target` on t, and is the target one it chases?
inline bool chases(const ChaseBoard& squares, int c, int t, const Pins& pins) {
    Board b;
    b.sq = squares;
    const int side = side_of(squares[c]), chaser = type_of(squares[c]);
    const int target = type_of(squares[t]);
    const bool uncrossed_pawn = target == 7 && (side == 1 ? rank(t) <= 4 : rank(t) >= 5);
    if (pins.pinned[c] ? !pins.pinners[t] : uncrossed_pawn) return false;
    if (!reaches(b, c, t)) return false;
    const ChaseBoard after = moved(squares, c, t);
    if (!capture_legal(after, side)) return false;
    const bool worth_more =
        ((chaser == 3 || chaser == 6) && target == 2) ||
        ((chaser == 4 || chaser == 5) && (target == 2 || target == 3 || target == 6));
    if (worth_more) return true;
    Board a;
    a.sq = after;
    for (int e = 0; e < 90; ++e) {
        if (after[e] == 0 || side_of(after[e]) == side || !reaches(a, e, t)) continue;
        if (capture_legal(moved(after, e, t), side ^ 1)) return false;
    }
    return !(target == chaser && reaches(b, t, c) && capture_legal(moved(squares, t, c), side ^ 1));
}

// The squares of the other side's pieces that `side` chases.
inline Squares chase_targets(const ChaseBoard& squares, int side) {
    const Pins p = pins(squares, side);
    Squares targets{};
    for (int t = 0; t < 90; ++t) {
        if (squares[t] == 0 || side_of(squares[t]) == side || type_of(squares[t]) == 1) continue;
        for (int c = 0; c < 90 && !targets[t]; ++c) {
            const int code = squares[c];
            if (code == 0 || side_of(code) != side || type_of(code) == 1 || type_of(code) == 7)
                continue;
            targets[t] = chases(squares, c, t, p);
        }
    }
    return targets;
}

// The chase board of a position board: face-down pieces become their start identities.
inline ChaseBoard chase_board(const std::array<std::uint8_t, 90>& board) {
    ChaseBoard squares = board;
    for (int s = 0; s < 90; ++s) {
        if (type_of(board[s]) == 8) {
            const int side = side_of(board[s]);
            squares[s] = static_cast<std::uint8_t>(side * 16 + start_type(side, s));
        }
    }
    return squares;
}

// A game as the verdict reads it: every position since set-up with its key and side to move,
// and whether each move was a capture or reveal.
struct Game {
    std::vector<std::array<std::uint8_t, 90>> boards;
    std::vector<int> sides;
    std::vector<std::uint64_t> keys;
    std::vector<bool> irreversible;  // per position: reached by a capture or reveal
};

// Does the mover of the quiet move from position j - 1 to j chase a piece it did not before?
inline bool chase_move(const Game& g, int j) {
    const int mover = g.sides[j - 1];
    const Squares before = chase_targets(chase_board(g.boards[j - 1]), mover);
    const Squares after = chase_targets(chase_board(g.boards[j]), mover);
    for (int s = 0; s < 90; ++s) {
        if (after[s] && !before[s]) return true;
    }
    return false;
}

// The default rule on the cycle from position a to the last: 2 or 3 when one side chases one
// piece, followed from square to square, anew with each of its moves; 0 otherwise.
inline int default_rule(const Game& g, int a) {
    const int last = static_cast<int>(g.boards.size()) - 1, mover = g.sides[last];
    if (last - a > 240) return 0;
    std::array<int, 90> identity{};
    for (int s = 0; s < 90; ++s) identity[s] = g.boards[a][s] ? s : -1;
    std::array<Squares, 2> chased;
    chased[0].fill(true);
    chased[1].fill(true);
    auto none = [](const Squares& set) {
        for (bool b : set) {
            if (b) return false;
        }
        return true;
    };
    for (int j = a + 1; j <= last; ++j) {
        const int side = g.sides[j - 1];
        // The move's squares: the one emptied and the one filled.
        int from = -1, to = -1;
        for (int s = 0; s < 90; ++s) {
            if (g.boards[j - 1][s] && !g.boards[j][s]) from = s;
            if (!g.boards[j - 1][s] && g.boards[j][s]) to = s;
        }
        const Squares before = chase_targets(chase_board(g.boards[j - 1]), side);
        std::array<int, 90> next = identity;
        next[to] = identity[from];
        next[from] = -1;
        const Squares after = chase_targets(chase_board(g.boards[j]), side);
        Squares kept{};
        for (int s = 0; s < 90; ++s) {
            if (after[s]) kept[next[s]] = chased[side][next[s]];
        }
        for (int s = 0; s < 90; ++s) {
            if (before[s]) kept[identity[s]] = false;
        }
        identity = next;
        if (!none(chased[side])) chased[side] = kept;
        if (none(chased[0]) && none(chased[1])) return 0;
    }
    const bool s_chases = !none(chased[mover]), o_chases = !none(chased[mover ^ 1]);
    if (o_chases) return s_chases ? 0 : 2;
    return s_chases ? 3 : 0;
}

// The verdict on the last position of the game under chase rule 0, 1 or 2.
inline int repetition_verdict(const Game& g, int rule) {
    const int last = static_cast<int>(g.boards.size()) - 1, mover = g.sides[last];
    int irreversible = 0;
    for (int i = 0; i <= last; ++i) {
        if (g.irreversible[i]) irreversible = i;
    }
    int a = -1;
    for (int i = last - 4; i >= irreversible && a < 0; i -= 2) {
        if (g.keys[i] == g.keys[last]) a = i;
    }
    if (a < 0) return 0;
    bool mover_checked_always = true, other_checked_always = true, any_check = false;
    for (int j = a + 1; j <= last; ++j) {
        Board b;
        b.sq = g.boards[j];
        const bool check = in_check(b, g.sides[j]);
        any_check = any_check || check;
        bool& always = g.sides[j] == mover ? mover_checked_always : other_checked_always;
        always = always && check;
    }
    if (mover_checked_always && !other_checked_always) return 2;
    if (other_checked_always && !mover_checked_always) return 3;
    if (rule == 0 || any_check) return 1;
    if (rule == 1) {
        const int verdict = default_rule(g, a);
        return verdict > 0 ? verdict : 1;
    }
    bool chased[2] = {false, false};
    for (int j = a + 1; j <= last; ++j)
        chased[g.sides[j - 1]] = chased[g.sides[j - 1]] || chase_move(g, j);
    if (chased[mover] == chased[mover ^ 1]) return 1;
    return chased[mover] ? 3 : 2;
}

}  // namespace jq_reference
