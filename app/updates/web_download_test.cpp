#include "app/updates/web_download.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>

#include "app/shell/app_handle_fake.h"
#include "app/updates/bundle_format.h"
#include "app/updates/bundle_testing.h"
#include "app/updates/update_testing.h"
#include "app/updates/web_commands.h"
#include "app/updates/web_serve.h"
#include "app/updates/zip_testing.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using testdata::FakeHost;
using testdata::kIdentity;
using testdata::kWebBase;
using testdata::make_zip;
using testdata::read_file;
using testdata::sha256_of;
using testdata::TestRequest;
using testdata::TestResponse;
using testdata::UpdateService;
using testdata::write_file;
using testdata::ZipEntry;
namespace fs = std::filesystem;

const std::string kZipUrl = kWebBase + "/bundles/b.zip";
constexpr std::string_view kPage = "<p>new</p>";

Json manifest_of(std::string_view version) {
    return {{"version", version},
            {"platform", "deduruv-idozo"},
            {"files", {{"index.html", sha256_of(kPage)}}}};
}

// A bundle archive of `version`: its page, its manifest and the extra entries, in that order.
std::string bundle_zip(std::string_view version, std::vector<ZipEntry> extra = {},
                       std::optional<Json> manifest = {}) {
    std::vector<ZipEntry> entries = {
        {"index.html", std::string(kPage)},
        {"web-manifest.json", manifest.value_or(manifest_of(version)).dump()}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return make_zip(entries);
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? read_file(entry.path()) : "<folder>";
    }
    return files;
}

// The fixture keeps "1.1.0.3" current and served, with "1.1.0.2" pending from an earlier
// download, so that every failure can show that nothing of it is lost.
class WebDownload : public ::testing::Test {
  protected:
    void SetUp() override {
        fake_.make_bundle("1.1.0.3", "<p>served</p>");
        ASSERT_TRUE(web_state_save(fake_.host().app_data_folder,
                                   {kIdentity, "1.1.0.3", std::nullopt, "1.1.0.2", 0}));
        served_ = snapshot(fake_.web() / "1.1.0.3");
        state_text_ = read_file(fake_.web() / "web-state.json");
    }

    WebBundleHost host() {
        WebBundleHost host = fake_.host();
        host.updates = service_.settings();
        host.updates.web_download_timeout = timeout_;
        return host;
    }
    void serve(std::string body) { service_.answer_with(TestResponse::json(std::move(body))); }
    Result<void> download(std::string_view version = "1.1.0.4", std::string_view url = kZipUrl) {
        return web_download(host(), url, version);
    }
    fs::path staging(std::string_view version = "1.1.0.4") const {
        return fake_.web() / (".staging-" + std::string(version));
    }

    void expect_nothing_lost() const {
        EXPECT_EQ(snapshot(fake_.web() / "1.1.0.3"), served_);
        EXPECT_EQ(read_file(fake_.web() / "web-state.json"), state_text_);
        EXPECT_FALSE(fs::exists(fake_.web() / "1.1.0.4"));
    }

    FakeHost fake_;
    UpdateService service_;
    std::chrono::milliseconds timeout_ = 10s;
    std::map<std::string, std::string> served_;
    std::string state_text_;
};

TEST_F(WebDownload, RefusedBeforeAnyConnection) {
    struct Case {
        std::string url;
        std::string version;
        std::string message;
    } cases[] = {
        {"https://other.tolvane.test/b.zip", "1.1.0.4", "不允许的更新地址"},
        {"http://web.tolvane.test/b.zip", "1.1.0.4", "不允许的更新地址"},
        {kZipUrl, "1.1.0", "前端包版本号不合法"},
        {kZipUrl, "1.1.0.4.5", "前端包版本号不合法"},
        {kZipUrl, "../1.1.0", "前端包版本号不合法"},
        {kZipUrl, "1.2.0.1", "前端资源包与当前软件不匹配"},
        {kZipUrl, "...", "前端资源包与当前软件不匹配"},
    };
    for (const auto& c : cases) {
        auto result = download(c.version, c.url);
        ASSERT_FALSE(result) << c.url << " " << c.version;
        EXPECT_EQ(result.error(), AppError::bad_request(c.message)) << c.version;
    }
    EXPECT_EQ(service_.server().connections(), 0);
    expect_nothing_lost();
}

