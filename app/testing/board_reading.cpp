#include "app/testing/board_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace tv::testdata {

namespace {

using fake_client::Scene;

constexpr std::string_view kLetters = "KRNBACPXkrnbacpx";

struct Picture {
    const DecodedJpeg& image;
    std::array<double, 3> rgb(int x, int y) const {
        x = std::clamp(x, 0, int(image.width) - 1);
        y = std::clamp(y, 0, int(image.height) - 1);
        const std::uint8_t* p =
            &image.rgb[(std::size_t(y) * image.width + x) * std::size_t(image.components)];
        if (image.components < 3) return {double(p[0]), double(p[0]), double(p[0])};
        return {double(p[0]), double(p[1]), double(p[2])};
    }
    double luma(int x, int y) const {
        auto c = rgb(x, y);
        return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    }
};

// How much darker than both of its neighbours two pixels away each column (or row) is, summed
// along it: thin dark lines stand out, flat discs and their edges do not.
std::vector<double> line_profile(const Picture& picture, bool columns) {
    int length = columns ? picture.image.width : picture.image.height;
    int across = columns ? picture.image.height : picture.image.width;
    std::vector<double> profile(length, 0.0);
    for (int i = 2; i + 2 < length; ++i) {
        for (int j = 0; j < across; ++j) {
            auto at = [&](int k) { return columns ? picture.luma(k, j) : picture.luma(j, k); };
            profile[i] += std::max(0.0, std::min(at(i - 2), at(i + 2)) - at(i));
        }
    }
    return profile;
}

struct Lines {
    double start = 0, step = 0, weakest = 0;
};

// The `count` equally spaced lines that together stand out most: found on the profile widened
// by a pixel (JPEG spreads a line), then each line put on its darkest pixel and the spacing
// fitted through them.
Lines fit_lines(const std::vector<double>& profile, int count) {
    int length = int(profile.size());
    auto widened = [&](int i) {
        return std::max(
            {profile[i], i > 0 ? profile[i - 1] : 0.0, i + 1 < length ? profile[i + 1] : 0.0});
    };
    double best_start = 0, best_step = 0, best_score = -1;
    for (double step = 8; step * (count - 1) < length - 1; step += 0.25) {
        for (int start = 0; start + step * (count - 1) < length - 1; ++start) {
            double score = 0;
            for (int i = 0; i < count; ++i) score += widened(int(std::lround(start + i * step)));
            if (score > best_score) best_score = score, best_start = start, best_step = step;
        }
    }
    if (best_step == 0) return {};
    double sum_i = 0, sum_p = 0, sum_ii = 0, sum_ip = 0, weakest = 1e18;
    for (int i = 0; i < count; ++i) {
        int guess = int(std::lround(best_start + i * best_step));
        int place = guess;
        for (int k = std::max(0, guess - 1); k <= std::min(length - 1, guess + 1); ++k)
            if (profile[k] > profile[place]) place = k;
        weakest = std::min(weakest, profile[place]);
        sum_i += i, sum_p += place, sum_ii += i * i, sum_ip += i * place;
    }
    double step = (count * sum_ip - sum_i * sum_p) / (count * sum_ii - sum_i * sum_i);
    return {(sum_p - step * sum_i) / count, step, weakest};
}

using Colour = std::array<double, 3>;

template <typename Sample>
Colour mean_colour(int cx, int cy, int half, Sample sample) {
    Colour sum{};
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y) {
        for (int x = cx - half; x <= cx + half; ++x) {
            auto c = sample(x, y);
            for (int k = 0; k < 3; ++k) sum[k] += c[k];
            ++n;
        }
    }
    for (double& v : sum) v /= n;
    return sum;
}

// What the client draws around a grid point holding `letter` (0 for none): one point inside the
// board, drawn by its own code at the cell size seen.
Colour drawn_colour(char letter, int cell, int half) {
    Scene scene;
    scene.width = scene.height = 2 * cell + 1;
    scene.board = {0, 0, cell};
    scene.pieces = {{0, 0}, {0, letter}};
    std::vector<std::uint32_t> pixels = fake_client::render(scene);
    return mean_colour(cell, cell, half, [&](int x, int y) {
        std::uint32_t p = pixels[std::size_t(y) * scene.width + x];
        return Colour{double(p >> 16 & 0xFF), double(p >> 8 & 0xFF), double(p & 0xFF)};
    });
}

}  // namespace

std::string BoardReading::fen() const {
    std::string board;
    for (const auto& rank : pieces) {
        if (!board.empty()) board += '/';
        int empty = 0;
        for (char piece : rank) {
            if (!piece) {
                ++empty;
                continue;
            }
            if (empty) board += char('0' + empty), empty = 0;
            board += piece;
        }
        if (empty) board += char('0' + empty);
    }
    return board + " w";
}

std::optional<BoardReading> read_board(const DecodedJpeg& image) {
    if (image.width < 40 || image.height < 40 || image.components < 1) return std::nullopt;
    Picture picture{image};
    Lines files = fit_lines(line_profile(picture, true), 9);
    Lines ranks = fit_lines(line_profile(picture, false), 10);
    // Every line must show dark for some cells of its length, and the cells be near square.
    double cell = (files.step + ranks.step) / 2;
    if (files.step == 0 || ranks.step == 0 || std::abs(files.step - ranks.step) > 2 ||
        std::min(files.weakest, ranks.weakest) < cell * 40) {
        return std::nullopt;
    }
    int drawn_cell = int(std::lround(cell));
    int half = std::max(1, drawn_cell / 4);
    std::vector<std::pair<char, Colour>> references{{0, drawn_colour(0, drawn_cell, half)}};
    for (char letter : kLetters)
        references.push_back({letter, drawn_colour(letter, drawn_cell, half)});

    BoardReading reading{files.start, ranks.start, files.step, ranks.step,
                         fake_client::Pieces(10, std::vector<char>(9, 0))};
    for (int row = 0; row < 10; ++row) {
        for (int file = 0; file < 9; ++file) {
            int cx = int(std::lround(files.start + file * files.step));
            int cy = int(std::lround(ranks.start + row * ranks.step));
            Colour seen =
                mean_colour(cx, cy, half, [&](int x, int y) { return picture.rgb(x, y); });
            double nearest = 1e18;
            for (const auto& [letter, colour] : references) {
                double d = 0;
                for (int k = 0; k < 3; ++k) d += (seen[k] - colour[k]) * (seen[k] - colour[k]);
                if (d < nearest) nearest = d, reading.pieces[row][file] = letter;
            }
        }
    }
    return reading;
}

}  // namespace tv::testdata
