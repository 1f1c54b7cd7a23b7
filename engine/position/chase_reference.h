#pragma once

// A slow, plain transcription of the chase analysis over a 90-byte board of face-up pieces, built
// on the reference attack rule and kept apart from the engine's tables and piece lists, for the
// tests to check the engine against. Squares come back as 90 flags.

#include <array>
#include <cstdint>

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

}  // namespace jq_reference
