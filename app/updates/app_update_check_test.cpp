#include "app/updates/app_update_check.h"

#include <gtest/gtest.h>

#include <future>

#include "app/updates/bundle_testing.h"
#include "app/updates/update_testing.h"
#include "app/updates/updater_commands.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using testdata::kApiBase;
using testdata::TestRequest;
using testdata::TestResponse;
using testdata::TestServer;
using testdata::UpdateService;
using Json = nlohmann::json;

const std::string kCheckUrl = kApiBase + "/api/app-versions/latest/deduruv-idozo";
const Json kNotAvailable = {{"available", false}};

std::strong_ordering order(int sign) {
    return sign < 0   ? std::strong_ordering::less
           : sign > 0 ? std::strong_ordering::greater
                      : std::strong_ordering::equal;
}

TEST(CompareVersions, PieceByPiece) {
    struct Case {
        std::string_view a, b;
        int sign;
    } cases[] = {
        {"1.1.0", "1.1.0", 0},
        {"1.1.0", "1.0.9", 1},
        {"1.1.0", "1.1.1", -1},
        {"1.1.0", "1.1.0.1", -1},
        {"1.1.0", "1.10.0", -1},
        {"1.1.0", "1.1.1-beta", 0},
        {"1.1.0", "2.0.0-rc1", -1},
        {"1.1.0", "v2.0.0", 1},
        {"1.1", "1.1.0.0", 0},
        {"1.1.10", "1.1.9", 1},
        {"1.2.0-beta", "1.2", 0},
        {" 1 .\t2", "1.2", 0},
        {"+1.+2", "1.2", 0},
        {"++1", "0", 0},
        {"-1", "0", 0},
        {"4294967295", "1", 1},
        {"4294967296", "0", 0},
        {"1.\xE3\x80\x80"
         "2",
         "1.2", 0},
        {"1.\xC2\xA0"
         "2\xC2\xA0",
         "1.2", 0},
        {"", "0", 0},
        {"..", "0.0.0", 0},
        {"1.1.0", "12", -1},
    };
    for (auto [a, b, sign] : cases) {
        EXPECT_EQ(compare_versions(a, b), order(sign)) << a << " vs " << b;
        EXPECT_EQ(compare_versions(b, a), order(-sign)) << b << " vs " << a;
    }
}

class UpdaterCheck : public ::testing::Test {
  protected:
    Result<Json> check(std::string_view url = kCheckUrl) {
        return updater_check(url, "1.1.0", settings_);
    }
    Result<Json> check_answer(const Json& data) {
        service_.answer_with(TestResponse::json(Json{{"data", data}}.dump()));
        return check();
    }
    static Json offer(std::string_view version) {
        return {{"version", version}, {"downloadUrl", kApiBase + "/app.deb"}};
    }

    UpdateService service_;
    UpdateSettings settings_ = service_.settings();
};

TEST_F(UpdaterCheck, NewerOfferInFull) {
    Json data = offer("1.2.0");
    data["publishedAt"] = "2026-12-01";
    data["changelog"] = "notes";
    data["forceUpdate"] = true;
    data["packageFile"] = {{"size", 1536}, {"name", "x"}};
    data["other"] = 1;
    auto result = check_answer(data);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(*result, (Json{{"available", true},
                             {"version", "1.2.0"},
                             {"downloadUrl", kApiBase + "/app.deb"},
                             {"date", "2026-12-01"},
                             {"body", "notes"},
                             {"forceUpdate", true},
                             {"files", Json::array({{{"size", 1536000}}})}}));
    EXPECT_EQ(result->dump(),
              R"({"available":true,"body":"notes","date":"2026-12-01","downloadUrl":")" + kApiBase +
                  R"(/app.deb","files":[{"size":1536000}],"forceUpdate":true,)"
                  R"("version":"1.2.0"})");
}

