#include "app/updates/installer_download.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/shell/app_handle_fake.h"
#include "app/updates/bundle_testing.h"
#include "app/updates/package_handover.h"
#include "app/updates/update_testing.h"
#include "app/updates/updater_commands.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using testdata::FakeHost;
using testdata::kApiBase;
using testdata::read_file;
using testdata::ScratchFolder;
using testdata::TestRequest;
using testdata::TestResponse;
using testdata::UpdateService;
using testdata::write_file;
namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1048576;
const std::string kPackageUrl = kApiBase + "/downloads/tolvane.deb";

// A Debian package's first member followed by filler bytes up to `size`.
std::string package_bytes(std::uint64_t size) {
    std::string bytes = "!<arch>\n";
    bytes += "debian-binary   1700000000  0     0     100644  4         `\n2.0\n";
    for (std::uint64_t i = bytes.size(); i < size; ++i) bytes += static_cast<char>('a' + i % 23);
    return bytes;
}

// The default applications with one package installer, or none.
class FakeApps : public DefaultApps {
  public:
    std::optional<std::string> find(std::string_view mime_type) override {
        types.emplace_back(mime_type);
        if (!installer) return std::nullopt;
        return "installer.desktop";
    }
    Result<void> launch(const std::string& app, const fs::path& file) override {
        launched.emplace_back(app, file);
        bytes_at_launch = read_file(file);
        if (on_launch) on_launch();
        return {};
    }

    bool installer = true;
    std::vector<std::string> types;
    std::vector<std::pair<std::string, fs::path>> launched;
    std::string bytes_at_launch;
    std::function<void()> on_launch;
};

// A service that honours "bytes=N-" with 206 and Content-Range, else sends the whole body.
TestResponse answer_with_ranges(const std::string& body, const TestRequest& request) {
    auto range = request.header("Range");
    if (!range) return TestResponse::json(body);
    std::size_t from = std::stoull(range->substr(6));
    TestResponse partial = TestResponse::json(body.substr(std::min(from, body.size())), 206);
    partial.headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                      std::to_string(body.size() - 1) + "/" +
                                                      std::to_string(body.size()));
    return partial;
}

class InstallerDownload : public ::testing::Test {
  protected:
    WebBundleHost host() {
        WebBundleHost host = fake_.host();
        host.updates = service_.settings();
        host.installer_folder = folder();
        host.default_apps = apps_;
        return host;
    }
    fs::path folder() const { return cache_.path() / "com.tolvane.jieqi.desktop" / "updates"; }
    fs::path partial(std::string_view version = "1.2.0") const {
        return folder() / ("tolvane-chess-update-" + std::string(version) + ".deb.part");
    }
    fs::path installer(std::string_view version = "1.2.0") const {
        return folder() / ("tolvane-chess-update-" + std::string(version) + ".deb");
    }
    Result<Json> download(std::string_view version = "1.2.0", std::string_view url = kPackageUrl) {
        return download_update_installer(host(), app_, url, version);
    }
    void serve_with_ranges(const std::string& body) {
        service_.answer_with(
            [body](const TestRequest& request) { return answer_with_ranges(body, request); });
    }
    std::vector<Json> progress() {
        std::lock_guard lock(app_.mutex);
        std::vector<Json> events;
        for (const auto& [name, payload] : app_.events) {
            EXPECT_EQ(name, "app_updater");
            events.push_back(payload);
        }
        return events;
    }
    std::vector<std::string> ranges_asked() const {
        std::vector<std::string> ranges;
        for (const auto& request : service_.server().requests()) {
            ranges.push_back(request.header("Range").value_or("none"));
        }
        return ranges;
    }
    void expect_installed(const std::string& body) {
        ASSERT_EQ(apps_->launched.size(), 1u);
        EXPECT_EQ(apps_->launched[0].first, "installer.desktop");
        EXPECT_EQ(apps_->launched[0].second, installer());
        EXPECT_EQ(apps_->types, std::vector<std::string>{"application/vnd.debian.binary-package"});
        EXPECT_TRUE(apps_->bytes_at_launch == body);
        EXPECT_EQ(app_.exit_code.load(), 0);
        EXPECT_EQ(progress().back(), (Json{{"status", 4},
                                           {"desc", "下载完成，正在打开安装程序..."},
                                           {"percentNumber", 100}}));
        EXPECT_EQ(fake_.sleeps, std::vector<std::chrono::milliseconds>{30s});
        EXPECT_FALSE(fs::exists(installer()));  // the delayed removal ran at once here
        EXPECT_FALSE(fs::exists(partial()));
    }

