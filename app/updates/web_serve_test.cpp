#include "app/updates/web_serve.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/config/embedded_testing.h"
#include "app/updates/bundle_testing.h"

namespace tv {
namespace {

using testdata::FakeHost;
using testdata::write_file;

constexpr std::string_view kHtml = "text/html; charset=utf-8";
constexpr std::string_view kNotFound = "not found";

std::string body(const WebResponse& response) {
    return {response.body.begin(), response.body.end()};
}

struct Expect {
    int status;
    std::string_view content_type;
    std::string_view cache;
    std::string_view body;
};

void expect_response(const WebResponse& response, const Expect& expect, std::string_view request) {
    SCOPED_TRACE(request);
    EXPECT_EQ(response.status, expect.status);
    ASSERT_EQ(response.headers.size(), 2u);
    EXPECT_EQ(response.headers[0].first, "Content-Type");
    EXPECT_EQ(response.headers[0].second, expect.content_type);
    EXPECT_EQ(response.headers[1].first, "Cache-Control");
    EXPECT_EQ(response.headers[1].second, expect.cache);
    EXPECT_EQ(body(response), expect.body);
}

const Expect kMissing{404, "text/plain; charset=utf-8", kCacheNotFound, kNotFound};

TEST(MimeForExtension, Table) {
    struct Case {
        std::string_view path, type;
    } cases[] = {
        {"a.js", "text/javascript; charset=utf-8"},
        {"a.mjs", "text/javascript; charset=utf-8"},
        {"a.css", "text/css; charset=utf-8"},
        {"a.html", kHtml},
        {"page.HTML", kHtml},
        {"a.json", "application/json; charset=utf-8"},
        {"a.md", "text/plain; charset=utf-8"},
        {"a.txt", "text/plain; charset=utf-8"},
        {"a.svg", "image/svg+xml"},
        {"logo.PNG", "image/png"},
        {"a.jpg", "image/jpeg"},
        {"a.jpeg", "image/jpeg"},
        {"a.gif", "image/gif"},
        {"a.webp", "image/webp"},
        {"a.ico", "image/x-icon"},
        {"a.woff", "font/woff"},
        {"a.woff2", "font/woff2"},
        {"a.ttf", "font/ttf"},
        {"a.otf", "font/otf"},
        {"a.mp3", "audio/mpeg"},
        {"a.wav", "audio/wav"},
        {"a.mp4", "video/mp4"},
        {"a.wasm", "application/wasm"},
        {"a.htm", "application/octet-stream"},
        {"archive.tar.gz", "application/octet-stream"},
        {"LICENSE", "application/octet-stream"},
        {"a.", "application/octet-stream"},
        {"js", "text/javascript; charset=utf-8"},  // no '.': the whole path is the key
    };
    for (auto [path, type] : cases) EXPECT_EQ(mime_for_extension(path), type) << path;
}

class BundleMode : public ::testing::Test {
  protected:
    void SetUp() override {
        fake_.make_bundle("1.1.0.4", "<p>entry</p>");
        write_file(fake_.web() / "1.1.0.4/assets/app.js", "app()");
        write_file(fake_.web() / "1.1.0.4/page.HTML", "<p>upper</p>");
        write_file(fake_.web() / "1.1.0.4/%2e%2e/x", "literal");
        write_file(fake_.web() / "web-state.json", "secret");
        std::filesystem::create_directories(fake_.web() / "1.1.0.4/folder.d");
        std::filesystem::create_directories(fake_.web() / "1.1.0.4/routes");
        // Links and a FIFO inside the bundle are never followed or waited on.
        std::filesystem::create_symlink("assets/app.js", fake_.web() / "1.1.0.4/linked.js");
        std::filesystem::create_symlink("../web-state.json", fake_.web() / "1.1.0.4/state.json");
        std::filesystem::create_directory_symlink("assets", fake_.web() / "1.1.0.4/linked.d");
        ::mkfifo((fake_.web() / "1.1.0.4/pipe.js").c_str(), 0600);
        bundles_.set_booted_version("1.1.0.4");
    }
    FakeHost fake_;
    WebBundles bundles_{fake_.host()};
};

TEST_F(BundleMode, Requests) {
    const std::string_view js = "text/javascript; charset=utf-8";
    struct Case {
        std::string_view request;
        Expect expect;
    } cases[] = {
        {"/", {200, kHtml, kCachePage, "<p>entry</p>"}},
        {"", {200, kHtml, kCachePage, "<p>entry</p>"}},
        {"tvweb://localhost/", {200, kHtml, kCachePage, "<p>entry</p>"}},
        {"tvweb://localhost", {200, kHtml, kCachePage, "<p>entry</p>"}},
        {"/index.html", {200, kHtml, kCachePage, "<p>entry</p>"}},
        {"/assets/app.js?v=2", {200, js, kCacheImmutable, "app()"}},
        {"tvweb://localhost/assets/app.js#top", {200, js, kCacheImmutable, "app()"}},
        {"/assets/%61pp.js", {200, js, kCacheImmutable, "app()"}},
        {"/settings", {200, kHtml, kCachePage, "<p>entry</p>"}},
        {"/routes", {200, kHtml, kCachePage, "<p>entry</p>"}},  // a folder without '.'
        {"/missing.js", kMissing},
        {"/folder.d", kMissing},
        {"/page.HTML", {200, kHtml, kCacheImmutable, "<p>upper</p>"}},
        {"/../web-state.json", kMissing},
        {"/%2e%2e/web-state.json", kMissing},
        {"/a\\b.js", kMissing},
        {"/a%5Cb.js", kMissing},
        {"/index.html%00.js", kMissing},
        {"//", kMissing},
        {"/%252e%252e/x", {200, "application/octet-stream", kCacheImmutable, "literal"}},
        {"/linked.js", kMissing},
        {"/state.json", kMissing},
        {"/linked.d/app.js", kMissing},
        {"/pipe.js", kMissing},
    };
    for (const auto& [request, expect] : cases) {
        expect_response(web_bundle_serve(bundles_, request), expect, request);
    }
}

TEST_F(BundleMode, MissingEntryPageForARoute) {
    std::filesystem::remove(fake_.web() / "1.1.0.4/index.html");
    expect_response(web_bundle_serve(bundles_, "/settings"), kMissing, "/settings");
}

TEST(BundleModeInvalid, BootedVersionThatIsNoFolderName) {
    FakeHost fake;
    WebBundles bundles{fake.host()};
    bundles.set_booted_version("..");
    expect_response(web_bundle_serve(bundles, "/"), kMissing, "/");
}

class EmbeddedMode : public ::testing::Test {
  protected:
    const std::string page_ = testdata::brotli_compress("<!doctype html><p>embedded</p>");
    const std::string script_ = testdata::brotli_compress("export default 1;");
    const std::string literal_ = testdata::brotli_compress("literal");
    const EmbeddedAsset table_[3] = {
        {"/a%2Eb.js", literal_}, {"/assets/app.js", script_}, {"/index.html", page_}};
    FakeHost fake_;
    WebBundles bundles_{fake_.host()};
};

TEST_F(EmbeddedMode, Requests) {
    const std::string_view page = "<!doctype html><p>embedded</p>";
    struct Case {
        std::string_view request;
        Expect expect;
    } cases[] = {
        {"/", {200, "text/html", kCachePage, page}},
        {"/index.html", {200, "text/html", kCachePage, page}},
        {"/assets/app.js?v=2", {200, "text/javascript", kCacheImmutable, "export default 1;"}},
        // Routes and misses get the entry page with the Cache-Control chosen from the path.
        {"/settings", {200, "text/html", kCacheImmutable, page}},
        {"/missing.js", {200, "text/html", kCacheImmutable, page}},
        {"/../x.js", kMissing},
        // Decoded once: "%2E" stays in the key the second time round.
        {"/a%252Eb.js", {200, "text/javascript", kCacheImmutable, "literal"}},
        {"/a%2Eb.js", {200, "text/html", kCacheImmutable, page}},
    };
    for (const auto& [request, expect] : cases) {
        expect_response(web_bundle_serve(bundles_, request, table_), expect, request);
    }
}

TEST_F(EmbeddedMode, NoEntryPage) {
    const EmbeddedAsset only_script[] = {{"/assets/app.js", script_}};
    expect_response(web_bundle_serve(bundles_, "/settings", only_script), kMissing, "/settings");
    expect_response(web_bundle_serve(bundles_, "/x.js", only_script), kMissing, "/x.js");
}

TEST_F(EmbeddedMode, GeneratedTableServesItsEntryPage) {
    WebResponse response = web_bundle_serve(bundles_, "tvweb://localhost/");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers[0].second, "text/html");
    EXPECT_NE(body(response).find("<html"), std::string::npos);
}

}  // namespace
}  // namespace tv