TEST_F(WebDownload, TransferFailures) {
    // Short enough for the stalled transfers to fail soon; a body over the limit is refused by
    // its size, however long a loaded machine takes to send it.
    const std::chrono::milliseconds stall_limit = 300ms, size_limit = 30s;
    TestResponse not_found = TestResponse::json("<html>missing</html>", 404);
    TestResponse unknown = TestResponse::json("", 599);
    TestResponse reset = TestResponse::json(bundle_zip("1.1.0.4"));
    reset.reset_after = 100;
    TestResponse stall = TestResponse::json(bundle_zip("1.1.0.4"));
    stall.stall_after = 100;
    TestResponse announced_too_much = TestResponse::json("");
    announced_too_much.content_length = kMaxBundleArchiveBytes + 1;
    announced_too_much.stall_after = 0;  // reading the body would run into the time limit
    TestResponse sent_too_much = TestResponse::json(std::string(kMaxBundleArchiveBytes + 1, 'x'));
    sent_too_much.framing = TestResponse::Framing::Chunked;
    struct Case {
        TestResponse response;
        ErrorKind kind;
        std::string message;  // the whole message, or its prefix when it ends in ": "
        std::chrono::milliseconds timeout;
    } cases[] = {
        {not_found, ErrorKind::Http, "前端资源下载失败: HTTP 404 Not Found", stall_limit},
        {unknown, ErrorKind::Http, "前端资源下载失败: HTTP 599 <unknown status code>", stall_limit},
        {reset, ErrorKind::Io, "前端资源下载失败: ", stall_limit},
        {stall, ErrorKind::Io, "前端资源下载失败: ", stall_limit},
        {announced_too_much, ErrorKind::BadRequest, "前端资源包过大", stall_limit},
        {sent_too_much, ErrorKind::BadRequest, "前端资源包过大", size_limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        service_.answer_with(c.response);
        timeout_ = c.timeout;
        auto result = download();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind);
        if (c.message.ends_with(": ")) {
            EXPECT_TRUE(result.error().message.starts_with(c.message)) << result.error().message;
            EXPECT_GT(result.error().message.size(), c.message.size());
        } else {
            EXPECT_EQ(result.error().message, c.message);
        }
        EXPECT_FALSE(fs::exists(staging()));
        expect_nothing_lost();
    }
}

TEST_F(WebDownload, AnArchiveOfExactlyTheLimitIsTaken) {
    // A stored entry of incompressible bytes sized so that the archive weighs exactly the limit.
    std::string filler(1000, '\0');
    for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>(i * 7919 >> 3);
    std::size_t overhead = bundle_zip("1.1.0.4", {{"filler.bin", filler}}).size() - filler.size();
    filler.resize(kMaxBundleArchiveBytes - overhead);
    std::string archive = bundle_zip("1.1.0.4", {{"filler.bin", filler}});
    ASSERT_EQ(archive.size(), kMaxBundleArchiveBytes);
    for (auto framing : {TestResponse::Framing::Length, TestResponse::Framing::Chunked}) {
        TestResponse response = TestResponse::json(archive);
        response.framing = framing;
        service_.answer_with(response);
        auto result = download();
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(fs::file_size(fake_.web() / "1.1.0.4" / "filler.bin"), filler.size());
    }
}

TEST_F(WebDownload, HostileArchivesLeaveNothingBehind) {
    write_file(fake_.data() / "evil.js", "keep");
    write_file(fake_.web() / "y", "keep");
    std::string big(100, 'b');
    struct Case {
        std::string archive;
        ErrorKind kind;
        std::string message;
    } cases[] = {
        {"not a zip at all", ErrorKind::BadRequest,
         "前端资源包损坏: " + std::string(testdata::zip_code_text(ZIP_ER_NOZIP))},
        {bundle_zip("1.1.0.4", {{"../evil.js", "evil"}}), ErrorKind::BadRequest,
         "前端资源包路径不合法"},
        {bundle_zip("1.1.0.4", {{"a\\b.js", "evil"}}), ErrorKind::BadRequest,
         "前端资源包路径不合法"},
        {bundle_zip("1.1.0.4", {{"C:/x", "evil"}}), ErrorKind::BadRequest, "前端资源包路径不合法"},
        {bundle_zip("1.1.0.4", {{"x/../../y", "evil"}}), ErrorKind::BadRequest,
         "前端资源包路径不合法"},
        {bundle_zip("1.1.0.4", {{"big.bin", big, 125829120 - 100}, {"more.bin", "m"}}),
         ErrorKind::BadRequest, "前端资源包解压后过大"},
        {bundle_zip("1.1.0.4", {{"long.js", "0123456789", 4}}), ErrorKind::BadRequest,
         "前端资源包损坏: " + std::string(testdata::zip_code_text(ZIP_ER_INCONS))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        serve(c.archive);
        auto result = download();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), (AppError{c.kind, c.message}));
        EXPECT_FALSE(fs::exists(staging()));
        EXPECT_EQ(read_file(fake_.data() / "evil.js"), "keep");
        EXPECT_EQ(read_file(fake_.web() / "y"), "keep");
        expect_nothing_lost();
    }
}