TEST_F(UpdaterCheck, OfferedVersions) {
    struct Case {
        Json version;
        bool available;
    } cases[] = {
        {"1.1.0", false}, {"1.0.9", false},      {"1.1.1", true},     {"1.1.0.1", true},
        {"1.10.0", true}, {"1.1.1-beta", false}, {"2.0.0-rc1", true}, {"v2.0.0", false},
        {110, false},     {"", false},           {nullptr, false},
    };
    for (const auto& c : cases) {
        Json data = {{"version", c.version}, {"downloadUrl", kApiBase + "/app.deb"}};
        auto result = check_answer(data);
        ASSERT_TRUE(result) << c.version;
        EXPECT_EQ((*result)["available"], c.available) << c.version;
        if (!c.available) {
            EXPECT_EQ(*result, kNotAvailable) << c.version;
        }
    }
    for (Json url : {Json(), Json(""), Json(5)}) {
        Json data = {{"version", "1.2.0"}};
        if (!url.is_null()) data["downloadUrl"] = url;
        EXPECT_EQ(*check_answer(data), kNotAvailable) << url;
    }
}

TEST_F(UpdaterCheck, SizesAndFlags) {
    struct Case {
        Json package;
        Json files;
    } cases[] = {
        {{{"size", 1536}}, Json::array({{{"size", 1536000}}})},
        {{{"size", 2.5}}, Json::array({{{"size", 2500}}})},
        {{{"size", 0.0009}}, Json::array({{{"size", 0}}})},
        {{{"size", -3}}, Json::array({{{"size", 0}}})},
        {{{"size", 1e300}}, Json::array({{{"size", UINT64_MAX}}})},
        {{{"size", 18446744073709551615u}}, Json::array({{{"size", UINT64_MAX}}})},
        {{{"size", "1536"}}, nullptr},
        {Json::object(), nullptr},
        {"big", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Json data = offer("1.2.0");
        if (!c.package.is_null()) data["packageFile"] = c.package;
        auto result = check_answer(data);
        ASSERT_TRUE(result);
        EXPECT_EQ((*result)["files"], c.files) << c.package;
    }
    for (Json force : {Json("true"), Json(1), Json(false), Json()}) {
        Json data = offer("1.2.0");
        if (!force.is_null()) data["forceUpdate"] = force;
        EXPECT_EQ((*check_answer(data))["forceUpdate"], false) << force;
    }
    Json data = offer("1.2.0");
    data["publishedAt"] = 20261201;
    auto result = check_answer(data);
    EXPECT_EQ((*result)["date"], "");
    EXPECT_EQ((*result)["body"], "");
}

TEST_F(UpdaterCheck, StatusesAndShapesThatOfferNothing) {
    for (int status : {404, 500, 599, 302}) {
        service_.answer_with(TestResponse::json(Json{{"data", offer("1.2.0")}}.dump(), status));
        auto result = check();
        ASSERT_TRUE(result) << status;
        EXPECT_EQ(*result, kNotAvailable) << status;
    }
    for (std::string_view body : {"null", "[]", "{}", R"({"data": 1})", R"({"data": null})",
                                  R"({"data": []})", R"({"data": {}})", "\"text\"", "7"}) {
        service_.answer_with(TestResponse::json(std::string(body)));
        auto result = check();
        ASSERT_TRUE(result) << body;
        EXPECT_EQ(*result, kNotAvailable) << body;
    }
}

TEST_F(UpdaterCheck, BodiesThatAreNotJson) {
    for (std::string_view body : {"<html>oops</html>", "", "{\"data\": ", "{} x", "\"\xFF\""}) {
        service_.answer_with(TestResponse::json(std::string(body)));
        auto result = check();
        ASSERT_FALSE(result) << body;
        EXPECT_EQ(result.error().kind, ErrorKind::Io);
        EXPECT_TRUE(result.error().message.starts_with("解析更新信息失败: "))
            << result.error().message;
        EXPECT_GT(result.error().message.size(), std::string_view("解析更新信息失败: ").size());
    }
    service_.answer_with(TestResponse::json("<html>"));
    EXPECT_EQ(check().error(), AppError::io("解析更新信息失败: expected value at line 1 column 1"));
}

TEST_F(UpdaterCheck, CurrentVersionJoinsTheQuery) {
    struct Case {
        std::string url;
        std::string target;
    } cases[] = {
        {kCheckUrl, "/api/app-versions/latest/deduruv-idozo?currentVersion=1.1.0"},
        {kApiBase + "/v?channel=beta", "/v?channel=beta&currentVersion=1.1.0"},
        {kApiBase + "/v?channel=beta#part", "/v?channel=beta&currentVersion=1.1.0"},
        {kApiBase + "/v#part", "/v?currentVersion=1.1.0"},
    };
    for (const auto& c : cases) ASSERT_TRUE(check(c.url));
    auto requests = service_.server().requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(requests[i].target, cases[i].target);
        EXPECT_EQ(requests[i].header("Range"), std::nullopt);
    }
}

