#include "app/system/file_tree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

template <class T>
std::string failure(const Result<T>& result) {
    EXPECT_FALSE(result);
    return result ? "" : result.error().text();
}

void set_mtime(const fs::path& path, time_t seconds, long nanoseconds) {
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class FileTreeTest : public ::testing::Test {
  protected:
    std::string at(const std::string& name) const { return (folder_.path() / name).string(); }
    TempFolder folder_;
};

TEST_F(FileTreeTest, StatsKeepTheirOrderAndTheTimesFraction) {
    write_file(at("three.txt"), "abc");
    set_mtime(at("three.txt"), 1700000000, 500000000);
    fs::create_symlink(at("three.txt"), at("link"));
    fs::create_directory(at("folder"));
    set_mtime(at("folder"), 1700000001, 250000);
    write_file(at("old.txt"), "");
    set_mtime(at("old.txt"), -5, 0);
    write_file(at("engine"), "#!/bin/sh\n");
    fs::permissions(at("engine"), fs::perms::owner_exec, fs::perm_options::add);
    set_mtime(at("engine"), 1700000000, 0);
    fs::create_symlink(at("engine"), at("engine-link"));
    fs::permissions(at("folder"), fs::perms::owner_exec, fs::perm_options::add);
    const std::pair<std::string, std::string> cases[] = {
        {"three.txt",
         R"({"size":3,"mtime":1700000000500.0,"isFile":true,"isDirectory":false,"isExecutable":false})"},
        {"link",
         R"({"size":3,"mtime":1700000000500.0,"isFile":true,"isDirectory":false,"isExecutable":false})"},
        {"folder",
         R"({"size":0,"mtime":1700000001000.25,"isFile":false,"isDirectory":true,"isExecutable":false})"},
        {"old.txt",
         R"({"size":0,"mtime":0.0,"isFile":true,"isDirectory":false,"isExecutable":false})"},
        {"engine",
         R"({"size":10,"mtime":1700000000000.0,"isFile":true,"isDirectory":false,"isExecutable":true})"},
        {"engine-link",
         R"({"size":10,"mtime":1700000000000.0,"isFile":true,"isDirectory":false,"isExecutable":true})"},
    };
    for (const auto& [name, json] : cases) {
        auto stats = file_get_stats(at(name));
        ASSERT_TRUE(stats) << name;
        EXPECT_EQ(*stats, json);
    }
    EXPECT_EQ(failure(file_get_stats(at("missing/x"))), "No such file or directory (os error 2)");
}

TEST_F(FileTreeTest, ListsOneLevelOfNames) {
    fs::create_directory(at("empty"));
    EXPECT_EQ(*file_read_directory(at("empty")), Json::array());
    for (const char* name : {"a.txt", ".hidden", "名字", "sub/inner"}) write_file(at(name), "");
    write_file(at("\xff.bad"), "");
    auto names = file_read_directory(folder_.path().string());
    ASSERT_TRUE(names);
    Strings listed = names->get<Strings>();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Strings{".hidden", "a.txt", "empty", "sub", "名字"}));
    EXPECT_EQ(failure(file_read_directory(at("a.txt"))), "Not a directory (os error 20)");
    EXPECT_EQ(failure(file_read_directory(at("missing"))),
              "No such file or directory (os error 2)");
}

TEST_F(FileTreeTest, ExistsFollowsLinks) {
    write_file(at("file"), "");
    fs::create_symlink(at("gone"), at("dangling"));
    const std::pair<std::string, bool> cases[] = {{at("file"), true},
                                                  {folder_.path().string(), true},
                                                  {at("missing"), false},
                                                  {at("dangling"), false},
                                                  {at("file") + std::string("\0", 1), false}};
    for (const auto& [path, exists] : cases) EXPECT_EQ(file_exists(path), exists) << path;
}

TEST_F(FileTreeTest, CreatesEveryMissingFolder) {
    EXPECT_EQ(*file_create_directory(at("a/b/c")), Json(true));
    EXPECT_TRUE(fs::is_directory(at("a/b/c")));
    EXPECT_EQ(*file_create_directory(at("a/b")), Json(true));
    write_file(at("a/file"), "");
    EXPECT_EQ(failure(file_create_directory(at("a/file"))), "File exists (os error 17)");
    write_file(at("d/file"), "");
    // The folders made before the failing level stay.
    EXPECT_EQ(failure(file_create_directory(at("d/made/../file/x"))), "File exists (os error 17)");
    EXPECT_TRUE(fs::is_directory(at("d/made")));
}

TEST_F(FileTreeTest, DeletesOneFileOrLink) {
    write_file(at("ro.txt"), "");
    ::chmod(at("ro.txt").c_str(), 0444);
    write_file(at("target"), "kept");
    fs::create_symlink(at("target"), at("link"));
    fs::create_directory(at("folder"));
    EXPECT_EQ(*file_delete_file(at("ro.txt")), Json(true));
    EXPECT_EQ(*file_delete_file(at("link")), Json(true));
    EXPECT_FALSE(fs::exists(at("ro.txt")));
    EXPECT_FALSE(fs::is_symlink(at("link")));
    EXPECT_EQ(read_file(at("target")), "kept");
    EXPECT_EQ(failure(file_delete_file(at("ro.txt"))), "No such file or directory (os error 2)");
    EXPECT_EQ(failure(file_delete_file(at("folder"))), "Is a directory (os error 21)");
}

TEST_F(FileTreeTest, DeletesAWholeTreeButNothingALinkPointsTo) {
    write_file(at("outside/kept.txt"), "kept");
    write_file(at("tree/a/ro.txt"), "");
    ::chmod(at("tree/a/ro.txt").c_str(), 0444);
    write_file(at("tree/locked/inner.txt"), "");
    ::chmod(at("tree/locked").c_str(), 0555);
    write_file(at("tree/closed/inner.txt"), "");
    ::chmod(at("tree/closed").c_str(), 0);
    fs::create_directory_symlink(at("outside"), at("tree/a/to-outside"));
    fs::create_symlink(at("outside/kept.txt"), at("tree/file-link"));
    EXPECT_EQ(*file_delete_directory(at("tree")), Json(true));
    EXPECT_FALSE(fs::exists(at("tree")));
    EXPECT_EQ(read_file(at("outside/kept.txt")), "kept");

    fs::create_directory_symlink(at("outside"), at("folder-link"));
    EXPECT_EQ(*file_delete_directory(at("folder-link")), Json(true));
    EXPECT_FALSE(fs::is_symlink(at("folder-link")));
    EXPECT_EQ(read_file(at("outside/kept.txt")), "kept");

    EXPECT_EQ(*file_delete_directory(at("missing")), Json(true));
    EXPECT_EQ(failure(file_delete_directory(at("outside/kept.txt"))),
              "Not a directory (os error 20)");
    EXPECT_EQ(*file_delete_directory(at("outside") + std::string("\0", 1)), Json(true));
    EXPECT_TRUE(fs::exists(at("outside/kept.txt")));
}

TEST_F(FileTreeTest, APathHoldingNulReachesNoFile) {
    std::string nul = folder_.path().string() + std::string("\0", 1);
    const std::string text = "strings passed to WinAPI cannot contain NULs";
    EXPECT_EQ(failure(file_get_stats(nul)), text);
    EXPECT_EQ(failure(file_read_directory(nul)), text);
    EXPECT_EQ(failure(file_create_directory(nul + "x")), text);
    EXPECT_EQ(failure(file_delete_file(nul)), text);
    EXPECT_TRUE(fs::exists(folder_.path()));
}

}  // namespace
}  // namespace tv