TEST_F(WebDownload, EntriesLandInsideAsRegularFiles) {
    serve(bundle_zip("1.1.0.4", {{"/abs/a.js", "absolute"},
                                 {"link.js", "index.html", std::nullopt, true},
                                 {"huge-folder/", "", 0xFFFFFFF0},
                                 {"other-folder/", "", 0xFFFFFFF0}}));
    ASSERT_TRUE(download());
    fs::path folder = fake_.web() / "1.1.0.4";
    EXPECT_EQ(read_file(folder / "abs" / "a.js"), "absolute");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "link.js")));
    EXPECT_EQ(read_file(folder / "link.js"), "index.html");
    EXPECT_FALSE(fs::exists(folder / "huge-folder"));
}

TEST_F(WebDownload, AWriteFailingPartWayIsTheSystemsText) {
    serve(bundle_zip("1.1.0.4", {{"big.bin", std::string(64 * 1024, 'z')}}));
    auto result = testdata::with_file_size_limit(16 * 1024, [&] { return download(); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AppError::io(os_error_text(EFBIG)));
    EXPECT_FALSE(fs::exists(staging()));
    expect_nothing_lost();
}

TEST_F(WebDownload, ManifestFailures) {
    Json no_platform = manifest_of("1.1.0.4");
    no_platform.erase("platform");
    Json other_platform = manifest_of("1.1.0.4");
    other_platform["platform"] = "desktop";
    Json wrong_digest = manifest_of("1.1.0.4");
    wrong_digest["files"]["index.html"] = sha256_of("other");
    Json without_files = manifest_of("1.1.0.4");
    without_files.erase("files");
    struct Case {
        std::string archive;
        std::string message;
        bool staging_kept;
    } cases[] = {
        {make_zip({{"index.html", std::string(kPage)}}), "前端资源包缺少 web-manifest.json", true},
        {make_zip({{"index.html", std::string(kPage)}, {"web-manifest.json", "{\"version\":"}}),
         "web-manifest.json 格式不对", true},
        {make_zip({{"index.html", std::string(kPage)}, {"web-manifest.json", "\xFF"}}),
         "前端资源包缺少 web-manifest.json", true},
        {bundle_zip("1.1.0.4", {}, no_platform), "前端资源包与当前软件不匹配", false},
        {bundle_zip("1.1.0.4", {}, other_platform), "前端资源包与当前软件不匹配", false},
        {bundle_zip("1.1.0.4", {}, manifest_of("1.1.0.5")), "前端资源包与当前软件不匹配", false},
        {bundle_zip("1.1.0.4", {}, Json::array()), "前端资源包与当前软件不匹配", false},
        {bundle_zip("1.1.0.4", {}, wrong_digest), "前端资源包校验失败", false},
        {make_zip({{"index.html/", ""}, {"web-manifest.json", without_files.dump()}}),
         "前端资源包缺少入口页", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        serve(c.archive);
        auto result = download();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), AppError::bad_request(c.message));
        EXPECT_EQ(fs::exists(staging()), c.staging_kept);
        if (c.staging_kept) {
            EXPECT_EQ(read_file(staging() / "index.html"), kPage);
        }
        expect_nothing_lost();
    }
    // The staging folder that the last kept-staging failure left goes with the next download.
    serve(make_zip({{"index.html", std::string(kPage)}, {"stale.js", "s"}}));
    ASSERT_FALSE(download());
    serve(bundle_zip("1.1.0.4"));
    ASSERT_TRUE(download());
    EXPECT_FALSE(fs::exists(staging()));
    EXPECT_FALSE(fs::exists(fake_.web() / "1.1.0.4" / "stale.js"));
}

