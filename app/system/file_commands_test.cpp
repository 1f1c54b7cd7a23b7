#include "app/system/file_commands.h"

#include <mutex>

#include <gtest/gtest.h>

#include "app/shell/router_testing.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

using Strings = std::vector<std::string>;

class FileCommandsTest : public ::testing::Test {
  protected:
    FileCommandsTest() : router_(runtime_) {
        auto record = [this](const char* what) {
            return [this, what](const std::string& path) -> Result<void> {
                std::lock_guard lock(mutex_);
                handed_.push_back(std::string(what) + " " + path);
                if (refuse_) return AppError::io("no application");
                return {};
            };
        };
        register_file_commands(router_, {record("open"), record("show")});
    }
    std::string at(const std::string& name) const { return (folder_.path() / name).string(); }
    Strings handed() {
        std::lock_guard lock(mutex_);
        return handed_;
    }

    TempFolder folder_;
    Runtime runtime_{2};
    Router router_;
    std::mutex mutex_;
    Strings handed_;
    bool refuse_ = false;
};

TEST_F(FileCommandsTest, AnswerThroughTheRouter) {
    invoke_result(router_, "file_write_json_file",
                  {{"path", at("d/x.json")}, {"data", {{"b", 1}}}});
    EXPECT_EQ(invoke_result(router_, "file_read_json_file", {{"path", at("d/x.json")}}),
              Json({{"b", 1}}));
    EXPECT_EQ(invoke_result(router_, "file_write_binary_file",
                            {{"path", at("d/y.bin")}, {"base64Data", "data:;base64,aGk="}}),
              Json(at("d/y.bin")));
    EXPECT_EQ(invoke_result(router_, "file_copy_file", {{"src", at("d/y.bin")}, {"dest", at("z")}}),
              Json(true));
    EXPECT_EQ(invoke_result(router_, "file_read_binary_file", {{"path", at("z")}}), Json("aGk="));
    EXPECT_EQ(invoke_result(router_, "file_exists", {{"path", at("z")}}), Json(true));
    EXPECT_EQ(invoke_result(router_, "file_join_path", {{"base", "/a"}, {"relative", "b"}}),
              Json("/a/b"));
    EXPECT_EQ(invoke_result(router_, "file_get_file_name", {{"path", "/a/b.txt"}}), Json("b.txt"));
    // The facts keep their own member order, which no sorted object could.
    Reply stats = invoke_and_wait(router_, "file_get_stats", {{"path", at("z")}});
    EXPECT_TRUE(stats.ok);
    EXPECT_TRUE(stats.json.starts_with(R"({"size":2,"mtime":)")) << stats.json;
    EXPECT_TRUE(stats.json.ends_with(R"(,"isFile":true,"isDirectory":false,"isExecutable":false})"))
        << stats.json;
    Reply missing = invoke_and_wait(router_, "file_get_stats", {{"path", at("none")}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.json, R"x("No such file or directory (os error 2)")x");
}

TEST_F(FileCommandsTest, TheDesktopGetsExactlyThePath) {
    std::string odd = at("a & b | c < d > e ^ f %PATH% g.txt");
    EXPECT_EQ(invoke_result(router_, "file_open_path", {{"path", odd}}), Json(true));
    EXPECT_EQ(invoke_result(router_, "file_show_item_in_folder", {{"path", "rel name"}}),
              Json(true));
    refuse_ = true;
    Reply refused = invoke_and_wait(router_, "file_open_path", {{"path", "x"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.json, R"("no application")");
    for (const char* name : {"file_open_path", "file_show_item_in_folder"}) {
        Reply nul = invoke_and_wait(router_, name, {{"path", std::string("a\0b", 3)}});
        EXPECT_EQ(nul.json, R"("strings passed to WinAPI cannot contain NULs")") << name;
    }
    EXPECT_EQ(handed(), (Strings{"open " + odd, "show rel name", "open x"}));
}

}  // namespace
}  // namespace tv
