#include "app/updates/web_check.h"

#include <gtest/gtest.h>

#include "app/updates/bundle_testing.h"
#include "app/updates/update_testing.h"
#include "app/updates/web_commands.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using testdata::FakeHost;
using testdata::kWebBase;
using testdata::TestResponse;
using testdata::UpdateService;

const std::string kCheckUrl = kWebBase + "/api/web-bundles/latest?platform=deduruv-idozo";
const std::string kZip = kWebBase + "/b.zip";
const Json kNotAvailable = {{"available", false}};

class WebCheck : public ::testing::Test {
  protected:
    WebBundleHost host() {
        WebBundleHost host = fake_.host();
        host.updates = service_.settings();
        return host;
    }
    Result<Json> check_offer(const Json& data) {
        service_.answer_with(TestResponse::json(Json{{"data", data}}.dump()));
        return web_check(host(), kCheckUrl);
    }
    void set_current(std::optional<std::string> version) {
        ASSERT_TRUE(web_state_save(fake_.host().app_data_folder, {"id", version, {}, {}, 0}));
    }

    FakeHost fake_;
    UpdateService service_;
};

TEST(WebBundleUpdateApplicable, RuleMatchAndDifference) {
    struct Case {
        std::string_view current, offered;
        bool applicable;
    } cases[] = {
        {"1.1.0.3", "1.1.0.4", true},  {"1.1.0.3", "1.1.0.2", true},
        {"1.1.0.3", "1.1.0.3", false}, {"1.1.0.0", "1.1.0.0", false},
        {"1.1.0.0", "1.1.0.1", true},  {"1.1.0.3", "1.1.0", false},
        {"1.1.0.3", "1.1.1.0", false}, {"1.1.0.3", "1.1.0.", true},
        {"1.1.0.3", "...", false},     {"1.1.0.3", "1.1.0.3.1", false},
        {"1.1.0.3", "1.1.0.x", false},
    };
    for (auto [current, offered, applicable] : cases) {
        EXPECT_EQ(web_bundle_update_applicable("1.1.0", current, offered), applicable)
            << current << " -> " << offered;
    }
}

TEST_F(WebCheck, OffersAgainstTheCurrentBundle) {
    struct Case {
        std::optional<std::string> current;
        std::string offered;
        bool available;
    } cases[] = {
        {"1.1.0.3", "1.1.0.3", false},    {"1.1.0.3", "1.1.0.2", true},
        {"1.1.0.3", "1.1.0.4", true},     {std::nullopt, "1.1.0.0", false},
        {std::nullopt, "1.1.0.1", true},  {std::nullopt, "1.1.0", false},
        {std::nullopt, "1.2.0.1", false},
    };
    for (const auto& c : cases) {
        set_current(c.current);
        auto result =
            check_offer({{"version", c.offered}, {"downloadUrl", kZip}, {"changelog", "c"}});
        ASSERT_TRUE(result) << result.error().message;
        if (c.available) {
            EXPECT_EQ(*result, (Json{{"available", true},
                                     {"version", c.offered},
                                     {"downloadUrl", kZip},
                                     {"changelog", "c"}}));
        } else {
            EXPECT_EQ(*result, kNotAvailable) << c.offered;
        }
    }
}

TEST_F(WebCheck, ShapesThatOfferNothingAndTheChangelog) {
    EXPECT_EQ(*check_offer({{"version", "1.1.0.1"}, {"downloadUrl", ""}}), kNotAvailable);
    EXPECT_EQ(*check_offer({{"version", "1.1.0.1"}}), kNotAvailable);
    EXPECT_EQ(*check_offer({{"version", 1101}, {"downloadUrl", kZip}}), kNotAvailable);
    EXPECT_EQ((*check_offer({{"version", "1.1.0.1"}, {"downloadUrl", kZip}}))["changelog"], "");
    EXPECT_EQ((*check_offer(
                  {{"version", "1.1.0.1"}, {"downloadUrl", kZip}, {"changelog", 3}}))["changelog"],
              "");
    for (std::string_view body : {"[]", "null", "{}", R"({"data": "x"})"}) {
        service_.answer_with(TestResponse::json(std::string(body)));
        EXPECT_EQ(*web_check(host(), kCheckUrl), kNotAvailable) << body;
    }
    for (int status : {404, 500, 599}) {
        service_.answer_with(TestResponse::json(R"({"data": {}})", status));
        EXPECT_EQ(*web_check(host(), kCheckUrl), kNotAvailable) << status;
    }
}

TEST_F(WebCheck, Failures) {
    service_.answer_with(TestResponse::json("not json"));
    auto bad = web_check(host(), kCheckUrl);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, ErrorKind::Io);
    EXPECT_TRUE(bad.error().message.starts_with("解析前端资源信息失败: ")) << bad.error().message;

    auto refused = web_check(host(), "https://other.tolvane.test/x");
    EXPECT_EQ(refused.error(), AppError::bad_request("不允许的更新地址"));

    WebBundleHost quick = host();
    quick.updates.web_check_timeout = 300ms;
    TestResponse late = TestResponse::json("{}");
    late.delay = 2000ms;
    service_.answer_with(late);
    auto timed_out = web_check(quick, kCheckUrl);
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(timed_out.error().kind, ErrorKind::Io);
    EXPECT_TRUE(timed_out.error().message.starts_with("前端资源检查失败: "))
        << timed_out.error().message;
    EXPECT_EQ(service_.server().requests().size(), 2u);
}

TEST_F(WebCheck, AnsweredThroughTheRouter) {
    service_.answer_with(
        TestResponse::json(R"({"data": {"version": "1.1.0.1", "downloadUrl": "u"}})"));
    auto bundles = std::make_shared<WebBundles>(host());
    Runtime runtime(1, 1);
    Router router(runtime);
    register_web_bundle_commands(router, bundles);
    std::promise<Reply> replied;
    router.invoke("web_check", Json{{"url", kCheckUrl}},
                  [&](Reply reply) { replied.set_value(std::move(reply)); });
    Reply reply = replied.get_future().get();
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json,
              R"({"available":true,"changelog":"","downloadUrl":"u","version":"1.1.0.1"})");
}

}  // namespace
}  // namespace tv
