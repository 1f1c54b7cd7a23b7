#include "app/system/file_content.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

Strings names_in(const fs::path& folder) {
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string failure(const Result<Json>& result) {
    EXPECT_FALSE(result) << (result ? result->dump() : "");
    return result ? "" : result.error().text();
}

mode_t mode_of(const fs::path& path) {
    struct stat info;
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class FileContentTest : public ::testing::Test {
  protected:
    std::string at(const std::string& name) const { return (folder_.path() / name).string(); }
    TempFolder folder_;
};

TEST_F(FileContentTest, WritesTheBase64AfterTheLastComma) {
    struct Case {
        std::string data;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"aGk=", "hi"},
        {"data:image/png;base64,iVBORw==", "\x89PNG"},
        {"a,b,c,aGk=", "hi"},
        {"", ""},
        {"data:text/plain;base64,", ""},
        {"AAEC/w==", std::string("\x00\x01\x02\xff", 4)},
    };
    for (const Case& c : cases) {
        std::string path = at("deep/er/out.bin");
        auto written = file_write_binary_file(path, c.data);
        ASSERT_TRUE(written) << c.data << ": " << written.error().text();
        EXPECT_EQ(*written, Json(path));
        EXPECT_EQ(read_file(path), c.bytes) << c.data;
        EXPECT_EQ(*file_read_binary_file(path), Json(c.data.substr(c.data.rfind(',') + 1)));
    }
}

TEST_F(FileContentTest, ABase64FaultWritesNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {"aGk", "Base64解码失败: Invalid padding"},
        {"aG k=", "Base64解码失败: Invalid symbol 32, offset 2."},
        {"data:,aGk=\n", "Base64解码失败: Invalid symbol 10, offset 4."},
        {"aGl=", "Base64解码失败: Invalid last symbol 108, offset 2."},
        {"a", "Base64解码失败: Invalid input length: 1"},
    };
    for (const auto& [data, reason] : cases) {
        EXPECT_EQ(failure(file_write_binary_file(at("new/out.bin"), data)), reason) << data;
    }
    EXPECT_FALSE(fs::exists(at("new")));
}

TEST_F(FileContentTest, ReadsBytesAsPaddedBase64) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}};
    for (const auto& [bytes, text] : cases) {
        write_file(at("in.bin"), bytes);
        EXPECT_EQ(*file_read_binary_file(at("in.bin")), Json(text));
    }
    EXPECT_EQ(failure(file_read_binary_file(at("missing"))),
              "No such file or directory (os error 2)");
}

TEST_F(FileContentTest, WritesJsonPrettyWithKeysAscending) {
    Json data = Json::parse(R"({"z": {"b": [], "a": {}}, "é": "棋", "a": [1, 2.5, null]})");
    ASSERT_TRUE(file_write_json_file(at("a/b/doc.json"), data));
    EXPECT_EQ(read_file(at("a/b/doc.json")),
              "{\n  \"a\": [\n    1,\n    2.5,\n    null\n  ],\n  \"z\": {\n    \"a\": {},\n"
              "    \"b\": []\n  },\n  \"é\": \"棋\"\n}");
    EXPECT_EQ(*file_read_json_file(at("a/b/doc.json")), data);

    const std::pair<Json, std::string> small[] = {
        {Json::object(), "{}"}, {Json(nullptr), "null"}, {Json(5), "5"}, {Json("x"), "\"x\""}};
    for (const auto& [value, text] : small) {
        ASSERT_TRUE(file_write_json_file(at("small.json"), value));
        EXPECT_EQ(read_file(at("small.json")), text);
        EXPECT_EQ(*file_read_json_file(at("small.json")), value);
    }
}

TEST_F(FileContentTest, ReadsJsonStrictlyWithTheReasonsPlace) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"[1,\n2,]", "trailing comma at line 2 column 3"},
        {"\"\xff\"", "stream did not contain valid UTF-8"},
        {std::string(128, '[') + std::string(128, ']'),
         "recursion limit exceeded at line 1 column 128"},
    };
    for (const auto& [text, reason] : cases) {
        write_file(at("in.json"), text);
        EXPECT_EQ(failure(file_read_json_file(at("in.json"))), reason) << text;
    }
    write_file(at("in.json"), std::string(127, '[') + std::string(127, ']'));
    EXPECT_TRUE(file_read_json_file(at("in.json")));
    write_file(at("in.json"), " \t\r\n-1.5e3 ");
    EXPECT_EQ(*file_read_json_file(at("in.json")), Json(-1500.0));
}

TEST_F(FileContentTest, WritesTextAsItComes) {
    std::string content = "第一行\r\nsecond\n\n";
    ASSERT_EQ(*file_write_text_file(at("t/notes.txt"), content), Json(at("t/notes.txt")));
    EXPECT_EQ(read_file(at("t/notes.txt")), content);
}

