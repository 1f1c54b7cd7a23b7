#include "app/detect/cell_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/detect/frame_testing.h"

namespace tv {
namespace {

using I = std::int64_t;

std::string hex_bytes(const std::vector<std::uint8_t>& bytes) {
    std::string text = "0x";
    char pair[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// The channel means over [x0, x1) × [y0, y1) cut to the frame, zeros when nothing is left.
void push_means(std::vector<std::uint8_t>& out, const Frame& f, I x0, I x1, I y0, I y1) {
    x0 = std::clamp<I>(x0, 0, f.width), y0 = std::clamp<I>(y0, 0, f.height);
    x1 = std::min<I>(x1, f.width), y1 = std::min<I>(y1, f.height);
    std::uint64_t sum[3] = {}, count = 0;
    for (I y = y0; y < y1; ++y) {
        for (I x = x0; x < x1; ++x) {
            for (int k = 0; k < 3; ++k) sum[k] += f.pixels[(y * f.width + x) * 4 + k];
            ++count;
        }
    }
    for (int k = 0; k < 3; ++k) out.push_back(count ? std::uint8_t(sum[k] / count) : 0);
}

// The board feature text as its definition reads.
std::string reference_features(const Frame& f, const BoardRect& r) {
    I W = f.width, H = f.height;
    std::vector<std::uint64_t> hashes;
    for (I j = 0; j < 10; ++j) {
        for (I i = 0; i < 9; ++i) {
            I x0 = std::clamp<I>(r.left - r.cellW / 2 + i * r.cellW, 0, W - 1);
            I y0 = std::clamp<I>(r.top - r.cellH / 2 + j * r.cellH, 0, H - 1);
            I w = std::min(W - x0, r.cellW), h = std::min(H - y0, r.cellH);
            std::vector<double> v;
            for (I br = 0; br < 8; ++br) {
                for (I bc = 0; bc < 8; ++bc) {
                    std::uint64_t sum = 0, n = 0;
                    for (I y = y0 + br * h / 8; y < y0 + (br + 1) * h / 8; ++y) {
                        for (I x = x0 + bc * w / 8; x < x0 + (bc + 1) * w / 8; ++x) {
                            const std::uint8_t* p = &f.pixels[(y * W + x) * 4];
                            sum += 299 * p[0] + 587 * p[1] + 114 * p[2];
                            ++n;
                        }
                    }
                    v.push_back(n ? double(sum) / double(n) : 0.0);
                }
            }
            std::vector<double> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            std::uint64_t hash = 0;
            for (int t = 0; t < 64; ++t) {
                if (v[t] >= sorted[32]) hash |= std::uint64_t(1) << t;
            }
            hashes.push_back(hash);
        }
    }
    std::string text = "0x";
    char digits[17];
    for (int k = 89; k >= 0; --k) {
        std::snprintf(digits, sizeof digits, "%016llx", (unsigned long long)hashes[k]);
        text += digits;
    }
    std::vector<std::uint8_t> colours;
    for (I j = 0; j < 10; ++j) {
        I y0 = r.top - r.cellH / 2 + j * r.cellH, h = std::min(H - y0, r.cellH);
        for (I i = 0; i < 9; ++i) {
            I x0 = r.left - r.cellW / 2 + i * r.cellW, w = std::min(W - x0, r.cellW);
            if (h < 2 || w < 2) {
                colours.insert(colours.end(), 12, 0);
                continue;
            }
            I xs = x0 + w / 4, xm = xs + w / 4, xe = xs + w / 2;
            I ys = y0 + h / 4, sh = h / 2, ym = ys + sh / 2, ye = ys + sh;
            push_means(colours, f, xs, xm, ys, ym);
            push_means(colours, f, xm, xe, ys, ym);
            push_means(colours, f, xs, xm, ym, ye);
            push_means(colours, f, xm, xe, ym, ye);
        }
    }
    return text + "|" + hex_bytes(colours);
}

// The detail blocks of one cell as their definition reads.
std::vector<std::uint8_t> reference_blocks(const Frame& f, const BoardRect& r, I k) {
    std::vector<std::uint8_t> out;
    I W = f.width, H = f.height;
    I j = k / 9, i = k % 9;
    I x0 = r.left - r.cellW / 2 + i * r.cellW, w = std::min(W - x0, r.cellW);
    I y0 = r.top - r.cellH / 2 + j * r.cellH, h = std::min(H - y0, r.cellH);
    if (k < 0 || k > 89 || w < 2 || h < 2) return std::vector<std::uint8_t>(768, 0);
    I xs = x0 + w / 4, sw = w / 2, ys = y0 + h / 4, sh = h / 2;
    for (I p = 0; p < 16; ++p) {
        for (I q = 0; q < 16; ++q) {
            push_means(out, f, xs + q * sw / 16, xs + (q + 1) * sw / 16, ys + p * sh / 16,
                       ys + (p + 1) * sh / 16);
        }
    }
    return out;
}

std::string features(const Frame& f, const BoardRect& r) {
    return cell_feature_hashes(f.pixels, f.width, f.height, r).value_or("none");
}

BoardRect grid(I left, I top, I cell) {
    return {left, top, 8 * cell, 9 * cell, cell, cell};
}

TEST(CellFeatureHashes, AgreeWithTheDefinition) {
    struct Case {
        const char* name;
        BoardRect rect;
    } cases[] = {
        {"inside", grid(40, 30, 20)},
        {"uneven cells", {33, 41, 0, 0, 17, 13}},
        {"left of the frame", grid(-70, 30, 20)},
        {"above the frame", grid(30, -100, 20)},
        {"past the frame", grid(150, 160, 20)},
        {"beyond the frame", grid(900, 900, 20)},
        {"cells under 8 pixels", grid(10, 10, 5)},
        {"one-pixel cells", grid(3, 3, 1)},
        {"huge cells", grid(0, 0, 400)},
    };
    std::uint32_t seed = 11;
    for (const auto& c : cases) {
        Frame frame = random_frame(210, 230, seed++);
        std::string text = features(frame, c.rect);
        EXPECT_EQ(text.size(), kBoardFeatureLength) << c.name;
        EXPECT_EQ(text, reference_features(frame, c.rect)) << c.name;
        EXPECT_EQ(text, features(frame, c.rect)) << c.name;  // the same on every run
    }
}

TEST(CellFeatureHashes, AUniformFrameGivesAllOnesAndItsColour) {
    Frame frame = uniform_frame(300, 320, {0x12, 0xab, 0x7f});
    std::string text = features(frame, grid(20, 20, 30));
    ASSERT_EQ(text.size(), kBoardFeatureLength);
    EXPECT_EQ(text.substr(0, 1442), "0x" + std::string(1440, 'f'));
    EXPECT_EQ(text.substr(1442, 3), "|0x");
    std::string colours = text.substr(1445);
    ASSERT_EQ(colours.size(), 2160u);
    for (std::size_t at = 0; at < colours.size(); at += 6) {
        ASSERT_EQ(colours.substr(at, 6), "12ab7f") << at;
    }
}

TEST(CellFeatureHashes, NoneForCellsBelowOnePixel) {
    Frame frame = uniform_frame(50, 50, {1, 2, 3});
    for (BoardRect rect : {BoardRect{0, 0, 80, 90, 0, 10}, BoardRect{0, 0, 80, 90, 10, 0},
                           BoardRect{0, 0, 80, 90, -3, 10}}) {
        EXPECT_EQ(cell_feature_hashes(frame.pixels, frame.width, frame.height, rect), std::nullopt);
    }
}

TEST(CellFeatureHashes, FarOffNumbersSaturate) {
    constexpr I kMax = std::numeric_limits<I>::max(), kMin = std::numeric_limits<I>::min();
    Frame frame = random_frame(60, 70, 5);
    for (BoardRect rect :
         {BoardRect{kMax, kMax, kMax, kMax, kMax, kMax}, BoardRect{kMin, kMin, 0, 0, kMax, kMax},
          BoardRect{kMax - 3, 0, 0, 0, 1, 1}, BoardRect{kMin, 0, 0, 0, 3, 3}}) {
        std::string text = features(frame, rect);
        EXPECT_EQ(text.size(), kBoardFeatureLength);
        // Far off to the right or below, nothing of the central halves lies inside.
        if (rect.left > 0) {
            EXPECT_EQ(text.substr(1445), std::string(2160, '0'));
        }
    }
}

TEST(CellDetailBlocks, AgreeWithTheDefinition) {
    Frame frame = random_frame(200, 220, 3);
    struct Case {
        const char* name;
        BoardRect rect;
    } cases[] = {
        {"inside", grid(20, 20, 20)},           {"partly outside", grid(-15, -25, 30)},
        {"small cells", grid(10, 10, 3)},       {"cells of 2", grid(10, 10, 2)},
        {"past the frame", grid(180, 200, 20)},
    };
    std::vector<I> cells = {0, 1, 8, 9, 44, 80, 89};
    for (const auto& c : cases) {
        std::string text =
            cell_detail_blocks(frame.pixels, frame.width, frame.height, c.rect, cells);
        std::vector<std::uint8_t> expected;
        for (I k : cells) {
            auto block = reference_blocks(frame, c.rect, k);
            expected.insert(expected.end(), block.begin(), block.end());
        }
        EXPECT_EQ(text, hex_bytes(expected)) << c.name;
    }
}

TEST(CellDetailBlocks, TheCellsAskedFor) {
    Frame frame = random_frame(200, 220, 9);
    BoardRect rect = grid(20, 20, 20);
    auto blocks = [&](const std::vector<I>& cells) {
        return cell_detail_blocks(frame.pixels, frame.width, frame.height, rect, cells);
    };
    std::vector<I> read = read_cell_indices(
        Json::parse(R"([0, 0, 89, 90, -1, "3", 2.5, 9223372036854775808, null, [1]])"));
    EXPECT_EQ(read, (std::vector<I>{0, 0, 89, 90, -1}));
    std::string text = blocks(read);
    ASSERT_EQ(text.size(), 2 + 5 * 1536u);
    std::string zeros(1536, '0');
    EXPECT_EQ(text.substr(2, 1536), blocks({0}).substr(2));
    EXPECT_EQ(text.substr(2 + 1536, 1536), blocks({0}).substr(2));
    EXPECT_EQ(text.substr(2 + 2 * 1536, 1536), blocks({89}).substr(2));
    EXPECT_EQ(text.substr(2 + 3 * 1536, 1536), zeros);
    EXPECT_EQ(text.substr(2 + 4 * 1536, 1536), zeros);
    EXPECT_NE(blocks({0}).substr(2), zeros);
    EXPECT_EQ(blocks({}), "0x");
    EXPECT_EQ(read_cell_indices(Json()), std::vector<I>{});
    EXPECT_EQ(read_cell_indices(Json("0,1")), std::vector<I>{});
}

TEST(CellDetailBlocks, FarOffNumbersGiveZeroBlocks) {
    constexpr I kMax = std::numeric_limits<I>::max(), kMin = std::numeric_limits<I>::min();
    Frame frame = random_frame(60, 70, 4);
    std::string zeros = "0x" + std::string(3 * 1536, '0');
    for (BoardRect rect :
         {BoardRect{kMax - 1, 0, 0, 0, 10, 10}, BoardRect{0, kMax, 0, 0, 10, 10},
          BoardRect{kMax, kMax, 0, 0, kMax, kMax}, BoardRect{kMin, kMin, 0, 0, kMax, kMax},
          BoardRect{kMin, 0, 0, 0, 4, 4}}) {
        EXPECT_EQ(cell_detail_blocks(frame.pixels, frame.width, frame.height, rect, {0, 44, 89}),
                  zeros)
            << rect.left << "," << rect.top << " cells " << rect.cellW;
    }
}

}  // namespace
}  // namespace tv
