#include "app/automation/template_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/automation/command_desk_testing.h"
#include "app/automation/image_files_testing.h"
#include "app/automation/template_request.h"
#include "app/automation/template_testing.h"
#include "app/capture/capture_chain.h"
#include "app/capture/window_geometry.h"
#include "app/shell/base64.h"
#include "app/shell/temp_folder_testing.h"
#include "app/testing/fake_client.h"

namespace tv {
namespace {

using testdata::FakeClient;
using testdata::ImageFormat;
using testdata::texture;

class TemplateCommands : public CommandDesk {
  protected:
    TemplateCommands() {
        register_template_commands(router_);
        clear_all_template_caches();
    }
    ~TemplateCommands() override { clear_all_template_caches(); }

    std::string file(const char* name, const GreyImage& image, ImageFormat format) const {
        std::string path = (folder_.path() / name).string();
        testdata::write_file(path, testdata::encode_image(image, format));
        return path;
    }
    Json match(Json options) {
        Reply reply = call("automation_match_image", std::move(options));
        EXPECT_TRUE(reply.ok) << reply.json;
        return reply.ok ? Json::parse(reply.json) : Json();
    }
    TempFolder folder_;
};
TV_ON_BOTH_DESKS(TemplateCommands);

// Sprites drawn in the client's area, clear of its board.
std::vector<std::string> client_args(const std::vector<std::string>& sprites) {
    std::vector<std::string> args = {"--title", "模板",    "--size",
                                     "480x360", "--board", "300,250,20"};
    for (const std::string& sprite : sprites) args.insert(args.end(), {"--sprite", sprite});
    return args;
}

void expect_near(const Json& match, int x, int y) {
    EXPECT_LE(std::abs(match["x"].get<int>() - x), 2) << match;
    EXPECT_LE(std::abs(match["y"].get<int>() - y), 2) << match;
}

TEST_P(TemplateCommands, FindsPngJpegAndBmpFilesAtTheirClientCentres) {
    std::string png = file("a.png", texture(64, 48, 1), ImageFormat::Png);
    std::string jpeg = file("b.JPG", texture(30, 24, 6), ImageFormat::Jpeg);
    std::string bmp = file("c.bmp", texture(48, 40, 9), ImageFormat::Bmp);
    FakeClient client(client_args({png + "@20,20", jpeg + "@200,30", bmp + "@40,150,1.2"}));
    ASSERT_TRUE(client.ready());
    Json result = match({{"hwnd", client.window()}, {"templatePaths", {png, jpeg, bmp}}});
    EXPECT_EQ(result["found"], true);
    ASSERT_EQ(result["matches"].size(), 3u) << result;
    const Json& matches = result["matches"];
    for (int i = 0; i < 3; ++i) EXPECT_EQ(matches[i]["matchedIndex"], i);
    EXPECT_EQ(matches[1]["matchedPath"], jpeg);
    expect_near(matches[0], 20 + 32, 20 + 24);
    expect_near(matches[1], 200 + 15, 30 + 12);
    expect_near(matches[2], 40 + 29, 150 + 24);

    // The frame's points less the client area's offset in the frame (the title bar under Openbox).
    auto frame = capture_window_frame(client.window());
    ASSERT_TRUE(frame);
    auto hits = match_templates_parallel(
        *frame, *parse_template_args({{"templatePaths", {png, jpeg, bmp}}}), "frame");
    auto corner = client_offset_in_frame(client.window(), 0, 0);
    ASSERT_TRUE(hits && corner);
    ASSERT_EQ(hits->size(), 3u);
    if (managed()) {
        EXPECT_LT(corner->y, 0);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(matches[i]["x"], (*hits)[i].x + corner->x);
        EXPECT_EQ(matches[i]["y"], (*hits)[i].y + corner->y);
    }
}

TEST_P(TemplateCommands, AnswersARepeatedRequestOnAnUnchangedWindowFromTheCache) {
    GreyImage mark = texture(40, 32, 3);
    std::string sprite = file("mark.png", mark, ImageFormat::Png);
    FakeClient client(client_args({sprite + "@100,60"}));
    ASSERT_TRUE(client.ready());
    Json image = {{"name", "mark"},
                  {"base64", base64_encode(testdata::encode_image(mark, ImageFormat::Png))}};
    Json request = {{"hwnd", client.window()}, {"templateImages", {image}}};
    Reply first = call("automation_match_image", request);
    ASSERT_TRUE(first.ok) << first.json;
    EXPECT_EQ(
        first.json.rfind(
            "{\"found\":true,\"matches\":[{\"matchedIndex\":0,\"matchedPath\":\"mark\",\"x\":", 0),
        0u)
        << first.json;
    expect_near(Json::parse(first.json)["matches"][0], 120, 76);

    std::uint64_t searches = template_searches_started();
    EXPECT_EQ(call("automation_match_image", request).json, first.json);
    Json unnamed_scheme = request;
    unnamed_scheme["schemeId"] = "";
    EXPECT_EQ(call("automation_match_image", unnamed_scheme).json, first.json);
    EXPECT_EQ(template_searches_started(), searches);

    Json scheme = request;
    scheme["schemeId"] = "scheme-a";
    EXPECT_EQ(call("automation_match_image", scheme).json, first.json);
    EXPECT_EQ(template_searches_started(), searches + 1);

    ASSERT_EQ(client.command("fen 4k4/9/9/9/9/9/9/9/9/4K4"), "ok");
    ASSERT_TRUE(testdata::eventually([&] {
        return call("automation_match_image", request).json == first.json &&
               template_searches_started() > searches + 1;
    }));

    searches = template_searches_started();
    EXPECT_EQ(call("automation_clear_template_cache", Json::object()).json, R"({"ok":true})");
    EXPECT_EQ(call("automation_match_image", request).json, first.json);
    EXPECT_EQ(template_searches_started(), searches + 1);
}

TEST_P(TemplateCommands, ReportsRequestsWithoutTemplatesAndClosedWindows) {
    FakeClient client(client_args({}));
    ASSERT_TRUE(client.ready());
    EXPECT_EQ(match({{"hwnd", client.window()}, {"templateImages", Json::array()}}),
              (Json{{"found", false}, {"matches", Json::array()}}));
    struct Case {
        Json options;
        std::string reply;
    };
    std::string missing = (folder_.path() / "gone.png").string();
    for (const Case& c : {
             Case{{{"hwnd", client.window()}}, "\"缺少 templateImages 或 templatePaths 参数\""},
             Case{{{"title", "模板"}, {"templatePaths", {missing}}},
                  "\"读取模板失败: No such file or directory (os error 2)\""},
             Case{{{"hwnd", client.window()}, {"templateImages", {{{"name", "x"}}}}},
                  "\"templateImages[0] 缺少 base64\""},
         }) {
        Reply reply = call("automation_match_image", c.options);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.json, c.reply) << c.options;
    }
    std::int64_t window = client.window();
    client.kill();
    ASSERT_TRUE(testdata::eventually([&] { return !platform::window_exists(window); }));
    for (const Case& c : {
             Case{{{"hwnd", window}, {"templatePaths", Json::array()}},
                  "\"缺少 hwnd 或 title 参数\""},
             Case{{{"title", "模板"}, {"templatePaths", Json::array()}},
                  "\"未找到「模板」窗口，请确认应用已打开\""},
         }) {
        Reply reply = call("automation_match_image", c.options);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.json, c.reply) << c.options;
    }
}

}  // namespace
}  // namespace tv
