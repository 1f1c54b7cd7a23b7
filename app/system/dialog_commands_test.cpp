#include "app/system/dialog_commands.h"

#include <future>
#include <regex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/shell/app_handle_fake.h"

namespace tv {
namespace {

const FileFilter kAllFiles{"所有文件", {"*"}};

class DialogCommandsTest : public ::testing::Test {
  protected:
    DialogCommandsTest() : runtime_(2), router_(runtime_) {
        register_dialog_commands(router_);
        router_.set_app(&app_);
    }

    Reply call(std::string_view name, Json args = Json::object()) {
        std::promise<Reply> reply;
        router_.invoke(name, std::move(args), [&](Reply r) { reply.set_value(std::move(r)); });
        return reply.get_future().get();
    }

    Runtime runtime_;
    Router router_;
    FakeAppHandle app_;
};

TEST_F(DialogCommandsTest, EachCommandOpensItsDialogAndAnswersThePathsChosen) {
    struct Case {
        const char* command;
        FileDialogRequest request;
        const char* chosen;
        const char* cancelled;
    };
    const Case cases[] = {
        {"effect_select_file",
         {FileDialogKind::OpenFile, {}, {}, {kAllFiles}},
         R"("/a/one.pgn")",
         "null"},
        {"effect_select_files",
         {FileDialogKind::OpenFiles, {}, {}, {kAllFiles}},
         R"(["/a/one.pgn","/a/two.pgn"])",
         "[]"},
        {"effect_select_directory", {FileDialogKind::PickFolder, {}, {}, {}}, R"("/a/one.pgn")",
         "null"},
        {"effect_select_save_file", {FileDialogKind::SaveFile, {}, {}, {}}, R"("/a/one.pgn")",
         "null"},
        {"dialog_show_save_dialog",
         {FileDialogKind::SaveFile, "保存文件", {}, {}},
         R"("/a/one.pgn")",
         "null"},
    };
    for (const Case& c : cases) {
        app_.dialogs.clear();
        app_.dialog_answer = [](const FileDialogRequest& request) {
            if (request.kind == FileDialogKind::OpenFiles) {
                return FileDialogAnswer{"/a/one.pgn", "/a/two.pgn"};
            }
            return FileDialogAnswer{"/a/one.pgn"};
        };
        Reply chosen = call(c.command);
        EXPECT_TRUE(chosen.ok) << c.command;
        EXPECT_EQ(chosen.json, c.chosen) << c.command;
        ASSERT_EQ(app_.dialogs.size(), 1u) << c.command;
        EXPECT_EQ(app_.dialogs[0], c.request) << c.command;

        app_.dialog_answer = nullptr;  // cancelled
        Reply cancelled = call(c.command);
        EXPECT_TRUE(cancelled.ok) << c.command;
        EXPECT_EQ(cancelled.json, c.cancelled) << c.command;
    }
}

TEST_F(DialogCommandsTest, AFailedDialogTaskGivesTheCommandsText) {
    app_.dialog_answer = [](const FileDialogRequest&) -> FileDialogAnswer {
        throw std::runtime_error("dialog died");
    };
    const std::pair<const char*, const char*> cases[] = {
        {"effect_select_file", "选择文件任务失败: "},
        {"effect_select_files", "选择文件任务失败: "},
        {"effect_select_directory", "选择目录任务失败: "},
        {"effect_select_save_file", "保存文件对话框任务失败: "},
        {"dialog_show_save_dialog", "保存文件对话框任务失败: "},
    };
    for (const auto& [command, prefix] : cases) {
        Reply reply = call(command);
        EXPECT_FALSE(reply.ok);
        std::string text = Json::parse(reply.json).get<std::string>();
        EXPECT_TRUE(std::regex_match(
            text, std::regex(std::string(prefix) +
                             R"(task \d+ panicked with message "dialog died")")))
            << text;
    }
}

TEST(SaveDialogRequestTest, OptionsGiveTitleNameAndFilters) {
    struct Case {
        const char* name;
        Json options;
        FileDialogRequest request;
    };
    const FileDialogRequest defaults{FileDialogKind::SaveFile, "保存文件", {}, {}};
    const Case cases[] = {
        {"no options", nullptr, defaults},
        {"not an object", Json::array({1}), defaults},
        {"a title that is a number", {{"title", 5}}, defaults},
        {"an empty title", {{"title", ""}}, {FileDialogKind::SaveFile, "", {}, {}}},
        {"title and name",
         {{"title", "导出"}, {"defaultPath", "棋局.pgn"}},
         {FileDialogKind::SaveFile, "导出", "棋局.pgn", {}}},
        {"a name that is no string", {{"defaultPath", true}}, defaults},
        {"filters",
         {{"filters", Json::array({{{"name", "Records"}, {"extensions", {"pgn", 5, "xqf"}}},
                                   {{"extensions", {"txt"}}},
                                   {{"name", "Pictures"}, {"extensions", "png"}},
                                   "pgn",
                                   {{"name", "Empty"}, {"extensions", {1, 2}}}})}},
         {FileDialogKind::SaveFile,
          "保存文件",
          {},
          {{"Records", {"pgn", "xqf"}}, {"Empty", {}}}}},
        {"filters that are no array", {{"filters", {{"name", "x"}}}}, defaults},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(save_dialog_request(c.options.is_null() ? nullptr : &c.options), c.request)
            << c.name;
    }
}

TEST_F(DialogCommandsTest, TheSaveDialogTakesItsOptions) {
    call("dialog_show_save_dialog",
         {{"options", {{"title", "导出图片"}, {"filters", {{{"name", "PNG"}, {"extensions", {"png"}}}}}}}});
    ASSERT_EQ(app_.dialogs.size(), 1u);
    EXPECT_EQ(app_.dialogs[0],
              (FileDialogRequest{FileDialogKind::SaveFile, "导出图片", {}, {{"PNG", {"png"}}}}));
}

}  // namespace
}  // namespace tv
