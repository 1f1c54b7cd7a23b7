#include "app/schemes/scheme_commands.h"

#include <gtest/gtest.h>

#include "app/schemes/scheme_testing.h"
#include "app/shell/app_handle_fake.h"
#include "app/shell/router_testing.h"

namespace tv {
namespace {

class SchemeCommandsTest : public ::testing::Test {
  protected:
    SchemeCommandsTest() : runtime_(2), router_(runtime_) {
        register_scheme_commands(router_, folders_.schemes());
        app_.resources = folders_.resources();
        router_.set_app(&app_);
    }

    Reply call(std::string_view name, Json args = Json::object()) {
        return invoke_and_wait(router_, name, std::move(args));
    }
    Json result(std::string_view name, Json args = Json::object()) {
        return invoke_result(router_, name, std::move(args));
    }

    SchemeFolders folders_;
    Runtime runtime_;
    Router router_;
    FakeAppHandle app_;
};

TEST_F(SchemeCommandsTest, AFreshInstallationListsTheGeneralSchemeAndThePresets) {
    folders_.put_preset("Client.json", scheme_text("Client", R"("sortNum": 1)"));
    Json list = result("scheme_list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], "generic");
    EXPECT_EQ(list[1]["id"], "Client");
    EXPECT_EQ(list[1]["builtin"], true);
    EXPECT_EQ(result("scheme_restore_builtin"), 0);
}

TEST_F(SchemeCommandsTest, SavesRenamesDeletesAndRestores) {
    folders_.put_preset("Client.json", scheme_text("Client"));
    (void)result("scheme_list");
    Json scheme = Json::parse(scheme_text("Mine"));
    Json saved = result("scheme_save", {{"scheme", scheme}});
    EXPECT_EQ(saved["id"], "Mine");
    EXPECT_EQ(saved["builtin"], false);
    // Absent and null mean a new scheme alike.
    EXPECT_EQ(call("scheme_save", {{"scheme", scheme}, {"oldId", nullptr}}).json,
              Json("已有同名方案「Mine」").dump());
    scheme["name"] = "Yours";
    EXPECT_EQ(result("scheme_save", {{"scheme", scheme}, {"oldId", "Mine"}})["id"], "Yours");
    EXPECT_FALSE(folders_.has_scheme_file("Mine"));
    EXPECT_EQ(result("scheme_delete", {{"schemeId", "Yours"}}), true);
    EXPECT_EQ(result("scheme_delete", {{"schemeId", "nothing"}}), true);
    EXPECT_EQ(result("scheme_delete", {{"schemeId", "Client"}}), true);
    EXPECT_EQ(result("scheme_restore_builtin"), 1);
    EXPECT_TRUE(folders_.has_scheme_file("Client"));
}

TEST_F(SchemeCommandsTest, RefusalsReachTheInterfaceAsTheirMessages) {
    const struct {
        const char* command;
        Json args;
        const char* message;
    } cases[] = {
        {"scheme_delete", {{"schemeId", "generic"}}, "通用方案不可删除"},
        {"scheme_delete", {{"schemeId", "a/b"}}, "方案 id 不合法"},
        {"scheme_save", {{"scheme", {1}}}, "不是有效的连线方案文件"},
        {"scheme_save", {{"scheme", nullptr}}, "不是有效的连线方案文件"},
    };
    for (const auto& c : cases) {
        Reply reply = call(c.command, c.args);
        EXPECT_FALSE(reply.ok) << c.command;
        EXPECT_EQ(reply.json, Json(c.message).dump()) << c.command;
    }
    Reply missing = call("scheme_save", Json::object());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.json.find("missing required key scheme"), std::string::npos) << missing.json;
}

TEST_F(SchemeCommandsTest, AResourceFolderTheShellCannotGiveEndsEveryCommand) {
    app_.resource_failure = "no folder";
    for (auto [command, args] : {std::pair<const char*, Json>{"scheme_list", Json::object()},
                                 {"scheme_save", {{"scheme", Json::parse(scheme_text("a"))}}},
                                 {"scheme_delete", {{"schemeId", "a"}}},
                                 {"scheme_restore_builtin", Json::object()}}) {
        Reply reply = call(command, args);
        EXPECT_FALSE(reply.ok) << command;
        EXPECT_EQ(reply.json, Json("获取资源目录失败: no folder").dump()) << command;
    }
    EXPECT_FALSE(std::filesystem::exists(folders_.schemes()));
}

}  // namespace
}  // namespace tv