TEST_F(WebDownload, AFailedReDownloadOfTheServedVersionKeepsItsFolder) {
    for (std::string archive :
         {bundle_zip("1.1.0.3", {}, manifest_of("1.1.0.9")), bundle_zip("1.1.0.3", {{"../x", "x"}}),
          make_zip({{"index.html", "x"}})}) {
        serve(archive);
        ASSERT_FALSE(download("1.1.0.3"));
        expect_nothing_lost();
    }
}

TEST_F(WebDownload, AFailedStateSaveKeepsTheNewFolderAndTheOldState) {
    fs::create_directories(fake_.web() / "web-state.tmp");
    serve(bundle_zip("1.1.0.4"));
    auto result = download();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
    EXPECT_EQ(read_file(fake_.web() / "1.1.0.4" / "index.html"), kPage);
    EXPECT_FALSE(fs::exists(staging()));
    EXPECT_EQ(read_file(fake_.web() / "web-state.json"), state_text_);
}

TEST_F(WebDownload, TwoVersionsThenTheNextStartServesThePendingOne) {
    serve(bundle_zip("1.1.0.4"));
    ASSERT_TRUE(download("1.1.0.4"));
    serve(bundle_zip("1.1.0.5"));
    ASSERT_TRUE(download("1.1.0.5"));
    EXPECT_TRUE(web_bundle_folder_ready(fake_.web() / "1.1.0.4", "1.1.0.4"));
    EXPECT_TRUE(web_bundle_folder_ready(fake_.web() / "1.1.0.5", "1.1.0.5"));
    EXPECT_EQ(web_state_load(fake_.host().app_data_folder),
              (WebState{kIdentity, "1.1.0.3", std::nullopt, "1.1.0.5", 0}));
    EXPECT_EQ(snapshot(fake_.web() / "1.1.0.3"), served_);

    WebBundles bundles(host());
    EXPECT_EQ(select_boot_web_bundle(bundles), "1.1.0.5");
    WebResponse page = web_bundle_serve(bundles, "tvweb://localhost/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(std::string(page.body.begin(), page.body.end()), kPage);
}

TEST_F(WebDownload, ReDownloadingAVersionReplacesItsFolderWhole) {
    serve(bundle_zip("1.1.0.3", {{"extra.js", "e"}}));
    ASSERT_TRUE(download("1.1.0.3"));
    fs::path folder = fake_.web() / "1.1.0.3";
    EXPECT_EQ(read_file(folder / "index.html"), kPage);
    EXPECT_EQ(read_file(folder / "extra.js"), "e");
    EXPECT_EQ(snapshot(fake_.web()).count(".staging-1.1.0.3"), 0u);
}

TEST_F(WebDownload, CallsThroughTheRouterRunOneAtATime) {
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::string archive = bundle_zip("1.1.0.4");
    service_.answer_with([&](const TestRequest&) {
        int now = ++running;
        most = std::max(most.load(), now);
        std::this_thread::sleep_for(100ms);
        --running;
        return TestResponse::json(archive);
    });
    auto bundles = std::make_shared<WebBundles>(host());
    FakeAppHandle app;
    Runtime runtime(1, 4);
    Router router(runtime);
    register_web_bundle_commands(router, bundles);
    router.set_app(&app);
    std::promise<Reply> first, second;
    Json args = {{"url", kZipUrl}, {"version", "1.1.0.4"}};
    router.invoke("web_download", args, [&](Reply reply) { first.set_value(std::move(reply)); });
    router.invoke("web_download", args, [&](Reply reply) { second.set_value(std::move(reply)); });
    for (auto* reply : {&first, &second}) {
        Reply answer = reply->get_future().get();
        EXPECT_TRUE(answer.ok) << answer.json;
        EXPECT_EQ(answer.json, "null");
    }
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(service_.server().requests().size(), 2u);
    EXPECT_FALSE(fs::exists(staging()));
    EXPECT_TRUE(web_bundle_folder_ready(fake_.web() / "1.1.0.4", "1.1.0.4"));
    EXPECT_TRUE(app.events.empty());
}

}  // namespace
}  // namespace tv
