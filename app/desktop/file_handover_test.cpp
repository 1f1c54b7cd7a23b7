#include "app/desktop/file_handover.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(FileHandover, GameRecordExtensions) {
    struct Case {
        const char* text;
        bool record;
    };
    const Case cases[] = {
        {"a.pgn", true},  {"/x/y/Game.PGN", true},
        {"b.pfc", true},  {"c.xqf", true},
        {"d.mxq", true},  {"e.che", true},
        {"f.fen", true},  {"g.cbl", true},
        {"h.cbr", true},  {"i.chn", true},
        {"j.ccm", true},  {".pgn", false},
        {"x.pgn", true},  {"pgn", false},
        {"a.txt", false}, {"a.pgnx", false},
        {"a.pg", false},  {"", false},
        {"a.Xqf", true},  {"tolvane-jieqi://x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_game_record_path(c.text), c.record) << c.text;
}

TEST(FileHandover, KeepsOrderAndLetters) {
    EXPECT_EQ(game_record_paths({"/opt/app", "C.PGN", "notes.txt", "b.xqf"}),
              (std::vector<std::string>{"C.PGN", "b.xqf"}));
    EXPECT_TRUE(game_record_paths({}).empty());
}

TEST(FileHandover, DeepLinkEndingInAnExtensionIsOnlyAnAddress) {
    std::vector<std::string> args{"/opt/app", "tolvane-jieqi://open/game.pgn", "a.pgn"};
    EXPECT_EQ(game_record_paths(args), (std::vector<std::string>{"a.pgn"}));
    EXPECT_EQ(game_record_paths_from(args, "/r"), (std::vector<std::string>{"/r/a.pgn"}));
    EXPECT_EQ(deep_link_urls(args), (std::vector<std::string>{"tolvane-jieqi://open/game.pgn"}));
}

TEST(FileHandover, SecondLaunchPathsAreMadeAbsolute) {
    EXPECT_EQ(
        game_record_paths_from({"/opt/app", "game.pgn", "../up/b.xqf", "/abs/c.fen"},
                               "/home/u/records"),
        (std::vector<std::string>{"/home/u/records/game.pgn", "/home/u/up/b.xqf", "/abs/c.fen"}));
    EXPECT_EQ(game_record_paths_from({"game.pgn"}, ""), (std::vector<std::string>{"game.pgn"}));
}

TEST(FileHandover, DeepLinkAddresses) {
    EXPECT_EQ(deep_link_urls({"/opt/app", "tolvane-jieqi://open?x=1", "TOLVANE-JIEQI:a", "a.pgn",
                              "tolvane-jieqi", "https://x"}),
              (std::vector<std::string>{"tolvane-jieqi://open?x=1", "TOLVANE-JIEQI:a"}));
}

}  // namespace
}  // namespace tv
