#include "app/system/file_paths.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(FileGetFileName, TakesTheLastNameByPosixRules) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/game.pgn", "game.pgn"},
        {"/home/u/books/", "books"},
        {"a/b//", "b"},
        {"a/.", "a"},
        {"./x", "x"},
        {"/", ""},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"/a/..", ""},
        {"a\\b.txt", "a\\b.txt"},
        {".hidden", ".hidden"},
        {"C:", "C:"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(file_get_file_name(path), name) << path;
}

TEST(FileJoinPath, AddsOneSeparatorUnlessTheSecondPathIsAbsolute) {
    struct Case {
        std::string base, relative, joined;
    };
    const Case cases[] = {
        {"/home/u", "game.pgn", "/home/u/game.pgn"},
        {"/home/u/", "game.pgn", "/home/u/game.pgn"},
        {"/home/u", "", "/home/u/"},
        {"", "game.pgn", "game.pgn"},
        {"/home/u", "/etc/x", "/etc/x"},
        {"a", "../b/./c", "a/../b/./c"},
        {"a\\", "b", "a\\/b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file_join_path(c.base, c.relative), c.joined) << c.base << " + " << c.relative;
    }
}

}  // namespace
}  // namespace tv
