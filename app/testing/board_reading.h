// Reading the fake game client's board back from a picture of it, as a recognition service
// would: the grid from its lines, each point by the colour nearest to what the client's own
// drawing code puts there.
#pragma once

#include <optional>
#include <string>

#include "app/testing/fake_game_client/canvas.h"
#include "app/testing/jpeg_file.h"

namespace tv::testdata {

struct BoardReading {
    double left = 0, top = 0;  // the top-left grid point
    double cell_w = 0, cell_h = 0;
    fake_client::Pieces pieces;
    // The board field, with red, the side at the bottom, named as the side to move.
    std::string fen() const;
};

// Nothing when no board grid shows.
std::optional<BoardReading> read_board(const DecodedJpeg& image);

}  // namespace tv::testdata
