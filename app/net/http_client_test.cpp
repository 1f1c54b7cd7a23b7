#include "app/net/http_client.h"

#include <gtest/gtest.h>

#include "app/net/testing/test_certificates.h"
#include "app/net/testing/test_server.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using testdata::TestRequest;
using testdata::TestResponse;
using testdata::TestServer;

const std::string kApi = std::string("https://") + testdata::kTestApiHost;

HttpGet get_of(const TestServer& server, std::string_view url,
               std::chrono::milliseconds timeout = 5000ms) {
    auto parsed = HttpUrl::parse(url);
    EXPECT_TRUE(parsed) << url;
    return HttpGet{*parsed, timeout, std::nullopt, {}, server.client_settings()};
}

TEST(HttpStatusText, StandardPhraseOrUnknown) {
    struct Case {
        int status;
        std::string_view text;
    } cases[] = {{200, "200 OK"},
                 {206, "206 Partial Content"},
                 {404, "404 Not Found"},
                 {416, "416 Range Not Satisfiable"},
                 {500, "500 Internal Server Error"},
                 {599, "599 <unknown status code>"},
                 {299, "299 <unknown status code>"}};
    for (auto [status, text] : cases) EXPECT_EQ(http_status_text(status), text);
}

TEST(HttpRequestQuery, PairsAfterTheAddressesOwnQuery) {
    struct Case {
        std::string_view url;
        QueryPairs pairs;
        std::string_view expected;
    } cases[] = {
        {"https://h.test/p",
         {{"currentVersion", "1.1.0"}},
         "https://h.test/p?currentVersion=1.1.0"},
        {"https://h.test/p?a=1", {{"v", "1"}}, "https://h.test/p?a=1&v=1"},
        {"https://h.test/p?a=1#top", {{"v", "1"}}, "https://h.test/p?a=1&v=1#top"},
        {"https://h.test/p#top", {{"v", "1"}}, "https://h.test/p?v=1#top"},
        // libcurl keeps percent escapes in lower case, which reads the same.
        {"https://h.test/p",
         {{"a b", "x&y=z/\xC3\xA9*-._~"}},
         "https://h.test/p?a+b=x%26y%3dz%2f%c3%a9*-._%7e"},
        {"https://h.test/p?", {}, "https://h.test/p"},
        {"https://h.test/p", {}, "https://h.test/p"},
        {"https://h.test/p", {{"a", "1"}, {"b", ""}}, "https://h.test/p?a=1&b="},
    };
    for (const auto& c : cases) {
        auto url = HttpUrl::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        http_request_query(*url, c.pairs);
        EXPECT_EQ(url->text(), c.expected) << c.url;
    }
}

TEST(HttpUrl, HostAndUserInformation) {
    struct Case {
        std::string_view url;
        std::string_view host;
        bool user;
    } cases[] = {
        {"https://API.Example.test:8443/x?y#z", "API.Example.test", false},
        {"https://a@b.test/", "b.test", true},
        {"https://a:p@b.test/", "b.test", true},
        {"https://:p@b.test/", "b.test", true},
        {"https://b.test./", "b.test.", false},
    };
    for (auto [text, host, user] : cases) {
        auto url = HttpUrl::parse(text);
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(url->host(), host) << text;
        EXPECT_EQ(url->has_user_info(), user) << text;
    }
    for (std::string_view bad : std::vector<std::string_view>{
             "", "https://", "not a url", std::string_view("https://a\0b", 11)}) {
        EXPECT_FALSE(HttpUrl::parse(bad)) << bad;
    }
}

TEST(HttpGet, HeadThenBodyWithRangeAndLengths) {
    TestServer server([](const TestRequest& request) {
        auto response = TestResponse::json("0123456789", 206);
        response.headers.emplace_back("Content-Range", "bytes 4-13/14");
        if (request.target == "/chunked") response.framing = TestResponse::Framing::Chunked;
        return response;
    });
    auto request = get_of(server, kApi + "/file");
    request.range = "bytes=4-";
    HttpBody got = http_get_body(request);
    ASSERT_TRUE(got.exchange.head);
    EXPECT_FALSE(got.exchange.failure);
    EXPECT_EQ(got.exchange.head->status, 206);
    EXPECT_EQ(got.exchange.head->content_length, 10u);
    EXPECT_EQ(got.exchange.head->content_range, "bytes 4-13/14");
    EXPECT_EQ(got.body, "0123456789");

    HttpBody chunked = http_get_body(get_of(server, kApi + "/chunked"));
    EXPECT_EQ(chunked.exchange.head->content_length, std::nullopt);
    EXPECT_EQ(chunked.body, "0123456789");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Range"), "bytes=4-");
    EXPECT_EQ(requests[1].header("Range"), std::nullopt);
    EXPECT_EQ(requests[0].header("Accept-Encoding"), std::nullopt);
    EXPECT_EQ(requests[0].header("Host"), testdata::kTestApiHost);
}

