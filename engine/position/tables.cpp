#include "engine/position/tables.h"

#include <cstdlib>
#include <cstring>

#include "engine/position/board.h"
#include "engine/position/zobrist.h"

namespace jq {
inline namespace JQ_TIER_NS {

std::uint8_t ray_squares[90][4][9];
std::uint8_t ray_length[90][4];
std::uint8_t knight_to[90][8];
std::uint8_t knight_leg[90][8];
std::uint8_t knight_count[90];
std::uint8_t knight_from[90][8];
std::uint8_t knight_from_leg[90][8];
std::uint8_t knight_from_count[90];
std::uint8_t elephant_to[90][4];
std::uint8_t elephant_eye[90][4];
std::uint8_t elephant_count[90];
std::uint8_t advisor_to[90][4];
std::uint8_t advisor_count[90];
std::uint8_t king_to[90][4];
std::uint8_t king_count[90];
std::uint8_t start_identity[2][90];
std::int8_t line_direction[90][90];

Bitboard pawn_targets_bb[2][90];
Bitboard pawn_attackers_bb[2][90];
Bitboard knight_targets_bb[90];
Bitboard knight_attackers_bb[90];
Bitboard elephant_bb[90];
Bitboard advisor_bb[90];
Bitboard king_bb[90];
Bitboard ray_bb[90][4];
Bitboard rank_bb[10];
Bitboard file_bb[9];
Bitboard own_half_bb[2];
Bitboard palace_bb[2];
std::uint8_t knight_leg_of[90][90];
std::uint8_t elephant_eye_of[90][90];
std::uint8_t king_zone_flags[90][90];

bool attack_tables_ready = false;
bool bitboard_tables_ready = false;

namespace {

struct Offset {
    int df, dr;
};

constexpr Offset RAY_STEPS[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
constexpr Offset KNIGHT_STEPS[8] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                    {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
// Where a knight stands relative to the square it attacks.
constexpr Offset KNIGHT_SOURCES[8] = {{-1, -2}, {-2, -1}, {-2, 1}, {-1, 2},
                                      {1, 2},   {2, 1},   {2, -1}, {1, -2}};
constexpr Offset ELEPHANT_STEPS[4] = {{2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
constexpr Offset DIAGONAL_STEPS[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

constexpr int sign(int v) {
    return (v > 0) - (v < 0);
}

// The square at an offset from sq, or -1 off the board.
int step(int sq, Offset o) {
    int f = file_of(sq) + o.df, r = rank_of(sq) + o.dr;
    return f < 0 || f > 8 || r < 0 || r > 9 ? -1 : square_of(f, r);
}

// 0 red palace, 1 black palace, -1 outside both.
int palace_of(int sq) {
    int f = file_of(sq), r = rank_of(sq);
    if (f < 3 || f > 5) return -1;
    if (r <= 2) return 0;
    if (r >= 7) return 1;
    return -1;
}

void build_byte_tables() {
    for (int sq = 0; sq < 90; ++sq) {
        for (int d = 0; d < 4; ++d) {
            int n = 0;
            for (int t = step(sq, RAY_STEPS[d]); t >= 0; t = step(t, RAY_STEPS[d])) {
                ray_squares[sq][d][n++] = static_cast<std::uint8_t>(t);
            }
            ray_length[sq][d] = static_cast<std::uint8_t>(n);
        }
        int n = 0;
        for (Offset o : KNIGHT_STEPS) {
            int t = step(sq, o);
            if (t < 0) continue;
            Offset leg = std::abs(o.dr) == 2 ? Offset{0, sign(o.dr)} : Offset{sign(o.df), 0};
            knight_to[sq][n] = static_cast<std::uint8_t>(t);
            knight_leg[sq][n++] = static_cast<std::uint8_t>(step(sq, leg));
        }
        knight_count[sq] = static_cast<std::uint8_t>(n);
        n = 0;
        for (Offset o : KNIGHT_SOURCES) {
            int k = step(sq, o);
            if (k < 0) continue;
            knight_from[sq][n] = static_cast<std::uint8_t>(k);
            knight_from_leg[sq][n++] =
                static_cast<std::uint8_t>(step(sq, {sign(o.df), sign(o.dr)}));
        }
        knight_from_count[sq] = static_cast<std::uint8_t>(n);
        n = 0;
        for (Offset o : ELEPHANT_STEPS) {
            int t = step(sq, o);
            if (t < 0) continue;
            elephant_to[sq][n] = static_cast<std::uint8_t>(t);
            elephant_eye[sq][n++] = static_cast<std::uint8_t>(step(sq, {o.df / 2, o.dr / 2}));
        }
        elephant_count[sq] = static_cast<std::uint8_t>(n);
        n = 0;
        for (Offset o : DIAGONAL_STEPS) {
            int t = step(sq, o);
            if (t >= 0) advisor_to[sq][n++] = static_cast<std::uint8_t>(t);
        }
        advisor_count[sq] = static_cast<std::uint8_t>(n);
        n = 0;
        for (Offset o : RAY_STEPS) {
            int t = step(sq, o);
            if (t >= 0 && palace_of(sq) >= 0 && palace_of(t) == palace_of(sq)) {
                king_to[sq][n++] = static_cast<std::uint8_t>(t);
            }
        }
        king_count[sq] = static_cast<std::uint8_t>(n);
        for (int t = 0; t < 90; ++t) {
            int df = file_of(t) - file_of(sq), dr = rank_of(t) - rank_of(sq);
            std::int8_t dir = -1;
            if (t != sq && df == 0) dir = dr > 0 ? 0 : 1;
            if (t != sq && dr == 0) dir = df > 0 ? 2 : 3;
            line_direction[sq][t] = dir;
        }
    }

    std::memset(start_identity, 0, sizeof start_identity);
    constexpr std::uint8_t back_rank[9] = {ROOK,    KNIGHT,   ELEPHANT, ADVISOR, 0,
                                           ADVISOR, ELEPHANT, KNIGHT,   ROOK};
    for (int f = 0; f < 9; ++f) {
        start_identity[RED][square_of(f, 0)] = back_rank[f];
        start_identity[BLACK][square_of(f, 9)] = back_rank[f];
    }
    for (int f : {1, 7}) {
        start_identity[RED][square_of(f, 2)] = CANNON;
        start_identity[BLACK][square_of(f, 7)] = CANNON;
    }
    for (int f = 0; f < 9; f += 2) {
        start_identity[RED][square_of(f, 3)] = PAWN;
        start_identity[BLACK][square_of(f, 6)] = PAWN;
    }
}

void build_bitboard_tables() {
    for (int sq = 0; sq < 90; ++sq) {
        rank_bb[rank_of(sq)].set(sq);
        file_bb[file_of(sq)].set(sq);
        own_half_bb[sq < 45 ? RED : BLACK].set(sq);
        if (palace_of(sq) >= 0) palace_bb[palace_of(sq)].set(sq);
    }
    std::memset(knight_leg_of, 255, sizeof knight_leg_of);
    std::memset(elephant_eye_of, 255, sizeof elephant_eye_of);
    for (int sq = 0; sq < 90; ++sq) {
        for (int d = 0; d < 4; ++d) {
            for (int i = 0; i < ray_length[sq][d]; ++i) ray_bb[sq][d].set(ray_squares[sq][d][i]);
        }
        for (int i = 0; i < knight_count[sq]; ++i) {
            knight_targets_bb[sq].set(knight_to[sq][i]);
            knight_leg_of[sq][knight_to[sq][i]] = knight_leg[sq][i];
        }
        for (int i = 0; i < knight_from_count[sq]; ++i)
            knight_attackers_bb[sq].set(knight_from[sq][i]);
        for (int i = 0; i < elephant_count[sq]; ++i) {
            elephant_bb[sq].set(elephant_to[sq][i]);
            elephant_eye_of[sq][elephant_to[sq][i]] = elephant_eye[sq][i];
        }
        for (int i = 0; i < advisor_count[sq]; ++i) advisor_bb[sq].set(advisor_to[sq][i]);
        for (int i = 0; i < king_count[sq]; ++i) king_bb[sq].set(king_to[sq][i]);

        for (int side : {RED, BLACK}) {
            int forward = side == RED ? 1 : -1;
            bool crossed = side == RED ? rank_of(sq) >= 5 : rank_of(sq) <= 4;
            int t = step(sq, {0, forward});
            if (t >= 0) pawn_targets_bb[side][sq].set(t);
            for (int df : {-1, 1}) {
                t = step(sq, {df, 0});
                if (crossed && t >= 0) pawn_targets_bb[side][sq].set(t);
            }
        }
        for (int k = 0; k < 90; ++k) {
            int df = std::abs(file_of(sq) - file_of(k)), dr = std::abs(rank_of(sq) - rank_of(k));
            std::uint8_t flags = 0;
            if (df == 0 || dr == 0) flags |= KING_ZONE_LINE;
            if (df == 1 && dr == 1) flags |= KING_ZONE_DIAGONAL;
            if (df <= 2 && dr <= 2) flags |= KING_ZONE_NEAR;
            king_zone_flags[sq][k] = flags;
        }
    }
    for (int side : {RED, BLACK}) {
        for (int from = 0; from < 90; ++from) {
            Bitboard targets = pawn_targets_bb[side][from];
            while (targets.any()) pawn_attackers_bb[side][targets.pop_lsb()].set(from);
        }
    }
}

// Bits of file f, rank 0 in bit 0 up to rank 9 in bit 9; the low word by a multiply gather.
inline unsigned file_mask(Bitboard occ, int f) {
    unsigned __int128 all = (static_cast<unsigned __int128>(occ.hi) << 64 | occ.lo) >> f;
    auto low = static_cast<std::uint64_t>(all);
    auto high = static_cast<std::uint64_t>(all >> 64);
    auto ranks0to7 = static_cast<unsigned>(((low & 0x8040201008040201) * 0x0101010101010101) >> 56);
    return ranks0to7 | static_cast<unsigned>((high >> 8) & 1) << 8 |
           static_cast<unsigned>((high >> 17) & 1) << 9;
}

inline unsigned rank_mask(Bitboard occ, int r) {
    unsigned __int128 all = static_cast<unsigned __int128>(occ.hi) << 64 | occ.lo;
    return static_cast<unsigned>(all >> (9 * r)) & 0x1FF;
}

// Lowest two set bits of `bits` above position p, and highest two below it, as positions.
inline void two_above(unsigned bits, int p, int& a, int& b) {
    bits &= ~((2u << p) - 1);
    a = bits ? std::countr_zero(bits) : -1;
    bits &= bits - 1;
    b = bits ? std::countr_zero(bits) : -1;
}
inline void two_below(unsigned bits, int p, int& a, int& b) {
    bits &= (1u << p) - 1;
    a = bits ? 31 - std::countl_zero(bits) : -1;
    if (bits) bits &= ~(1u << a);
    b = bits ? 31 - std::countl_zero(bits) : -1;
}

}  // namespace

void init_attack_tables() {
    if (attack_tables_ready) return;
    attack_tables_ready = true;
    build_byte_tables();
    fill_zobrist_keys();
}

void init_bitboard_tables() {
    if (bitboard_tables_ready) return;
    bitboard_tables_ready = true;
    init_attack_tables();
    build_bitboard_tables();
}

void ray_blockers(int sq, Bitboard occupancy, int first[4], int second[4]) {
    int f = file_of(sq), r = rank_of(sq);
    unsigned files = file_mask(occupancy, f) & ~(1u << r);
    unsigned ranks = rank_mask(occupancy, r) & ~(1u << f);
    int a, b;
    two_above(files, r, a, b);
    first[0] = a < 0 ? -1 : square_of(f, a);
    second[0] = b < 0 ? -1 : square_of(f, b);
    two_below(files, r, a, b);
    first[1] = a < 0 ? -1 : square_of(f, a);
    second[1] = b < 0 ? -1 : square_of(f, b);
    two_above(ranks, f, a, b);
    first[2] = a < 0 ? -1 : square_of(a, r);
    second[2] = b < 0 ? -1 : square_of(b, r);
    two_below(ranks, f, a, b);
    first[3] = a < 0 ? -1 : square_of(a, r);
    second[3] = b < 0 ? -1 : square_of(b, r);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
