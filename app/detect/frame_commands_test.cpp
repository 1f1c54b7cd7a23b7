#include "app/detect/frame_commands.h"

#include <gtest/gtest.h>

#include <future>
#include <limits>

#include "app/capture/capture_testing.h"
#include "app/detect/cell_features.h"
#include "app/detect/frame_fingerprint.h"
#include "app/shell/router_testing.h"
#include "app/testing/desk_fixture.h"

namespace tv {
namespace {

using testdata::FakeClient;

constexpr const char* kStart = "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w";
// The red piece on file 0, rank 6 from the top, one rank up: cells 54 and 45.
constexpr const char* kMoved = "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/X8/2X1X1X1X/1X5X1/9/XXXXKXXXX w";

class FrameCommands : public testdata::OnDesk {
  protected:
    FrameCommands() : runtime_(1), router_(runtime_) {
        state_ = std::make_shared<AppState>(JsonStore{}, JsonStore{}, JsonStore{}, JsonStore{});
        state_->detect.state = std::make_shared<DetectState>();
        router_.manage(state_);
        register_frame_commands(router_);
    }
    Reply call(std::string_view name, Json params) {
        return invoke_and_wait(router_, name, {{"params", std::move(params)}});
    }
    Json capture(const FakeClient& client) {
        EXPECT_TRUE(framed(client.window(), managed()));
        return invoke_result(router_, "detect_capture_frame",
                             {{"params", {{"hwnd", client.window()}}}});
    }
    SharedFrame cached() const {
        return state_->detect.state->latest_frame.read(
            [](const std::optional<CachedFrame>& c) { return c ? c->frame : nullptr; });
    }
    std::optional<BoardRectEntry> entry(const FakeClient& client) const {
        return board_rect_entry(*state_->detect.state, client.window());
    }
    // The fake client's board at 30, 20 with 40-pixel cells, in frame pixels.
    Json board_rect(const Json& captured) const {
        return {{"left", 30 - captured["clientOffsetX"].get<int>()},
                {"top", 20 - captured["clientOffsetY"].get<int>()},
                {"width", 320},
                {"height", 360}};
    }

