// The position, d and moves commands, seen through the engine's replies.

#include <gtest/gtest.h>

#include "engine/uci/testdata/transcript.h"

namespace jq_testing {
namespace {

const std::string kStartFen =
    "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 0 1";

// The FEN line that d prints after the input.
std::string fen_after(const std::string& input) {
    for (const std::string& line : EngineRun().replies(input + "\nd\n")) {
        if (line.starts_with("fen ")) return line.substr(4);
    }
    return "no fen line";
}

TEST(PositionCommand, DisplayOfTheStartPosition) {
    EXPECT_EQ(EngineRun().replies("position startpos\nd\n"),
              (Lines{"9 x x x x k x x x x ", "8 . . . . . . . . . ", "7 . x . . . . . x . ",
                     "6 x . x . x . x . x ", "5 . . . . . . . . . ", "4 . . . . . . . . . ",
                     "3 X . X . X . X . X ", "2 . X . . . . . X . ", "1 . . . . . . . . . ",
                     "0 X X X X K X X X X ", "  a b c d e f g h i", "fen " + kStartFen, ""}));
}

TEST(PositionCommand, FenWriterForPoolsSidesAndCounters) {
    const struct {
        const char* input;
        const char* fen;
    } rows[] = {
        {"position fen 4k4/9/9/9/9/9/9/9/4A4/3RK4 w - 0 1", "4k4/9/9/9/9/9/9/9/4A4/3RK4 w - 0 1"},
        {"position fen 4k4/9/9/9/9/9/9/9/4A4/3RK4 b 17 40", "4k4/9/9/9/9/9/9/9/4A4/3RK4 b - 17 40"},
        {"position fen 4k4/9/9/9/9/9/9/9/4A4/3RK4 w B1N2P5C0r1 ignored 3 0",
         "4k4/9/9/9/9/9/9/9/4A4/3RK4 w P5N2B1r1 3 1"},
        {"position fen 4k4/9/9/9/9/9/9/9/4A4/3RK4 b -  0 0", "4k4/9/9/9/9/9/9/9/4A4/3RK4 b - 0 1"},
        {"position startpos moves a3a4P",
         "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/P8/2X1X1X1X/1X5X1/9/"
         "XXXXKXXXX b R2A2C2P4N2B2r2a2c2p5n2b2 1 1"},
        {"position startpos moves a3a4P a6a5r",
         "xxxxkxxxx/9/1x5x1/2x1x1x1x/r8/P8/2X1X1X1X/1X5X1/"
         "9/XXXXKXXXX w R2A2C2P4N2B2r1a2c2p5n2b2 2 2"},
    };
    for (const auto& row : rows) EXPECT_EQ(fen_after(row.input), row.fen) << row.input;
}

TEST(PositionCommand, StartposForms) {
    EXPECT_EQ(fen_after("position startpos moves a3a4P\nposition startpos moves"), kStartFen);
    Lines kept = EngineRun().replies("position startpos moves a3a4P\nd");
    kept.insert(kept.begin(), "info string invalid position command");
    EXPECT_EQ(EngineRun().replies("position startpos moves a3a4P\nposition startpos foo\nd"), kept);
    EXPECT_EQ(EngineRun().replies("position startpos foo\nposition\nposition bar\n"),
              Lines{"info string invalid position command"});
    EXPECT_EQ(fen_after("position startpos moves a3a4P\nposition\nposition bar"),
              fen_after("position startpos moves a3a4P"));
}

TEST(PositionCommand, RefusedFens) {
    const struct {
        const char* input;
        const char* reply;
    } rows[] = {
        {"position fen", "info string bad fen: FEN requires five or six fields"},
        {"position fen moves a3a4P", "info string bad fen: FEN requires five or six fields"},
        {"position fen 4k4/9/9/9/9/9/9/9/4A4/3RK4 x - 0 1",
         "info string bad fen: bad side to move"},
        {"position fen X3k4/9/9/9/9/9/9/9/4A4/3RK4 w - 0 1",
         "info string bad fen: face-down piece off its start point"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(EngineRun().replies(std::string("position startpos moves a3a4P\n") + row.input),
                  Lines{row.reply});
        EXPECT_EQ(fen_after(std::string("position startpos moves a3a4P\n") + row.input),
                  fen_after("position startpos moves a3a4P"));
    }
}

TEST(PositionCommand, RefusedMoveTokens) {
    const struct {
        const char* moves;
        const char* reply;
    } rows[] = {
        {"a3a", "bad move a3a: move token must contain four coordinates and valid identities"},
        {"a3a4PPP",
         "bad move a3a4PPP: move token must contain four coordinates and valid identities"},
        {"a0a0", "bad move a0a0: bad move token"},
        {"j0a1", "bad move j0a1: bad move token"},
        {"a3A4P", "bad move a3A4P: bad move token"},
        {"a3a4", "bad move a3a4: identity suffix does not match the hidden move/capture"},
        {"a3a4PR", "bad move a3a4PR: identity suffix does not match the hidden move/capture"},
        {"a3a4p", "bad move a3a4p: wrong color for moved-dark identity suffix"},
        {"a3a4K", "bad move a3a4K: invalid moved-dark identity suffix"},
        {"a3a4X", "bad move a3a4X: invalid moved-dark identity suffix"},
        {"e0e1R", "bad move e0e1R: identity suffix does not match the hidden move/capture"},
        {"e9e8", "bad move e9e8: no piece of side to move on origin"},
        {"e0e2", "bad move e0e2: illegal move in history"},
        // The fifth token fails: none of the four before it stays played.
        {"a3a4P a6a5p e0e1 a5a4 i0i1",
         "bad move i0i1: identity suffix does not match the hidden "
         "move/capture"},
    };
    for (const auto& row : rows) {
        const std::string command = std::string("position startpos moves ") + row.moves;
        EXPECT_EQ(EngineRun().replies("position startpos moves b2e2C\n" + command),
                  Lines{std::string("info string ") + row.reply})
            << command;
        EXPECT_EQ(fen_after("position startpos moves b2e2C\n" + command),
                  fen_after("position startpos moves b2e2C"));
    }
}

TEST(PositionCommand, CapturesOfFaceDownPieces) {
    const std::string fen = "position fen 4k4/9/9/x8/9/9/9/9/9/R2K5 w p1r1 0 1 moves ";
    // A face-up capturer may name the captured identity or leave it hidden.
    EXPECT_EQ(fen_after(fen + "a0a6"), "4k4/9/9/R8/9/9/9/9/9/3K5 b r1p1 0 1");
    EXPECT_EQ(fen_after(fen + "a0a6p"), "4k4/9/9/R8/9/9/9/9/9/3K5 b r1 0 1");
    EXPECT_EQ(EngineRun().replies(fen + "a0a6P"),
              Lines{"info string bad move a0a6P: wrong color for captured-dark identity suffix"});
    EXPECT_EQ(EngineRun().replies(fen + "a0a6n"),
              Lines{"info string bad move a0a6n: captured identity is absent from the pool"});
    EXPECT_EQ(EngineRun().replies(fen + "a0a6pp"),
              Lines{"info string bad move a0a6pp: identity suffix does not match the hidden "
                    "move/capture"});
    // A face-down cannon on b2 jumps b7 to take b9: one identity or two.
    const std::string cannon = "position fen 1x2k4/9/1x7/9/9/9/9/1X7/9/3K5 w C1r1n1 0 1 moves ";
    EXPECT_EQ(fen_after(cannon + "b2b9C"), "1C2k4/9/1x7/9/9/9/9/9/9/3K5 b r1n1 0 1");
    EXPECT_EQ(fen_after(cannon + "b2b9Cn"), "1C2k4/9/1x7/9/9/9/9/9/9/3K5 b r1 0 1");
    EXPECT_EQ(EngineRun().replies(cannon + "b2b9"),
              Lines{"info string bad move b2b9: identity suffix does not match the hidden "
                    "move/capture"});
    EXPECT_EQ(EngineRun().replies(cannon + "b2b9Cx"),
              Lines{"info string bad move b2b9Cx: invalid captured-dark identity suffix"});
}

TEST(PositionCommand, MovesListsTheLegalMoves) {
    const Lines start = EngineRun().replies("moves\n");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].rfind("moves ", 0), 0u) << start[0];
    EXPECT_EQ(std::count(start[0].begin(), start[0].end(), ' '), 44);
    // Black is mated: its king cannot leave the rook's file and rank.
    EXPECT_EQ(EngineRun().replies("position fen 3k5/3R5/3R5/9/9/9/9/9/9/4K4 b - 0 1\nmoves\n"),
              Lines{"moves"});
}

}  // namespace
}  // namespace jq_testing
