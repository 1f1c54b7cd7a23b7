#include "app/config/embedded_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "app/config/embedded_testing.h"

namespace tv {
namespace {

std::string text(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A small table in the layout of the interface build.
class FixtureTable : public ::testing::Test {
  protected:
    void SetUp() override {
        add("/index.html", "<!doctype html><p>page</p>");
        add("/assets/index-C-pDeqFh.js", "export const main = 1;");
        add("/assets/audio/game/move.mp3", std::string("ID3\x04", 4) + "mp3");
        add("/assets/opening/test.db", "");
        add("/docs.html", "<!doctype html><p>docs</p>");
        add("/guide/index.html", "<html><p>guide</p></html>");
        add("/icon.svg", "<?xml version=\"1.0\"?><svg/>");
        add("/data.bin", std::string("\x89PNG\r\n\x1A\n", 8));
        std::sort(table_.begin(), table_.end(),
                  [](const EmbeddedAsset& a, const EmbeddedAsset& b) { return a.key < b.key; });
    }
    void add(std::string key, std::string content) {
        keys_.push_back(std::make_unique<std::string>(std::move(key)));
        streams_.push_back(std::make_unique<std::string>(testdata::brotli_compress(content)));
        table_.push_back({*keys_.back(), *streams_.back()});
    }
    std::string resolved(std::string_view path) {
        auto file = resolve_embedded_path(path, table_);
        return file ? file->key : "nothing";
    }

    std::vector<std::unique_ptr<std::string>> keys_, streams_;
    std::vector<EmbeddedAsset> table_;
};

TEST_F(FixtureTable, FindsExactKeysOnly) {
    EXPECT_EQ(text(*find_embedded_file("/assets/index-C-pDeqFh.js", table_)),
              "export const main = 1;");
    EXPECT_EQ(find_embedded_file("/assets/opening/test.db", table_)->size(), 0u);
    EXPECT_FALSE(find_embedded_file("assets/index-C-pDeqFh.js", table_));
    EXPECT_FALSE(find_embedded_file("/ASSETS/INDEX-C-PDEQFH.JS", table_));
}

TEST_F(FixtureTable, ResolvesRequestPathsWithFallbacks) {
    struct Case {
        std::string_view path, key;
    } cases[] = {
        {"/index.html", "/index.html"},
        {"index.html", "/index.html"},
        {"/index.html/", "/index.html"},
        {"index.html/", "/index.html"},
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/assets/index-C-pDeqFh.js", "/assets/index-C-pDeqFh.js"},
        {"/assets/INDEX-C-PDEQFH.JS", "/index.html"},
        {"/assets/images/game/effect/capture.webp", "/index.html"},
        {"/assets/audio/game/move%2Emp3", "/assets/audio/game/move.mp3"},
        {"/assets\\audio\\game\\move.mp3", "/assets/audio/game/move.mp3"},
        {"/docs", "/docs.html"},
        {"/guide", "/guide/index.html"},
        {"/guide/", "/guide/index.html"},
    };
    for (auto [path, key] : cases) EXPECT_EQ(resolved(path), key) << path;
}

TEST_F(FixtureTable, ContentTypeFromBytesThenName) {
    struct Case {
        std::string_view path, type;
    } cases[] = {
        {"/index.html", "text/html"},
        {"/assets/index-C-pDeqFh.js", "text/javascript"},
        {"/assets/audio/game/move.mp3", "audio/mpeg"},
        {"/assets/opening/test.db", "text/html"},
        {"/icon.svg", "image/svg+xml"},  // the bytes are not looked at for ".svg"
        {"/data.bin", "image/png"},      // the bytes win over the name
    };
    for (auto [path, type] : cases) {
        EXPECT_EQ(resolve_embedded_path(path, table_)->content_type, type) << path;
    }
}

TEST_F(FixtureTable, PercentEscapesAreDecodedOnlyOnRequestPaths) {
    add("/a%2Eb", "literal");
    std::sort(table_.begin(), table_.end(),
              [](const EmbeddedAsset& a, const EmbeddedAsset& b) { return a.key < b.key; });
    EXPECT_EQ(lookup_embedded_path("/a%2Eb", table_)->key, "/a%2Eb");
    EXPECT_EQ(resolve_embedded_path("/a%252Eb", table_)->key, "/a%2Eb");
}

TEST(EmbeddedTable, NothingWithoutAnEntryPage) {
    EXPECT_FALSE(resolve_embedded_path("/index.html", EmbeddedAssetTable{}));
}

TEST(EmbeddedTable, CorruptStreamIsNotAFile) {
    EmbeddedAsset broken[] = {{"/index.html", "not brotli at all"}};
    EXPECT_FALSE(find_embedded_file("/index.html", broken));
}

// The generated table against the manifest the build wrote beside it.
std::map<std::string, std::size_t> read_manifest() {
    std::ifstream in(TV_EMBEDDED_MANIFEST);
    std::map<std::string, std::size_t> sizes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        std::size_t size = 0;
        std::getline(fields, key, '\t');
        fields >> size;
        sizes[key] = size;
    }
    return sizes;
}

TEST(GeneratedTable, EveryEntryDecompressesToItsSize) {
    auto manifest = read_manifest();
    ASSERT_FALSE(manifest.empty());
    auto table = embedded_asset_table();
    ASSERT_EQ(table.size(), manifest.size());
    EXPECT_TRUE(
        std::is_sorted(table.begin(), table.end(), [](auto& a, auto& b) { return a.key < b.key; }));
    std::size_t total = 0;
    for (const EmbeddedAsset& asset : table) {
        SCOPED_TRACE(std::string(asset.key));
        ASSERT_TRUE(manifest.count(std::string(asset.key)));
        auto bytes = find_embedded_file(asset.key);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), manifest[std::string(asset.key)]);
        total += bytes->size();
    }
    EXPECT_GT(total, 0u);
}

TEST(GeneratedTable, EntryPageForEmptyAndRootPaths) {
    auto manifest = read_manifest();
    for (std::string_view path : {"", "/", "index.html", "/index.html", "/index.html/"}) {
        auto file = resolve_embedded_path(path);
        ASSERT_TRUE(file) << path;
        EXPECT_EQ(file->key, "/index.html");
        EXPECT_EQ(file->bytes.size(), manifest["/index.html"]);
        EXPECT_EQ(file->content_type, "text/html");
    }
}

// The scripts name two sprites the bundle lacks; the sample book is an empty file.
TEST(GeneratedTable, SpritesTheBundleLacksGiveThePageAndTheSampleBookIsEmpty) {
    for (std::string_view path : {"/assets/images/game/board/path_eat.webp",
                                  "/assets/images/game/effect/capture_animate.png"}) {
        ASSERT_FALSE(find_embedded_file(path)) << path;
        auto file = resolve_embedded_path(path);
        ASSERT_TRUE(file) << path;
        EXPECT_EQ(file->key, "/index.html") << path;
    }
    auto book = resolve_embedded_path("/assets/opening/test.db");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->key, "/assets/opening/test.db");
    EXPECT_EQ(book->bytes.size(), 0u);
}

}  // namespace
}  // namespace tv
