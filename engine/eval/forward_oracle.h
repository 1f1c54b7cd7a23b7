#pragma once

// Test oracle: random net images of any shape, read back byte by byte straight from the image,
// and the features, accumulator and forward pass transcribed from their definitions with 64-bit
// arithmetic, sharing no code with the engine's.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/eval/accumulator.h"
#include "engine/net/net_load.h"
#include "engine/net/net_testing.h"
#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {
namespace oracle {

using jq_testing::Shape;

struct Image {
    Shape shape;
    std::vector<std::uint8_t> bytes;
    std::int64_t w = 0, f = 0, buckets = 0, l1 = 0, l2 = 0, p = 0, o = 0, stack_bytes = 0;
    std::int64_t biases_at = 0, weights_at = 0, psqt_at = 0, stacks_at = 0;
    bool sq2 = false;

    explicit Image(const Shape& s) : shape(s), bytes(jq_testing::zero_image(s)) {
        constexpr std::int64_t kBuckets[] = {1, 3, 2, 6};
        w = s.width, buckets = kBuckets[s.scheme], f = buckets * 1440 + 30;
        l1 = s.l1, l2 = s.l2, sq2 = s.flags & 1;
        p = l1 == 16 ? 32 : 64, o = l2 * (1 + sq2);
        stack_bytes = l1 * w + 4 * l1 + 4 * l2 + l2 * p + o + 4;
        biases_at = s.version == 3 ? 56 : 40;
        weights_at = biases_at + 2 * w;
        psqt_at = weights_at + 2 * w * f;
        stacks_at = psqt_at + 64 * f;
    }

    template <class T>
    T get(std::int64_t at) const {
        T v;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        return v;
    }
    template <class T>
    void put(std::int64_t at, T v) {
        std::memcpy(bytes.data() + at, &v, sizeof v);
    }

    // Field addresses; grouped blocks hold input j of output i at j / 4 * 4 * n + 4 * i + j % 4.
    static std::int64_t grouped(std::int64_t j, std::int64_t i, std::int64_t n) {
        return j / 4 * 4 * n + 4 * i + j % 4;
    }
    std::int64_t bias_at(int j) const { return biases_at + 2 * j; }
    std::int64_t weight_at(int feature, int j) const { return weights_at + 2 * (feature * w + j); }
    std::int64_t psqt_weight_at(int feature, int b) const {
        return psqt_at + 4 * (feature * 16 + b);
    }
    std::int64_t stack_at(int s) const { return stacks_at + s * stack_bytes; }
    std::int64_t l1_bias_at(int s, int i) const { return stack_at(s) + 4 * i; }
    std::int64_t l1_weight_at(int s, int i, int j) const {
        return stack_at(s) + 4 * l1 + grouped(j, i, l1);
    }
    std::int64_t l2_bias_at(int s, int i) const { return stack_at(s) + 4 * l1 + l1 * w + 4 * i; }
    std::int64_t l2_weight_at(int s, int i, int k) const {
        return stack_at(s) + 4 * l1 + l1 * w + 4 * l2 + grouped(k, i, l2);
    }
    std::int64_t out_bias_at(int s) const {
        return stack_at(s) + 4 * l1 + l1 * w + 4 * l2 + l2 * p;
    }
    std::int64_t out_weight_at(int s, int i) const { return out_bias_at(s) + 4 + i; }

    // Writes the image to a file and loads it as the active net.
    bool load(const std::string& name) const {
        const std::string path = jq_testing::write_temp(name, bytes);
        const bool ok = load_net(path);
        std::remove(path.c_str());
        return ok;
    }
};

// A value of a named field from the seed alone, so that nets of different shapes share every
// field that they have in common.
inline std::int64_t hashed(std::uint64_t seed, std::uint64_t field, std::uint64_t index,
                           std::int64_t lo, std::int64_t hi) {
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull ^ field << 40 ^ index;
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ z >> 27) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return lo + std::int64_t(z % std::uint64_t(hi - lo + 1));
}

