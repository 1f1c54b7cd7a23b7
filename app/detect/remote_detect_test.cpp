#include "app/detect/remote_detect.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "app/net/testing/test_certificates.h"
#include "app/net/testing/test_server.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using testing::TestRequest;
using testing::TestResponse;
using testing::TestServer;
using Json = nlohmann::json;

const std::string kBase = std::string("https://") + testing::kTestOtherHost + "/vision";

struct Part {
    std::string name;
    std::string headers;
    std::string content;
};

// The parts of a multipart/form-data body in order.
std::vector<Part> parts_of(const TestRequest& request) {
    std::string type = request.header("Content-Type").value_or("");
    std::string boundary = "--" + type.substr(type.find("boundary=") + 9);
    std::vector<Part> parts;
    const std::string& body = request.body;
    for (std::size_t at = body.find(boundary); at != std::string::npos;) {
        std::size_t start = at + boundary.size() + 2;
        std::size_t next = body.find("\r\n" + boundary, start);
        if (next == std::string::npos || body.compare(at + boundary.size(), 2, "--") == 0) break;
        std::size_t head_end = body.find("\r\n\r\n", start);
        Part part;
        part.headers = body.substr(start, head_end - start);
        part.content = body.substr(head_end + 4, next - head_end - 4);
        std::size_t name_at = part.headers.find("name=\"") + 6;
        part.name = part.headers.substr(name_at, part.headers.find('"', name_at) - name_at);
        parts.push_back(part);
        at = next + 2;
    }
    return parts;
}

std::string open_sealed(const VisionKey& key, const std::string& payload,
                        const std::string& timestamp) {
    auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
    std::string plain(payload.size() - 28, '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), bytes);
    EVP_DecryptUpdate(context, nullptr, &length,
                      reinterpret_cast<const unsigned char*>(timestamp.data()),
                      static_cast<int>(timestamp.size()));
    EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &length, bytes + 12,
                      static_cast<int>(plain.size()));
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16,
                        const_cast<unsigned char*>(bytes + payload.size() - 16));
    bool authentic = EVP_DecryptFinal_ex(context, nullptr, &length) == 1;
    EVP_CIPHER_CTX_free(context);
    return authentic ? plain : "<not authentic>";
}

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
    explicit RemoteDetect(TestServer::Tls tls = TestServer::Tls::Trusted)
        : server_([this](const TestRequest&) { return next_answer(); }, tls) {
        RAND_bytes(key_.data(), static_cast<int>(key_.size()));
    }

    DetectState state(std::chrono::milliseconds timeout = kVisionTimeout) {
        VisionSettings settings;
        settings.base_url = kBase;
        settings.key = key_;
        settings.http = server_.client_settings();
        auto built = build_vision_client(settings, timeout);
        EXPECT_TRUE(built);
        return std::move(*built);
    }
    void answer(TestResponse response) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(response));
    }
    TestResponse next_answer() {
        std::lock_guard lock(mutex_);
        if (answers_.empty()) return TestResponse::json(R"({"code":0,"data":{}})");
        TestResponse response = answers_.front();
        answers_.pop_front();
        return response;
    }

    VisionKey key_;
    std::mutex mutex_;
    std::deque<TestResponse> answers_;
    TestServer server_;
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
        TestRequest request = server_.requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/vision/detect/board");
        EXPECT_EQ(request.header("Expect"), std::nullopt);
        std::vector<Part> parts = parts_of(request);
        std::vector<std::string> names;
        for (const Part& part : parts) names.push_back(part.name);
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
    EXPECT_EQ(server_.connections(), 1);  // one kept connection for every request
}

TEST_F(RemoteDetect, ThePayloadOpensToTheImage) {
    DetectState detect = state();
    for (std::string image : {std::string(), std::string("\x89PNG\r\n\x1a\n\0x", 10)}) {
        ASSERT_TRUE(detect_board_remote(detect, image, nullptr));
        std::vector<Part> parts = parts_of(server_.requests().back());
        ASSERT_EQ(parts.size(), 3u);
        const std::string& payload = parts[0].content;
        EXPECT_EQ(payload.size(), image.size() + 28);
        EXPECT_EQ(parts[2].content, hex(payload.substr(0, 12)));
        EXPECT_EQ(parts[1].content.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(open_sealed(key_, payload, parts[1].content), image);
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
        answer(c.response);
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
    moved.headers = {{"Location", kBase + "/elsewhere"}};
    DetectState quick = state(500ms);
    for (const TestResponse& response : {late, closed, moved}) {
        answer(response);
        auto started = std::chrono::steady_clock::now();
        auto result = detect_board_remote(quick, "img", nullptr);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, ErrorKind::Http);
        EXPECT_FALSE(result.error().message.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);
    }
    std::size_t sent = server_.requests().size();
    quick.vision_base = "http://" + std::string(testing::kTestOtherHost) + "/vision";
    auto plain = detect_board_remote(quick, "img", nullptr);
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().kind, ErrorKind::Http);
    EXPECT_EQ(server_.requests().size(), sent);
}

class UntrustedRemoteDetect : public RemoteDetect {
  protected:
    UntrustedRemoteDetect() : RemoteDetect(TestServer::Tls::Untrusted) {}
};

TEST_F(UntrustedRemoteDetect, AnUntrustedCertificateIsHttp) {
    auto result = detect_board_remote(state(), "img", nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Http);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(RemoteDetect, WithoutAddressOrKeyNothingIsSent) {
    for (int missing = 0; missing < 2; ++missing) {
        DetectState detect = state();
        if (missing == 0) detect.vision_base.reset();
        if (missing == 1) detect.settings.key.reset();
        EXPECT_EQ(detect_board_remote(detect, "img", nullptr).error(),
                  AppError::detect("识别服务未配置"));
    }
    EXPECT_EQ(server_.connections(), 0);
}

}  // namespace
}  // namespace tv
