// The fake game client plays like a game client: clicks pick and move pieces, face-down pieces
// take their scripted identities, scripted replies come on command, every click is logged.
#include <gtest/gtest.h>
// Xlib's macros after gtest, whose names they would hide.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/testing/fake_client.h"
#include "app/testing/fake_game_client/canvas.h"
#include "app/testing/png_file.h"
#include "app/testing/private_display.h"

namespace tv {
namespace {

using nlohmann::json;
using testdata::FakeClient;

long long now_epoch_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A client at the screen's corner on a bare server, so that window and screen points agree;
// its board at (40, 40) with 50-pixel cells.
class FakeGameClient : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testdata::use_private_display({1280, 800, false})) GTEST_SKIP() << "no X server";
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }
    void start(std::vector<std::string> args) {
        args.insert(args.end(), {"--position", "0,0"});
        client_ = std::make_unique<FakeClient>(args);
        ASSERT_TRUE(client_->ready());
    }
    // A left click on the grid point named like "e3".
    void click(const std::string& point) {
        auto p = *fake_client::parse_point(point);
        click_at(40 + 50 * p.file + 3, 40 + 50 * p.row - 2);
    }
    void click_at(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
        ASSERT_FALSE(client_->wait_event("release").is_null());
    }
    // The drawn colour at a grid point, from the client's dump.
    std::uint32_t drawn_at(const std::string& point) {
        std::string path =
            testing::TempDir() + "fake_game_client_" + std::to_string(getpid()) + ".png";
        EXPECT_EQ(client_->command("dump " + path), "ok");
        auto image = testdata::read_png(path);
        unlink(path.c_str());
        if (!image) return 0xFFFFFFFF;
        auto p = *fake_client::parse_point(point);
        const std::uint8_t* px =
            &image
                 ->pixels[(std::size_t(40 + 50 * p.row + 5) * image->width + 40 + 50 * p.file + 5) *
                          4];
        return std::uint32_t(px[0]) << 16 | px[1] << 8 | px[2];
    }

    Display* display_ = nullptr;
    std::unique_ptr<FakeClient> client_;
};

TEST_F(FakeGameClient, TwoClicksMoveAPieceAndRevealIt) {
    struct Case {
        std::vector<std::string> clicks;
        std::string move;  // "" for none
        std::string piece;
        std::string revealed;
    } cases[] = {
        {{"e3", "e4"}, "e3e4", "R", "R"},        // a face-down red piece takes the first identity
        {{"e0", "e1"}, "e0e1", "K", ""},         // the king is face up
        {{"e3", "c3", "c4"}, "c3c4", "R", "R"},  // a click on another own piece picks it instead
        {{"e3", "e6"}, "e3e6", "R", "R"},        // a capture
        {{"e4", "e5"}, "", "", ""},              // nothing picked on an empty point
        {{"e3", "e3", "e4"}, "", "", ""},        // a second click on the piece drops it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks.front() + " " + c.clicks.back());
        start({"--reveals", "rc"});
        long long before = now_epoch_ms();
        for (const std::string& point : c.clicks) click(point);
        auto clicks = client_->take_events("click");
        ASSERT_EQ(clicks.size(), c.clicks.size());
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            EXPECT_EQ(clicks[i]["point"], c.clicks[i]);
            EXPECT_GE(clicks[i]["epoch_ms"].get<long long>(), before);
            EXPECT_LE(clicks[i]["epoch_ms"].get<long long>(), now_epoch_ms());
        }
        auto moves = client_->take_events("move");
        if (c.move.empty()) {
            EXPECT_TRUE(moves.empty());
        } else {
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0]["move"], c.move);
            EXPECT_EQ(moves[0]["piece"], c.piece);
            EXPECT_EQ(moves[0]["revealed"], c.revealed);
            EXPECT_EQ(drawn_at(c.move.substr(2)), fake_client::disc_colour(c.piece[0]));
            EXPECT_EQ(drawn_at(c.move.substr(0, 2)), 0xD8B070u);
        }
        client_.reset();
    }
}

TEST_F(FakeGameClient, AClickOffTheGridIsLoggedWithoutAPoint) {
    start({});
    click_at(40 + 25, 40 + 25);
    click_at(5, 5);
    auto clicks = client_->take_events("click");
    ASSERT_EQ(clicks.size(), 2u);
    for (const json& event : clicks) EXPECT_TRUE(event["point"].is_null());
}

TEST_F(FakeGameClient, ScriptedRepliesArePlayedOnCommandInOrder) {
    start({"--reveals", "Nc", "--replies", "h9g7,b0c2,a5a4"});
    EXPECT_EQ(client_->command("reply"), "ok");
    json first = client_->wait_event("move");
    EXPECT_EQ(first["move"], "h9g7");
    EXPECT_EQ(first["piece"], "n");  // the identity takes the mover's side
    EXPECT_EQ(drawn_at("g7"), fake_client::disc_colour('n'));
    EXPECT_EQ(client_->command("reply"), "ok");
    EXPECT_EQ(client_->wait_event("move")["piece"], "C");
    EXPECT_EQ(client_->command("reply"), "error no piece on a5");
    EXPECT_EQ(client_->command("reply"), "error no piece on a5");  // a failed reply stays next
}

TEST_F(FakeGameClient, UndoTakesMovesBackFaceDownAndTheNextMoveShowsTheNextIdentity) {
    start({"--reveals", "NcR", "--replies", "h9g7"});
    click("h0");
    click("g2");
    ASSERT_EQ(client_->wait_event("move")["piece"], "N");
    EXPECT_EQ(client_->command("reply"), "ok");
    client_->wait_event("move");
    EXPECT_EQ(client_->command("undo"), "ok");
    EXPECT_EQ(client_->command("undo"), "ok");
    EXPECT_EQ(client_->take_events("undo").size(), 2u);
    EXPECT_EQ(drawn_at("h0"), fake_client::disc_colour('X'));
    EXPECT_EQ(drawn_at("g2"), 0xD8B070u);
    EXPECT_EQ(drawn_at("h9"), fake_client::disc_colour('x'));
    EXPECT_EQ(client_->command("undo"), "error nothing to undo");
    click("h0");
    click("g2");
    EXPECT_EQ(client_->wait_event("move")["piece"], "R");
}

TEST_F(FakeGameClient, ABadOrMissingReplyIsAnError) {
    struct Case {
        std::string replies;
        std::string answer;
    } cases[] = {
        {"", "error no reply left"},
        {"e3", "error bad move e3"},
        {"e3e3", "error bad move e3e3"},
        {"j3e4", "error bad move j3e4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replies);
        start(c.replies.empty() ? std::vector<std::string>{}
                                : std::vector<std::string>{"--replies", c.replies});
        EXPECT_EQ(client_->command("reply"), c.answer);
        EXPECT_TRUE(client_->take_events("move").empty());
        client_.reset();
    }
}

}  // namespace
}  // namespace tv