// Weights of a size that keeps the accumulators near the clipping range and the layers busy.
inline Image random_image(const Shape& shape, std::uint64_t seed) {
    Image im(shape);
    const int small = int(hashed(seed, 99, 0, 0, 1));  // some nets with small layer weights
    const int lw = small ? 6 : 127;
    for (int j = 0; j < im.w; ++j) im.put<std::int16_t>(im.bias_at(j), hashed(seed, 1, j, -10, 50));
    for (int f = 0; f < im.f; ++f) {
        for (int j = 0; j < im.w; ++j)
            im.put<std::int16_t>(im.weight_at(f, j), hashed(seed, 2, f * 4096 + j, -14, 14));
        for (int b = 0; b < 16; ++b)
            im.put<std::int32_t>(im.psqt_weight_at(f, b), hashed(seed, 3, f * 16 + b, -4000, 4000));
    }
    for (int s = 0; s < 16; ++s) {
        const std::uint64_t at = std::uint64_t(s) << 20;
        for (int i = 0; i < im.l1; ++i) {
            im.put<std::int32_t>(im.l1_bias_at(s, i), hashed(seed, 4, at + i, -20000, 20000));
            for (int j = 0; j < im.w; ++j)
                im.put<std::int8_t>(im.l1_weight_at(s, i, j),
                                    hashed(seed, 5, at + i * 4096 + j, -lw - 1, lw));
        }
        for (int i = 0; i < im.l2; ++i) {
            im.put<std::int32_t>(im.l2_bias_at(s, i), hashed(seed, 6, at + i, -8000, 8000));
            for (int k = 0; k < im.p; ++k)
                im.put<std::int8_t>(im.l2_weight_at(s, i, k),
                                    hashed(seed, 7, at + i * 64 + k, -128, 127));
        }
        im.put<std::int32_t>(im.out_bias_at(s), hashed(seed, 8, at, -60000, 60000));
        for (int i = 0; i < im.o; ++i)
            im.put<std::int8_t>(im.out_weight_at(s, i), hashed(seed, 9, at + i, -128, 127));
    }
    return im;
}

inline std::int32_t wrap32(std::int64_t v) {
    return std::int32_t(std::uint32_t(std::uint64_t(v) & 0xFFFFFFFFu));
}

inline std::int64_t clip(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// y >> 6 as an arithmetic shift: the floor of y / 64.
inline std::int64_t floor_div64(std::int64_t y) {
    return y >= 0 ? y / 64 : -((-y + 63) / 64);
}

inline std::int64_t sq(std::int64_t y) {
    return (y >= 8192 || y <= -8192) ? 127 : y * y / 524288;
}
inline std::int64_t cr(std::int64_t y) {
    return clip(floor_div64(y), 0, 127);
}

struct Forward {
    std::int32_t value, psqt, positional;
};

inline Forward forward(const Image& im, const Accumulator& acc, int side) {
    const int us = side, them = side ^ 1;
    const int count = acc.piece_count;
    const int bucket = count > 32 ? 7 : (count - 1) / 4;
    const int s = bucket + (acc.face_down_count > 0 ? 8 : 0);
    const std::int64_t h = im.w / 2;

    std::vector<std::int64_t> x(im.w);
    for (std::int64_t j = 0; j < h; ++j) {
        x[j] = clip(acc.values[us][j], 0, 127) * clip(acc.values[us][h + j], 0, 127) / 128;
        x[h + j] = clip(acc.values[them][j], 0, 127) * clip(acc.values[them][h + j], 0, 127) / 128;
    }
    const std::int64_t psqt = (std::int64_t{acc.psqt[us][s]} - acc.psqt[them][s]) / 2;

    std::vector<std::int64_t> y1(im.l1), x2(im.p, 0), y2(im.l2);
    for (int i = 0; i < im.l1; ++i) {
        y1[i] = im.get<std::int32_t>(im.l1_bias_at(s, i));
        for (int j = 0; j < im.w; ++j)
            y1[i] += x[j] * im.get<std::int8_t>(im.l1_weight_at(s, i, j));
    }
    for (int k = 0; k < im.l1 - 1; ++k) {
        x2[k] = sq(y1[k]);
        x2[im.l1 - 1 + k] = cr(y1[k]);
    }
    for (int i = 0; i < im.l2; ++i) {
        y2[i] = im.get<std::int32_t>(im.l2_bias_at(s, i));
        for (int k = 0; k < im.p; ++k)
            y2[i] += x2[k] * im.get<std::int8_t>(im.l2_weight_at(s, i, k));
    }
    std::int64_t sum = 0;
    for (int i = 0; i < im.l2; ++i) {
        const std::int64_t c = cr(y2[i]);
        sum += im.get<std::int8_t>(im.out_weight_at(s, i)) * c;
        if (im.sq2) sum += im.get<std::int8_t>(im.out_weight_at(s, im.l2 + i)) * (c * c / 128);
    }
    const std::int32_t positional =
        wrap32(im.get<std::int32_t>(im.out_bias_at(s)) + sum + y1[im.l1 - 1] * 9600 / 8128);

    const std::int64_t m = std::int64_t{acc.material} * 93 / 5116 + 935;
    const std::int64_t t = wrap32(psqt + positional) / 16;
    std::int64_t v = wrap32(m * t) / 1024;
    v = wrap32(v * (218 - std::min<std::int64_t>(acc.plies_since_capture, 120)));
    const std::int32_t value =
        v < -5193407 ? -29507 : std::int32_t(std::min<std::int64_t>(v / 176, 29507));
    return {value, std::int32_t(psqt), positional};
}

// King bucket and mirror of a side's king, from the scheme table (palace square clamped).
inline std::pair<int, int> king_bucket(int scheme, int side, int king_sq) {
    const int rank = side == 0 ? king_sq / 9 : 9 - king_sq / 9;
    const int r = int(clip(rank, 0, 2)), c = int(clip(king_sq % 9 - 3, 0, 2));
    switch (scheme) {
        case 0:
            return {0, 0};
        case 1:
            return {c, 0};
        case 2:
            return {c == 1 ? 1 : 0, c == 2};
        default:
            return {2 * r + (c == 1 ? 1 : 0), c == 2};
    }
}

// The active feature set of a position from a perspective, by scanning the board.
inline std::vector<int> features(const Image& im, const Position& pos, int p) {
    int king = -1;
    for (int sq = 0; sq < 90; ++sq)
        if (pos.board[sq] == p * 16 + 1) king = sq;
    const auto [b, mirror] = king_bucket(int(im.shape.scheme), p, king);
    std::vector<int> list;
    for (int sq = 0; sq < 90; ++sq) {
        const int code = pos.board[sq];
        if (!code) continue;
        const int rank = p == 0 ? sq / 9 : 9 - sq / 9;
        const int file = mirror ? 8 - sq % 9 : sq % 9;
        const int plane = (code & 15) - 1 + ((code >> 4) == p ? 0 : 8);
        list.push_back(1440 * b + 90 * plane + 9 * rank + file);
    }
    constexpr int kOffset[6] = {0, 2, 4, 6, 8, 10};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < pos.pool[side][i]; ++k)
                list.push_back(int(1440 * im.buckets) + (side == p ? 0 : 15) + kOffset[i] + k);
    return list;
}