    FakeHost fake_;
    ScratchFolder cache_;
    UpdateService service_;
    FakeAppHandle app_;
    std::shared_ptr<FakeApps> apps_ = std::make_shared<FakeApps>();
};

TEST_F(InstallerDownload, RefusedArgumentsTouchNothing) {
    struct Case {
        std::string url;
        std::string version;
        std::string message;
    } cases[] = {
        {"https://other.tolvane.test/a.deb", "1.2.0", "不允许的更新地址"},
        {"http://api.tolvane.test/a.deb", "1.2.0", "不允许的更新地址"},
        {kPackageUrl, "1.2.0/../../x", "更新版本号不合法"},
        {kPackageUrl, "..\\x", "更新版本号不合法"},
        {kPackageUrl, std::string("1.2\0.0", 6), "更新版本号不合法"},
    };
    for (const auto& c : cases) {
        auto result = download(c.version, c.url);
        ASSERT_FALSE(result) << c.version;
        EXPECT_EQ(result.error(), AppError::bad_request(c.message)) << c.version;
    }
    EXPECT_FALSE(fs::exists(cache_.path() / "com.tolvane.jieqi.desktop"));
    EXPECT_EQ(service_.server().connections(), 0);
    EXPECT_TRUE(progress().empty());
}

TEST_F(InstallerDownload, AFreshDownloadReportsEveryPointAndHandsOver) {
    std::string body = package_bytes(10 * kMiB);
    service_.answer_with(TestResponse::json(body));
    apps_->on_launch = [&] {
        EXPECT_EQ(progress().back()["status"], 3);
        EXPECT_EQ(app_.exit_code.load(), -1);
    };
    auto result = download();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(*result, (Json{{"ok", true}, {"path", installer().string()}}));
    EXPECT_EQ(ranges_asked(), std::vector<std::string>{"none"});
    expect_installed(body);

    std::vector<Json> events = progress();
    ASSERT_EQ(events.size(), 103u);  // the first, the first chunk's, 1 to 100, the final one
    EXPECT_EQ(events[0], (Json{{"status", 3},
                               {"desc", "正在下载更新..."},
                               {"percentNumber", 0},
                               {"transferredSize", "0.0 MB"},
                               {"totalSize", "10.0 MB"}}));
    EXPECT_EQ(events[1]["percentNumber"], 0);
    for (int point = 1; point <= 100; ++point) {
        EXPECT_EQ(events[static_cast<std::size_t>(point + 1)]["percentNumber"], point);
    }
    EXPECT_EQ(events[101]["transferredSize"], "10.0 MB");
    struct stat info;
    ASSERT_EQ(::stat(folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(InstallerDownload, ResumesAndReadsTheTotal) {
    std::string body = package_bytes(10 * kMiB);
    TestResponse rest_chunked = TestResponse::json(body.substr(4 * kMiB), 206);
    rest_chunked.framing = TestResponse::Framing::Chunked;
    rest_chunked.headers.emplace_back("Content-Range", "bytes 4194304-10485759/10485760");
    TestResponse whole = TestResponse::json(body);
    struct Case {
        std::string name;
        std::string partial;
        std::optional<TestResponse> answer;  // else a service that honours ranges
        std::vector<std::string> ranges;
        int first_percent;
    } cases[] = {
        {"the rest after 4 MiB", body.substr(0, 4 * kMiB), std::nullopt, {"bytes=4194304-"}, 40},
        {"the Content-Range total without a length",
         body.substr(0, 4 * kMiB),
         rest_chunked,
         {"bytes=4194304-"},
         40},
        {"200 while resuming rewrites", std::string(4 * kMiB, 'x'), whole, {"bytes=4194304-"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(partial(), c.partial);
        if (c.answer) {
            service_.answer_with(*c.answer);
        } else {
            serve_with_ranges(body);
        }
        auto result = download();
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(progress().at(0)["percentNumber"], c.first_percent);
        EXPECT_EQ(progress().at(0)["totalSize"], "10.0 MB");
        EXPECT_TRUE(apps_->bytes_at_launch == body);
        EXPECT_EQ(ranges_asked().back(), c.ranges.back());
        apps_->launched.clear();
        std::lock_guard lock(app_.mutex);
        app_.events.clear();
    }
}

TEST_F(InstallerDownload, AStalePartialIsFetchedAgainInFull) {
    std::string body = package_bytes(kMiB);
    write_file(partial(), body + "tail");
    service_.answer_with([&](const TestRequest& request) {
        if (!request.header("Range")) return TestResponse::json(body);
        TestResponse stale = TestResponse::json("", 206);
        stale.headers.emplace_back("Content-Range", "bytes */" + std::to_string(body.size()));
        return stale;
    });
    auto result = download();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(ranges_asked(), (std::vector<std::string>{"bytes=1048580-", "none"}));
    expect_installed(body);
}

TEST_F(InstallerDownload, A416TakesThePartialAsTheWholeInstaller) {
    std::string body = package_bytes(kMiB);
    write_file(partial(), body);
    service_.answer_with(TestResponse::json("", 416));
    auto result = download();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(ranges_asked(), std::vector<std::string>{"bytes=1048576-"});
    expect_installed(body);
    EXPECT_EQ(progress().front()["percentNumber"], 100);
}

TEST_F(InstallerDownload, FailuresKeepWhatArrived) {
    std::string body = package_bytes(kMiB);
    TestResponse no_size = TestResponse::json(body);
    no_size.framing = TestResponse::Framing::Chunked;
    TestResponse reset = TestResponse::json(body);
    reset.reset_after = 300000;
    TestResponse early_end = TestResponse::json(body.substr(0, 1000));
    early_end.framing = TestResponse::Framing::Close;
    early_end.headers.emplace_back("Content-Range", "bytes 0-1999/2000");
    TestResponse longer = TestResponse::json(body);
    longer.headers.emplace_back("Content-Range", "bytes 0-999/1000");
    TestResponse hang_up;
    hang_up.hang_up = true;
    struct Case {
        TestResponse answer;
        std::string message;  // the whole message, or its prefix when it ends in ": "
        std::optional<std::size_t> partial_kept;
    } cases[] = {
        {TestResponse::json("", 404), "下载安装包失败: HTTP 404 Not Found", std::nullopt},
        {TestResponse::json("", 599), "下载安装包失败: HTTP 599 <unknown status code>",
         std::nullopt},
        {hang_up, "下载安装包失败: ", std::nullopt},
        {no_size, "下载失败: 无法获取文件大小", std::nullopt},
        {reset, "下载中断: ", 300000},
        {early_end, "下载中断，已保留进度，下次自动续传", 1000},
        {longer, "下载中断: ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fs::remove(partial());
        service_.answer_with(c.answer);
        auto result = download();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, ErrorKind::Io);
        if (c.message.ends_with(": ")) {
            EXPECT_TRUE(result.error().message.starts_with(c.message)) << result.error().message;
            EXPECT_GT(result.error().message.size(), c.message.size());
        } else {
            EXPECT_EQ(result.error().message, c.message);
        }
        if (c.partial_kept) {
            EXPECT_EQ(read_file(partial()), body.substr(0, *c.partial_kept));
        } else {
            EXPECT_FALSE(fs::exists(partial()));
        }
        EXPECT_TRUE(apps_->launched.empty());
        EXPECT_EQ(app_.exit_code.load(), -1);
    }
}

TEST_F(InstallerDownload, TheNextCallAsksForTheRestOfABrokenDownload) {
    std::string body = package_bytes(kMiB);
    TestResponse reset = TestResponse::json(body);
    reset.reset_after = 300000;
    service_.answer_with(reset);
    ASSERT_FALSE(download());
    serve_with_ranges(body);
    auto result = download();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(ranges_asked(), (std::vector<std::string>{"none", "bytes=300000-"}));
    expect_installed(body);
}

TEST_F(InstallerDownload, StaleFilesOfOtherVersionsGo) {
    std::string body = package_bytes(kMiB);
    for (std::string name :
         {"tolvane-chess-update-1.1.5.deb", "tolvane-chess-update-1.1.9.deb.part",
          "tolvane-chess-update-1.1.9.txt", "notes.deb"}) {
        write_file(folder() / name, "old");
    }
    write_file(partial(), body.substr(0, 1000));
    serve_with_ranges(body);
    ASSERT_TRUE(download());
    EXPECT_FALSE(fs::exists(folder() / "tolvane-chess-update-1.1.5.deb"));
    EXPECT_FALSE(fs::exists(folder() / "tolvane-chess-update-1.1.9.deb.part"));
    EXPECT_TRUE(fs::exists(folder() / "tolvane-chess-update-1.1.9.txt"));
    EXPECT_TRUE(fs::exists(folder() / "notes.deb"));
    EXPECT_EQ(ranges_asked(), std::vector<std::string>{"bytes=1000-"});
    expect_installed(body);
}

TEST_F(InstallerDownload, AWriteFailingPartWayKeepsTheBytesWritten) {
    std::string body = package_bytes(kMiB);
    service_.answer_with(TestResponse::json(body));
    auto result = testdata::with_file_size_limit(100000, [&] { return download(); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AppError::io(os_error_text(EFBIG)));
    EXPECT_EQ(read_file(partial()), body.substr(0, 100000));
}

TEST_F(InstallerDownload, AHandOverThatCannotHappenDoesNotExit) {
    struct Case {
        std::string body;
        bool installer;
        std::string message;
    } cases[] = {
        {std::string(5000, 'x'), true, "启动安装程序失败: not a Debian package"},
        {package_bytes(5000), false, "启动安装程序失败: no application for Debian packages"},
        {"", true, "下载失败: 无法获取文件大小"},
    };
    for (const auto& c : cases) {
        apps_->installer = c.installer;
        service_.answer_with(TestResponse::json(c.body));
        auto result = download();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), AppError::io(c.message));
        EXPECT_TRUE(apps_->launched.empty());
        EXPECT_EQ(app_.exit_code.load(), -1);
    }
}

TEST_F(InstallerDownload, ASecondCallWhileOneRunsIsRefused) {
    std::string body = package_bytes(kMiB);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    service_.answer_with([&, released](const TestRequest&) {
        released.wait();
        return TestResponse::json(body);
    });
    auto bundles = std::make_shared<WebBundles>(host());
    Runtime runtime(2, 4);
    Router router(runtime);
    register_updater_commands(router, bundles);
    router.set_app(&app_);
    Json args = {{"url", kPackageUrl}, {"version", "1.2.0"}};
    std::promise<Reply> first, second;
    router.invoke("updater_download", args,
                  [&](Reply reply) { first.set_value(std::move(reply)); });
    while (service_.server().requests().empty()) std::this_thread::sleep_for(5ms);
    router.invoke("updater_download", args,
                  [&](Reply reply) { second.set_value(std::move(reply)); });
    Reply refused = second.get_future().get();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.json, "\"更新安装包正在下载中\"");
    release.set_value();
    Reply done = first.get_future().get();
    EXPECT_TRUE(done.ok) << done.json;
    EXPECT_EQ(Json::parse(done.json)["ok"], true);
    expect_installed(body);
}

}  // namespace
}  // namespace tv