    Runtime runtime_;
    Router router_;
    std::shared_ptr<AppState> state_;
    TempFolder folder_;
};
TV_ON_BOTH_DESKS(FrameCommands);

TEST_P(FrameCommands, ACaptureGivesTheFrameSizeTheClientOffsetAndItsHash) {
    FakeClient client({"--size", "400x420", "--board", "30,20,40"});
    ASSERT_TRUE(client.ready());
    Json captured = capture(client);
    auto origin = client_offset_in_frame(client.window(), 0, 0);
    ASSERT_TRUE(origin);
    EXPECT_EQ(captured["clientOffsetX"], origin->x);
    EXPECT_EQ(captured["clientOffsetY"], origin->y);
    if (managed()) {
        EXPECT_LE(origin->x, 0);
        EXPECT_LT(origin->y, 0);  // the title bar
    } else {
        EXPECT_EQ(*origin, (ClientPoint{0, 0}));
    }
    SharedFrame frame = cached();
    ASSERT_TRUE(frame);
    EXPECT_EQ(captured["frameWidth"], frame->width);
    EXPECT_EQ(captured["frameHeight"], frame->height);
    EXPECT_EQ(frame->width, 400u - 2 * origin->x);
    EXPECT_EQ(captured["fingerprint"],
              frame_fingerprint(frame->pixels, frame->width, frame->height));
    auto dump = dumped_picture(client, folder_);
    EXPECT_TRUE(client_part(*frame, client.window()) == dump);
    if (!managed()) {
        EXPECT_EQ(captured["fingerprint"], frame_fingerprint(dump, 400, 420));
    }
}

TEST_P(FrameCommands, TheBoardsFeatureTextFollowsThePieces) {
    FakeClient client({"--size", "400x420", "--board", "30,20,40"});
    ASSERT_TRUE(client.ready());
    Json rect = board_rect(capture(client));
    EXPECT_EQ(call("detect_set_board_rect", {{"hwnd", client.window()}, {"rect", rect}}).json,
              "null");
    Json first = capture(client);
    std::string text = first["fingerprint"];
    ASSERT_EQ(text.size(), kBoardFeatureLength);
    // The grid in the client's own picture gives the same text.
    BoardRect in_client{30, 20, 320, 360, 40, 40};
    EXPECT_EQ(text, cell_feature_hashes(dumped_picture(client, folder_), 400, 420, in_client));

    ASSERT_EQ(client.command(std::string("fen ") + kStart), "ok");
    EXPECT_EQ(capture(client)["fingerprint"], text);

    ASSERT_EQ(client.command(std::string("fen ") + kMoved), "ok");
    std::string moved = capture(client)["fingerprint"];
    ASSERT_EQ(moved.size(), kBoardFeatureLength);
    std::vector<int> changed;
    for (int cell = 0; cell < 90; ++cell) {
        std::size_t hash = 2 + (89 - cell) * 16, colours = 1445 + cell * 24;
        if (text.compare(hash, 16, moved, hash, 16) != 0 ||
            text.compare(colours, 24, moved, colours, 24) != 0) {
            changed.push_back(cell);
        }
    }
    EXPECT_EQ(changed, (std::vector<int>{45, 54}));
}

TEST_P(FrameCommands, CellBlocksAreThoseOfTheClientsPicture) {
    FakeClient client({"--size", "400x420", "--board", "30,20,40"});
    ASSERT_TRUE(client.ready());
    Json rect = board_rect(capture(client));
    ASSERT_EQ(call("detect_set_board_rect", {{"hwnd", client.window()}, {"rect", rect}}).json,
              "null");
    std::string fingerprint = capture(client)["fingerprint"];
    Json cells = Json::parse(R"([0, 0, 89, 90, -1, "3", 2.5, 9223372036854775808])");
    Reply reply = call("detect_cell_features",
                       {{"hwnd", client.window()}, {"fingerprint", fingerprint}, {"cells", cells}});
    ASSERT_TRUE(reply.ok) << reply.json;
    auto dump = dumped_picture(client, folder_);
    EXPECT_EQ(Json::parse(reply.json)["features"],
              cell_detail_blocks(dump, 400, 420, {30, 20, 320, 360, 40, 40}, {0, 0, 89, 90, -1}));
    reply = call("detect_cell_features", {{"hwnd", client.window()}, {"fingerprint", fingerprint}});
    EXPECT_EQ(reply.json, R"({"features":"0x"})");
}

TEST_P(FrameCommands, BoardRectanglesAsTheUserSetsThem) {
    FakeClient client({"--size", "200x220"});
    ASSERT_TRUE(client.ready());
    auto hwnd = client.window();
    struct Case {
        Json rect;
        BoardRect stored;
    } cases[] = {
        {{{"width", 80}, {"height", 90}}, {0, 0, 80, 90, 10, 10}},
        {{{"left", 7}, {"top", 9}, {"width", 84}, {"height", 90}}, {7, 9, 84, 90, 11, 10}},
        {{{"width", 80}, {"height", 90}, {"gridWidth", 0}, {"gridHeight", -3}},
         {0, 0, 80, 90, 10, 10}},
        {{{"width", 80}, {"height", 90}, {"gridWidth", 12}}, {0, 0, 80, 90, 12, 10}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call("detect_set_board_rect", {{"hwnd", hwnd}, {"rect", c.rect}}).json, "null");
        EXPECT_EQ(entry(client), (BoardRectEntry{std::nullopt, c.stored, true})) << c.rect;
    }
    for (Json width : {Json("80"), Json(80.5), Json(0)}) {
        Reply reply = call("detect_set_board_rect",
                           {{"hwnd", hwnd}, {"rect", {{"width", width}, {"height", 90}}}});
        EXPECT_EQ(reply.json, "\"棋盘矩形无效\"") << width;
    }
    EXPECT_EQ(call("detect_set_board_rect", {{"hwnd", hwnd}}).json, "\"缺少 rect\"");
    EXPECT_EQ(call("detect_set_board_rect", {{"rect", {{"width", 80}, {"height", 90}}}}).json,
              "\"缺少 hwnd 或 title 参数\"");
    EXPECT_EQ(entry(client)->rect.cellW, 12);  // nothing stored by a refused call

    // Width 3 gives cells of width 0: the plain fingerprint, and no cell details.
    ASSERT_EQ(
        call("detect_set_board_rect", {{"hwnd", hwnd}, {"rect", {{"width", 3}, {"height", 90}}}})
            .json,
        "null");
    EXPECT_EQ(entry(client)->rect.cellW, 0);
    std::string fingerprint = capture(client)["fingerprint"];
    EXPECT_EQ(fingerprint.size(), 18u);
    EXPECT_EQ(call("detect_cell_features", {{"hwnd", hwnd}, {"fingerprint", fingerprint}}).json,
              "\"格细节特征计算失败\"");
    for (Json missing : {Json(nullptr), Json(5)}) {
        EXPECT_EQ(call("detect_cell_features", {{"hwnd", hwnd}, {"fingerprint", missing}}).json,
                  "\"缺少 fingerprint\"");
    }
    EXPECT_EQ(call("detect_cell_features", {{"hwnd", hwnd}}).json, "\"缺少 fingerprint\"");
}

TEST_P(FrameCommands, WaitersTakeTheRecordInArrivalOrder) {
    FakeClient a({"--size", "200x220", "--background", "203040"});
    FakeClient b({"--size", "300x320", "--board", "20,20,30"});
    ASSERT_TRUE(a.ready() && b.ready());
    std::vector<std::string> order;
    std::mutex order_mutex;
    std::vector<std::future<Reply>> replies;
    auto send = [&](std::string name, Json params) {
        auto promise = std::make_shared<std::promise<Reply>>();
        replies.push_back(promise->get_future());
        router_.invoke(name, Json{{"params", params}}, [&, name, promise](Reply r) {
            {
                std::lock_guard lock(order_mutex);
                order.push_back(name);
            }
            promise->set_value(r);
        });
    };
    {
        auto held = state_->detect.lock.lock_blocking();
        ASSERT_TRUE(held);
        send("detect_capture_frame", {{"hwnd", a.window()}});
        send("detect_set_board_rect",
             {{"hwnd", b.window()},
              {"rect", {{"left", 20}, {"top", 20}, {"width", 240}, {"height", 270}}}});
        send("detect_capture_frame", {{"hwnd", b.window()}});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard lock(order_mutex);
        EXPECT_TRUE(order.empty());
    }
    std::vector<Reply> results;
    for (auto& reply : replies) results.push_back(reply.get());
    EXPECT_EQ(order, (std::vector<std::string>{"detect_capture_frame", "detect_set_board_rect",
                                               "detect_capture_frame"}));
    ASSERT_TRUE(results[0].ok && results[2].ok) << results[0].json << results[2].json;
    EXPECT_EQ(Json::parse(results[0].json)["fingerprint"].get<std::string>().size(), 18u);
    EXPECT_EQ(Json::parse(results[2].json)["frameWidth"], cached()->width);
    EXPECT_EQ(Json::parse(results[2].json)["fingerprint"].get<std::string>().size(),
              kBoardFeatureLength);
}

}  // namespace
}  // namespace tv