// The accumulator of a position, every field from its definition.
inline Accumulator accumulator(const Image& im, const Position& pos) {
    Accumulator acc{};
    constexpr int kWeight[6] = {943, 438, 168, 190, 491, 101};
    std::int64_t material = 0;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i) material += pos.pool[side][i] * kWeight[i];
    for (int sq = 0; sq < 90; ++sq) {
        const int code = pos.board[sq], type = code & 15;
        if (!code) continue;
        ++acc.piece_count;
        if (type == 8) ++acc.face_down_count;
        if (type >= 2 && type <= 6) material += kWeight[type - 2];
    }
    acc.material = std::int16_t(clip(material, -32768, 32767));
    acc.plies_since_capture = std::int16_t(clip(pos.plies_since_capture, -32768, 32767));
    for (int p = 0; p < 2; ++p) {
        int king = -1;
        for (int sq = 0; sq < 90; ++sq)
            if (pos.board[sq] == p * 16 + 1) king = sq;
        const auto [b, mirror] = king_bucket(int(im.shape.scheme), p, king);
        acc.king_bucket[p] = std::uint8_t(b);
        acc.king_mirror[p] = std::uint8_t(mirror);
        const std::vector<int> list = features(im, pos, p);
        for (int j = 0; j < im.w; ++j) {
            std::int64_t v = im.get<std::int16_t>(im.bias_at(j));
            for (int f : list) v += im.get<std::int16_t>(im.weight_at(f, j));
            acc.values[p][j] = std::int16_t(std::uint16_t(std::uint64_t(v) & 0xFFFF));
        }
        for (int bucket = 0; bucket < 16; ++bucket) {
            std::int64_t v = 0;
            for (int f : list) v += im.get<std::int32_t>(im.psqt_weight_at(f, bucket));
            acc.psqt[p][bucket] = wrap32(v);
        }
    }
    return acc;
}

}  // namespace oracle
}  // namespace JQ_TIER_NS
}  // namespace jq
