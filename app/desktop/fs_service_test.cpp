#include "app/desktop/fs_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/desktop/shell_services.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class FsServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(data_ / "storage" / "notes.txt", "one\r\ntwo\n\xff");
        write_file(data_ / "EBWebView" / "Cookies", "secret");
        write_file(root_ / "outside.txt", "no");
        context_.dirs = {root_ / "config", data_, data_, root_ / "cache", data_ / "logs"};
        context_.resource_dir = root_ / "resources";
        context_.cwd = root_;
    }

    ServiceResult call(std::string_view command, json args) {
        return service().call(command, args);
    }
    FsService& service() {
        if (!service_) service_ = std::make_unique<FsService>(context_);
        return *service_;
    }

    TempFolder folder_;
    fs::path root_ = folder_.path();
    fs::path data_ = root_ / "data";
    PathContext context_;
    std::unique_ptr<FsService> service_;
};

TEST_F(FsServiceTest, ReadsInsideTheScope) {
    auto text = call("read_text_file", {{"path", (data_ / "storage/notes.txt").string()}});
    ASSERT_TRUE(text) << text.error().text();
    EXPECT_EQ(*text, json("one\r\ntwo\n\uFFFD"));
    auto bytes =
        call("read_file", {{"path", "storage/notes.txt"}, {"options", {{"baseDir", "appData"}}}});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 10u);
    EXPECT_EQ(*call("exists", {{"path", (data_ / "storage/none").string()}}), json(false));
    auto listing = call("read_dir", {{"path", (data_ / "storage").string()}});
    ASSERT_TRUE(listing);
    EXPECT_EQ(*listing, json::parse(R"([{"name":"notes.txt","isDirectory":false,"isFile":true,
                                        "isSymlink":false}])"));
}

TEST_F(FsServiceTest, RefusesOutsideTheScopeAndTheWebViewData) {
    for (const fs::path& p : {root_ / "outside.txt", data_ / "EBWebView/Cookies",
                              data_ / "storage/../../outside.txt", fs::path("notes.txt")}) {
        auto result = call("read_text_file", {{"path", p.string()}});
        ASSERT_FALSE(result) << p;
        EXPECT_EQ(result.error().text(), "forbidden path: " + p.string());
    }
    EXPECT_FALSE(call("read_file", {{"path", "x"}, {"options", {{"baseDir", "home"}}}}));
    EXPECT_FALSE(call("read_file", {{"path", "x"}, {"options", {{"baseDir", "nowhere"}}}}));
    EXPECT_FALSE(call("exists", json::object()));
}

TEST_F(FsServiceTest, LinksAreFollowedBeforeTheScopeCheck) {
    fs::create_symlink(root_ / "outside.txt", data_ / "storage/out");
    fs::create_symlink(data_ / "EBWebView", data_ / "storage/web");
    fs::create_symlink(root_, data_ / "storage/up");
    fs::create_symlink(data_ / "storage/notes.txt", data_ / "storage/alias");
    for (const char* name : {"out", "web/Cookies", "up/outside.txt"}) {
        EXPECT_FALSE(call("read_text_file", {{"path", (data_ / "storage" / name).string()}}))
            << name;
    }
    EXPECT_FALSE(call("mkdir", {{"path", (data_ / "storage/up/made").string()}}));
    EXPECT_FALSE(fs::exists(root_ / "made"));
    EXPECT_TRUE(call("read_text_file", {{"path", (data_ / "storage/alias").string()}}));

    // The application's folder may itself be a link.
    fs::create_directory_symlink(data_, root_ / "linked");
    context_.dirs = {root_ / "config", root_ / "linked", root_ / "linked", root_ / "cache",
                     root_ / "linked/logs"};
    service_.reset();
    auto text = call("read_text_file", {{"path", (root_ / "linked/storage/notes.txt").string()}});
    EXPECT_TRUE(text) << text.error().text();
    EXPECT_FALSE(call("read_text_file", {{"path", (root_ / "linked/storage/out").string()}}));
}

TEST_F(FsServiceTest, CreatesFoldersBelowTheDataFolder) {
    ASSERT_TRUE(call("mkdir", {{"path", (data_ / "books").string()}}));
    EXPECT_TRUE(fs::is_directory(data_ / "books"));
    auto again = call("mkdir", {{"path", (data_ / "books").string()}});
    EXPECT_FALSE(again);
    EXPECT_FALSE(call("mkdir", {{"path", (data_ / "a/b").string()}}));
    EXPECT_TRUE(
        call("mkdir", {{"path", (data_ / "a/b").string()}, {"options", {{"recursive", true}}}}));
    EXPECT_FALSE(call("mkdir", {{"path", (root_ / "elsewhere").string()}}));
}

TEST_F(FsServiceTest, ReadsLinesOneCallAtATime) {
    auto rid = call("read_text_file_lines", {{"path", (data_ / "storage/notes.txt").string()}});
    ASSERT_TRUE(rid);
    json next{{"rid", *rid}};
    EXPECT_EQ(*call("read_text_file_lines_next", next), json({{"line", "one"}, {"done", false}}));
    EXPECT_EQ(*call("read_text_file_lines_next", next), json({{"line", "two"}, {"done", false}}));
    EXPECT_EQ(*call("read_text_file_lines_next", next),
              json({{"line", "\uFFFD"}, {"done", false}}));
    EXPECT_EQ(*call("read_text_file_lines_next", next), json({{"line", nullptr}, {"done", true}}));
    EXPECT_FALSE(call("read_text_file_lines_next", next));

    auto other = call("read_text_file_lines", {{"path", (data_ / "storage/notes.txt").string()}});
    ASSERT_TRUE(other);
    EXPECT_TRUE(service().close(other->get<std::uint64_t>()));
    EXPECT_FALSE(service().close(other->get<std::uint64_t>()));
}

TEST(ShellOpen, OpensOnlyWebMailAndPhoneAddresses) {
    struct Case {
        const char* address;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/a", true},
        {"http://x.y", true},
        {"mailto:a@b.c", true},
        {"tel:12345", true},
        {"https://", false},
        {"http://-x", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"tvweb://localhost/", false},
        {"HTTPS://x.y", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_openable_address(c.address), c.openable) << c.address;
}

}  // namespace
}  // namespace tv