TEST_F(FileContentTest, ACopyReplacesTheDestinationAndKeepsItsMode) {
    write_file(at("src.txt"), "new");
    write_file(at("dest.txt"), "old content");
    ::chmod(at("dest.txt").c_str(), 0640);
    EXPECT_EQ(*file_copy_file(at("src.txt"), at("dest.txt")), Json(true));
    EXPECT_EQ(read_file(at("dest.txt")), "new");
    EXPECT_EQ(mode_of(at("dest.txt")), 0640u);
    EXPECT_EQ(*file_copy_file(at("src.txt"), at("x/y/copy.txt")), Json(true));
    EXPECT_EQ(read_file(at("x/y/copy.txt")), "new");

    fs::create_directory(at("folder"));
    EXPECT_EQ(failure(file_copy_file(at("folder"), at("dest.txt"))),
              "Is a directory (os error 21)");
    EXPECT_EQ(failure(file_copy_file(at("missing"), at("dest.txt"))),
              "No such file or directory (os error 2)");
    EXPECT_EQ(read_file(at("dest.txt")), "new");
    EXPECT_EQ(names_in(folder_.path()), (Strings{"dest.txt", "folder", "src.txt", "x"}));
}

TEST_F(FileContentTest, AWriteThroughALinkReplacesItsTarget) {
    fs::create_directory(at("real"));
    write_file(at("real/file.txt"), "old");
    ::chmod(at("real/file.txt").c_str(), 0604);
    fs::create_symlink(at("real/file.txt"), at("link.txt"));
    ASSERT_TRUE(file_write_text_file(at("link.txt"), "new"));
    EXPECT_TRUE(fs::is_symlink(at("link.txt")));
    EXPECT_EQ(read_file(at("real/file.txt")), "new");
    EXPECT_EQ(mode_of(at("real/file.txt")), 0604u);
    EXPECT_EQ(names_in(at("real")), Strings{"file.txt"});
    EXPECT_EQ(names_in(folder_.path()), (Strings{"link.txt", "real"}));
}

TEST_F(FileContentTest, AFullDiskKeepsTheOldFileWhole) {
    std::string old(100, 'o');
    write_file(at("kept.txt"), old);
    write_file(at("kept.txt.tmp"), "the user's own file");
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 10;
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto text = file_write_text_file(at("kept.txt"), std::string(50, 'n'));
    auto binary = file_write_binary_file(at("kept.txt"), std::string(40, 'A'));
    auto copy = file_copy_file(at("kept.txt"), at("kept.txt"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(failure(text), "File too large (os error 27)");
    EXPECT_EQ(failure(binary), "File too large (os error 27)");
    EXPECT_EQ(failure(copy), "File too large (os error 27)");
    EXPECT_EQ(read_file(at("kept.txt")), old);
    EXPECT_EQ(read_file(at("kept.txt.tmp")), "the user's own file");
    EXPECT_EQ(names_in(folder_.path()), (Strings{"kept.txt", "kept.txt.tmp"}));
}

TEST_F(FileContentTest, RelativePathsStartAtTheWorkingFolder) {
    fs::path before = fs::current_path();
    fs::current_path(folder_.path());
    auto written = file_write_text_file("rel/a.txt", "here");
    auto read = file_read_binary_file("rel/a.txt");
    auto copied = file_copy_file("rel/a.txt", "b.txt");
    fs::current_path(before);
    EXPECT_EQ(*written, Json("rel/a.txt"));
    EXPECT_EQ(*read, Json("aGVyZQ=="));
    EXPECT_TRUE(copied);
    EXPECT_EQ(read_file(at("b.txt")), "here");
}

TEST_F(FileContentTest, APathHoldingNulReachesNoFile) {
    write_file(at("a"), "x");
    std::string nul = at("a") + std::string("\0b", 2);
    const std::string text = "strings passed to WinAPI cannot contain NULs";
    EXPECT_EQ(failure(file_read_binary_file(nul)), text);
    EXPECT_EQ(failure(file_write_binary_file(nul, "")), text);
    EXPECT_EQ(failure(file_read_json_file(nul)), text);
    EXPECT_EQ(failure(file_write_json_file(nul, nullptr)), text);
    EXPECT_EQ(failure(file_write_text_file(nul, "")), text);
    EXPECT_EQ(failure(file_copy_file(nul, at("c"))), text);
    EXPECT_EQ(failure(file_copy_file(at("a"), nul)), text);
    EXPECT_EQ(read_file(at("a")), "x");
    EXPECT_EQ(names_in(folder_.path()), Strings{"a"});
}

}  // namespace
}  // namespace tv
