#include "app/detect/remote_detect.h"

#include <gtest/gtest.h>

#include "app/net/testing/test_certificates.h"
#include "app/testing/fake_recognition_service.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using testdata::FakeRecognitionService;
using testdata::FormPart;
using testdata::TestResponse;
using testdata::TestServer;
using Json = nlohmann::json;

std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

class RemoteDetect : public ::testing::Test {
  protected:
    explicit RemoteDetect(TestServer::Tls tls = TestServer::Tls::Trusted) : service_(tls) {}

    DetectState state(std::chrono::milliseconds timeout = kVisionTimeout) {
        VisionSettings settings;
        settings.base_url = service_.base_url();
        settings.vision_key = service_.key();
        settings.http.ca_file = testdata::test_certificates().ca_file;
        auto built = build_vision_client(settings, timeout);
        EXPECT_TRUE(built);
        return std::move(*built);
    }

    FakeRecognitionService service_;
};

TEST_F(RemoteDetect, TheFieldsFollowTheOptions) {
    struct Case {
        std::optional<Json> options;
        std::vector<std::string> fields;
        std::string format;
    } cases[] = {
        {std::nullopt, {"image", "timestamp", "nonce"}, ""},
        {Json(nullptr), {"image", "timestamp", "nonce"}, ""},
        {Json("jieqi"), {"image", "timestamp", "nonce"}, ""},
        {Json::array({"jieqi"}), {"image", "timestamp", "nonce"}, ""},
        {Json{{"mode", "Jieqi"}}, {"image", "timestamp", "nonce"}, ""},
        {Json{{"mode", "jieqi"}}, {"image", "timestamp", "nonce", "mode"}, ""},
        {Json{{"mode", "jieqi"}, {"format", "png"}},
         {"image", "timestamp", "nonce", "format", "mode"},
         "png"},
        {Json{{"format", 5}}, {"image", "timestamp", "nonce"}, ""},
        {Json{{"format", ""}}, {"image", "timestamp", "nonce", "format"}, ""},
    };
    DetectState detect = state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options ? c.options->dump() : "absent");
        ASSERT_TRUE(detect_board_remote(detect, "jpeg bytes", c.options ? &*c.options : nullptr));
        auto request = service_.requests().back();
        EXPECT_EQ(request.raw.header("Expect"), std::nullopt);
        const std::vector<FormPart>& parts = request.parts;
        std::vector<std::string> names;
        for (const FormPart& part : parts) names.push_back(part.name);
        EXPECT_EQ(names, c.fields);
        ASSERT_GE(parts.size(), 3u);
        EXPECT_NE(parts[0].headers.find("filename=\"board.enc\""), std::string::npos);
        EXPECT_NE(parts[0].headers.find("Content-Type: application/octet-stream"),
                  std::string::npos);
        for (std::size_t i = 1; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].headers.find("Content-Type"), std::string::npos) << parts[i].name;
        }
        if (names.size() > 3 && names[3] == "format") {
            EXPECT_EQ(parts[3].content, c.format);
        }
    }
    EXPECT_EQ(service_.server().connections(), 1);  // one kept connection for every request
}

TEST_F(RemoteDetect, ThePayloadOpensToTheImage) {
    DetectState detect = state();
    for (std::string image : {std::string(), std::string("\x89PNG\r\n\x1a\n\0x", 10)}) {
        ASSERT_TRUE(detect_board_remote(detect, image, nullptr));
        auto request = service_.requests().back();
        ASSERT_EQ(request.parts.size(), 3u);
        const std::string& payload = request.parts[0].content;
        EXPECT_EQ(payload.size(), image.size() + 28);
        EXPECT_EQ(request.parts[2].content, hex(payload.substr(0, 12)));
        EXPECT_EQ(request.parts[1].content.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(request.image, image);
    }
}

TEST_F(RemoteDetect, Answers) {
    struct Case {
        TestResponse response;
        std::optional<Json> data;  // else the error below
        AppError error;
    } cases[] = {
        {TestResponse::json(R"({"code":0})"), Json(nullptr), {}},
        {TestResponse::json(R"({"code":0,"data":{"board":[1,2]}})"), Json{{"board", {1, 2}}}, {}},
        {TestResponse::json(R"({"code":"0"})"), std::nullopt, AppError::detect("服务端错误")},
        {TestResponse::json(R"({"code":0.0})"), std::nullopt, AppError::detect("服务端错误")},
        {TestResponse::json(R"({"code":3,"message":""})"), std::nullopt, AppError::detect("")},
        {TestResponse::json(R"({"code":3,"message":5})"), std::nullopt,
         AppError::detect("服务端错误")},
        {TestResponse::json(R"([0])"), std::nullopt, AppError::detect("服务端错误")},
        {TestResponse::json(R"({"code":0,"data":1})", 500), Json(1), {}},
        {TestResponse::json("<html>busy</html>", 502), std::nullopt,
         AppError::http("expected value at line 1 column 1")},
    };
    DetectState detect = state();
    for (const auto& c : cases) {
        service_.answer(c.response);
        auto result = detect_board_remote(detect, "img", nullptr);
        if (c.data) {
            ASSERT_TRUE(result) << result.error().message;
            EXPECT_EQ(*result, *c.data);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), c.error);
        }
    }
}

TEST_F(RemoteDetect, TransportFailuresAreHttp) {
    TestResponse late = TestResponse::json(R"({"code":0})");
    late.delay = 1500ms;
    TestResponse closed;
    closed.hang_up = true;
    TestResponse moved = TestResponse::json("");
    moved.status = 302;
    moved.headers = {{"Location", service_.base_url() + "/elsewhere"}};
    DetectState quick = state(500ms);
    for (const TestResponse& response : {late, closed, moved}) {
        service_.answer(response);
        auto started = std::chrono::steady_clock::now();
        auto result = detect_board_remote(quick, "img", nullptr);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, ErrorKind::Http);
        EXPECT_FALSE(result.error().message.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);
    }
    std::size_t sent = service_.server().requests().size();
    quick.vision_base = "http://127.0.0.1:" + std::to_string(service_.server().port()) + "/vision";
    auto plain = detect_board_remote(quick, "img", nullptr);
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().kind, ErrorKind::Http);
    EXPECT_EQ(service_.server().requests().size(), sent);
}

class UntrustedRemoteDetect : public RemoteDetect {
  protected:
    UntrustedRemoteDetect() : RemoteDetect(TestServer::Tls::Untrusted) {}
};

TEST_F(UntrustedRemoteDetect, AnUntrustedCertificateIsHttp) {
    auto result = detect_board_remote(state(), "img", nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Http);
    EXPECT_TRUE(service_.server().requests().empty());
}

TEST_F(RemoteDetect, WithoutAddressOrKeyNothingIsSent) {
    for (int missing = 0; missing < 2; ++missing) {
        DetectState detect = state();
        if (missing == 0) detect.vision_base.reset();
        if (missing == 1) detect.settings.vision_key.reset();
        EXPECT_EQ(detect_board_remote(detect, "img", nullptr).error(),
                  AppError::detect("识别服务未配置"));
    }
    EXPECT_EQ(service_.server().connections(), 0);
}

}  // namespace
}  // namespace tv