TEST_F(UpdaterCheck, TransportFailures) {
    settings_.check_timeout = 300ms;
    TestResponse stall = TestResponse::json(R"({"data": {}})");
    stall.stall_after = 3;
    service_.answer_with(stall);
    auto stalled = check();
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error().kind, ErrorKind::Io);
    EXPECT_TRUE(stalled.error().message.starts_with("解析更新信息失败: "))
        << stalled.error().message;
    EXPECT_NE(stalled.error().message.find("timed out"), std::string::npos);

    TestResponse late = TestResponse::json("{}");
    late.delay = 2000ms;
    service_.answer_with(late);
    auto timed_out = check();
    ASSERT_FALSE(timed_out);
    EXPECT_TRUE(timed_out.error().message.starts_with("更新检查失败: "))
        << timed_out.error().message;
    EXPECT_NE(timed_out.error().message.find("timed out"), std::string::npos);

    TestResponse hang_up;
    hang_up.hang_up = true;
    service_.answer_with(hang_up);
    auto closed = check();
    ASSERT_FALSE(closed);
    EXPECT_TRUE(closed.error().message.starts_with("更新检查失败: ")) << closed.error().message;
}

TEST_F(UpdaterCheck, RedirectsPassTheAllowList) {
    service_.answer_with([](const TestRequest& request) {
        TestResponse response;
        response.status = 302;
        if (request.target.starts_with("/moved")) {
            response.headers = {{"Location", testdata::kWebBase + "/latest"}};
        } else if (request.target.starts_with("/away")) {
            response.headers = {{"Location", std::string("https://") + testdata::kTestOtherHost}};
        } else {
            response = TestResponse::json(R"({"data": {"version": "1.2.0", "downloadUrl": "u"}})");
        }
        return response;
    });
    auto moved = check(kApiBase + "/moved");
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_EQ((*moved)["available"], true);
    auto requests = service_.server().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Host"), testdata::kTestWebHost);

    auto away = check(kApiBase + "/away");
    ASSERT_FALSE(away);
    EXPECT_EQ(away.error(), AppError::io("更新检查失败: 不允许的更新地址"));
    EXPECT_EQ(service_.server().requests().size(), 3u);
}

TEST(UpdaterCheckTls, ACertificateNoTrustedAuthoritySigned) {
    UpdateService service(TestServer::Tls::Untrusted);
    auto result = updater_check(kCheckUrl, "1.1.0", service.settings());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
    EXPECT_TRUE(result.error().message.starts_with("更新检查失败: ")) << result.error().message;
    EXPECT_TRUE(service.server().requests().empty());
}

TEST_F(UpdaterCheck, AnsweredThroughTheRouter) {
    service_.answer_with(TestResponse::json(Json{{"data", offer("1.2.0")}}.dump()));
    testdata::FakeHost fake;
    WebBundleHost host = fake.host();
    host.updates = settings_;
    Runtime runtime(1, 1);
    Router router(runtime);
    register_updater_commands(router, std::make_shared<WebBundles>(host));
    std::promise<Reply> replied;
    router.invoke("updater_check", Json{{"url", kCheckUrl}},
                  [&](Reply reply) { replied.set_value(std::move(reply)); });
    Reply reply = replied.get_future().get();
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(Json::parse(reply.json)["version"], "1.2.0");
    EXPECT_EQ(service_.server().requests().at(0).target,
              "/api/app-versions/latest/deduruv-idozo?currentVersion=" + host.app_version);
}

}  // namespace
}  // namespace tv
