#include "app/engine_host/engine_output.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using Strings = std::vector<std::string>;

Strings split(const std::vector<std::string>& chunks, bool finish = true) {
    Strings lines;
    EngineLineSplitter splitter([&](std::string line) { lines.push_back(std::move(line)); });
    for (const auto& chunk : chunks) splitter.push(chunk);
    if (finish) splitter.finish();
    return lines;
}

TEST(EngineLineSplitter, CutsLinesAsTheRelayMeansThem) {
    struct Case {
        std::vector<std::string> chunks;
        Strings lines;
    };
    const Case cases[] = {
        {{"uciok\n"}, {"uciok"}},
        {{"a\r\nb\n\nc"}, {"a", "b", "", "c"}},
        {{"a\r\r\n"}, {"a\r"}},
        {{"tail\r"}, {"tail\r"}},
        {{"sp", "lit\n", "\n"}, {"split", ""}},
        {{"\xc4\xe3\xba\xc3 gbk\nnext\n"}, {"\uFFFD\uFFFD\uFFFD gbk", "next"}},
        {{"\xe4\xbd", "\xa0\n"}, {"\u4f60"}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.chunks), c.lines);
}

TEST(EngineLineSplitter, ALineOverTheLimitComesInPiecesCutBetweenCharacters) {
    // One byte short of the limit, then a three-byte character across it.
    std::string head(kMaxEngineLine - 1, 'x');
    std::string rest(kMaxEngineLine + 10, 'y');
    Strings lines = split({head, "\u4f60", rest, "\nend\n"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], head);
    EXPECT_EQ(lines[1], "\u4f60" + std::string(kMaxEngineLine - 3, 'y'));
    EXPECT_EQ(lines[2], std::string(13, 'y'));
    EXPECT_EQ(lines[3], "end");
    // Nothing is kept beyond the limit while no line feed comes.
    EXPECT_EQ(split({std::string(3 * kMaxEngineLine, 'z')}, false).size(), 2u);
}

}  // namespace
}  // namespace tv
