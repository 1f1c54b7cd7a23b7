#include "app/desktop/call_message.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(CallMessage, ParsesCalls) {
    auto call = parse_call_message(R"({"name":"engine_send","args":{"command":"go"},"page":"p"})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, "engine_send");
    EXPECT_EQ(call->args, (nlohmann::json{{"command", "go"}}));
    EXPECT_EQ(call->page, "p");

    auto bare = parse_call_message(R"({"name":"web_ready"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->args, nlohmann::json::object());
    EXPECT_TRUE(parse_call_message(R"({"name":"x","args":null})"));

    for (const char* bad : {"", "null", "[]", "{}", R"({"name":1})", R"({"name":"x","args":[1]})",
                            R"({"name":"x","args":"a"})", "{\"name\":"}) {
        EXPECT_FALSE(parse_call_message(bad)) << bad;
    }
}

TEST(CallMessage, OnlyTvwebLocalhostIsTheApplicationsOrigin) {
    struct Case {
        const char* uri;
        bool app;
    };
    const Case cases[] = {
        {"tvweb://localhost/", true},
        {"tvweb://localhost/index.html#/index", true},
        {"tvweb://localhost", true},
        {"tvweb://localhost?x", true},
        {"TVWEB://LocalHost/", true},
        {"tvweb://localhost:80/", false},
        {"tvweb://user@localhost/", false},
        {"tvweb://localhost.evil/", false},
        {"tvweb://elsewhere/", false},
        {"tvweb:///index.html", false},
        {"http://localhost/", false},
        {"http://tvweb.localhost/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_app_origin(c.uri), c.app) << c.uri;
    EXPECT_TRUE(is_app_scheme("tvweb://elsewhere/"));
    EXPECT_FALSE(is_app_scheme("tvwebx://localhost/"));
}

TEST(CallMessage, EventScriptCarriesTheEventAsOneStringLiteral) {
    std::string script =
        event_delivery_script("engine-output", {{"line", "</script>\u2028'\"\\"}}, std::nullopt);
    EXPECT_EQ(script.find('\n'), std::string::npos);
    EXPECT_EQ(script.find("\u2028"), std::string::npos);
    auto open = script.find("detail:") + 7;
    auto close = script.rfind("}));");
    auto literal = nlohmann::json::parse(script.substr(open, close - open));
    auto detail = nlohmann::json::parse(literal.get<std::string>());
    EXPECT_EQ(detail, (nlohmann::json{{"event", "engine-output"},
                                      {"payload", {{"line", "</script>\u2028'\"\\"}}}}));

    std::string targeted = event_delivery_script("file-opened", {"a.pgn"}, 7);
    EXPECT_NE(targeted.find("\\\"listener\\\":7"), std::string::npos) << targeted;
}

}  // namespace
}  // namespace tv