TEST(HttpGet, CallbacksStopTheTransfer) {
    TestServer server(
        [](const TestRequest&) { return TestResponse::json(std::string(1 << 20, 'x')); });
    int chunks = 0;
    HttpExchange at_head = http_get(
        get_of(server, kApi + "/"), [](const HttpHead&) { return BodyAction::Stop; },
        [&](std::string_view) { return ++chunks, true; });
    EXPECT_TRUE(at_head.stopped);
    EXPECT_FALSE(at_head.failure);
    EXPECT_EQ(at_head.head->content_length, 1u << 20);
    EXPECT_EQ(chunks, 0);

    HttpBody capped = http_get_body(get_of(server, kApi + "/"), 1000);
    EXPECT_TRUE(capped.too_large);
    EXPECT_TRUE(capped.exchange.stopped);
    EXPECT_LE(capped.body.size(), 1000u);
}

TEST(HttpGet, TransportFailures) {
    TestServer stalls([](const TestRequest& request) {
        auto response = TestResponse::json(std::string(100, 'x'));
        if (request.target == "/stall") response.stall_after = 10;
        if (request.target == "/reset") response.reset_after = 10;
        if (request.target == "/hang-up") response.hang_up = true;
        return response;
    });
    HttpBody stalled = http_get_body(get_of(stalls, kApi + "/stall", 300ms));
    ASSERT_TRUE(stalled.exchange.head);
    ASSERT_TRUE(stalled.exchange.failure);
    EXPECT_NE(stalled.exchange.failure->find("timed out"), std::string::npos)
        << *stalled.exchange.failure;
    EXPECT_EQ(stalled.body, std::string(10, 'x'));

    HttpBody reset = http_get_body(get_of(stalls, kApi + "/reset"));
    ASSERT_TRUE(reset.exchange.head);
    EXPECT_TRUE(reset.exchange.failure);

    HttpBody hung = http_get_body(get_of(stalls, kApi + "/hang-up"));
    EXPECT_FALSE(hung.exchange.head);
    EXPECT_TRUE(hung.exchange.failure);

    TestServer untrusted([](const TestRequest&) { return TestResponse::json("{}"); },
                         TestServer::Tls::Untrusted);
    HttpBody refused = http_get_body(get_of(untrusted, kApi + "/"));
    EXPECT_FALSE(refused.exchange.head);
    ASSERT_TRUE(refused.exchange.failure);
    EXPECT_NE(refused.exchange.failure->find("certificate"), std::string::npos)
        << *refused.exchange.failure;
    EXPECT_TRUE(untrusted.requests().empty());

    TestServer plain([](const TestRequest&) { return TestResponse::json("{}"); },
                     TestServer::Tls::None);
    HttpBody http = http_get_body(get_of(plain, std::string("http://") + testdata::kTestApiHost));
    EXPECT_FALSE(http.exchange.head);
    EXPECT_TRUE(http.exchange.failure);
    EXPECT_EQ(plain.connections(), 0);
}

TEST(HttpGet, RedirectsFollowedOnlyThroughTheCheck) {
    TestServer server([](const TestRequest& request) {
        TestResponse response;
        if (request.target == "/final") return TestResponse::json("done");
        response.status = request.target == "/loop" ? 307 : 302;
        response.headers = {{"Location", request.target == "/loop" ? "/loop" : "/final"}};
        if (request.target == "/away") {
            response.headers = {{"Location", std::string("https://") + testdata::kTestOtherHost}};
        }
        return response;
    });
    std::vector<std::string> checked;
    RedirectCheck check = [&](std::string_view target) -> Result<HttpUrl> {
        checked.emplace_back(target);
        auto url = HttpUrl::parse(target);
        if (url && url->host() == testdata::kTestOtherHost) return AppError::bad_request("refused");
        return url;
    };

    auto followed = get_of(server, kApi + "/start");
    followed.follow = check;
    HttpBody done = http_get_body(followed);
    EXPECT_EQ(done.exchange.head->status, 200);
    EXPECT_EQ(done.body, "done");
    EXPECT_EQ(checked, std::vector<std::string>{kApi + "/final"});

    auto not_followed = get_of(server, kApi + "/start");
    EXPECT_EQ(http_get_body(not_followed).exchange.head->status, 302);

    auto away = get_of(server, kApi + "/away");
    away.follow = check;
    HttpBody refused = http_get_body(away);
    EXPECT_FALSE(refused.exchange.head);
    EXPECT_EQ(refused.exchange.failure, "refused");

    auto loop = get_of(server, kApi + "/loop");
    loop.follow = check;
    HttpBody looped = http_get_body(loop);
    EXPECT_EQ(looped.exchange.failure, "Maximum (10) redirects followed");
}

}  // namespace
}  // namespace tv
