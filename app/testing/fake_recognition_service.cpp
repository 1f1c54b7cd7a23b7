#include "app/testing/fake_recognition_service.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/testing/board_reading.h"

namespace tv::testdata {

namespace {

std::string open_sealed(const FakeRecognitionService::Key& key, const std::string& payload,
                        const std::string& timestamp) {
    if (payload.size() < 28) return "<not authentic>";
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

const FormPart* part_named(const std::vector<FormPart>& parts, std::string_view name) {
    for (const FormPart& part : parts) {
        if (part.name == name) return &part;
    }
    return nullptr;
}

// The service's answer to an image: the board found in it, or none.
TestResponse reading_answer(const std::string& image) {
    nlohmann::json data = {{"boardDetected", false}};
    bool jpeg =
        image.size() > 2 && std::uint8_t(image[0]) == 0xFF && std::uint8_t(image[1]) == 0xD8;
    std::optional<BoardReading> reading;
    if (jpeg)
        reading = read_board(decode_jpeg(std::vector<std::uint8_t>(image.begin(), image.end())));
    if (reading) {
        auto round = [](double v) { return std::int64_t(std::lround(v)); };
        nlohmann::json board = {
            {"left", round(reading->left)},        {"top", round(reading->top)},
            {"width", round(8 * reading->cell_w)}, {"height", round(9 * reading->cell_h)},
            {"cellW", round(reading->cell_w)},     {"cellH", round(reading->cell_h)}};
        std::int64_t radius = round(reading->cell_w * 2 / 5);
        nlohmann::json pieces = nlohmann::json::array();
        for (int row = 0; row < 10; ++row) {
            for (int file = 0; file < 9; ++file) {
                char piece = reading->pieces[row][file];
                if (!piece) continue;
                pieces.push_back({{"x", round(reading->left + file * reading->cell_w)},
                                  {"y", round(reading->top + row * reading->cell_h)},
                                  {"radius", radius},
                                  {"piece", std::string(1, piece)}});
            }
        }
        data = board;
        data["boardDetected"] = true;
        data["fen"] = reading->fen();
        data["pieces"] = pieces;
        data["boards"] = nlohmann::json::array({board});
    }
    return TestResponse::json(nlohmann::json{{"code", 0}, {"data", data}}.dump());
}

}  // namespace

std::vector<FormPart> form_parts(const TestRequest& request) {
    std::string type = request.header("Content-Type").value_or("");
    std::size_t marker = type.find("boundary=");
    if (marker == std::string::npos) return {};
    std::string boundary = "--" + type.substr(marker + 9);
    std::vector<FormPart> parts;
    const std::string& body = request.body;
    for (std::size_t at = body.find(boundary); at != std::string::npos;) {
        if (body.compare(at + boundary.size(), 2, "--") == 0) break;
        std::size_t start = at + boundary.size() + 2;
        std::size_t next = body.find("\r\n" + boundary, start);
        std::size_t head_end = body.find("\r\n\r\n", start);
        if (next == std::string::npos || head_end == std::string::npos) break;
        FormPart part;
        part.headers = body.substr(start, head_end - start);
        part.content = body.substr(head_end + 4, next - head_end - 4);
        std::size_t name_at = part.headers.find("name=\"") + 6;
        part.name = part.headers.substr(name_at, part.headers.find('"', name_at) - name_at);
        parts.push_back(std::move(part));
        at = next + 2;
    }
    return parts;
}

FakeRecognitionService::FakeRecognitionService(TestServer::Tls tls)
    : server_([this](const TestRequest& request) { return respond(request); }, tls) {
    RAND_bytes(key_.data(), static_cast<int>(key_.size()));
}

std::string FakeRecognitionService::key_hex() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : key_) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

std::string FakeRecognitionService::base_url() const {
    return "https://127.0.0.1:" + std::to_string(server_.port()) + "/vision";
}

void FakeRecognitionService::answer(TestResponse response) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(response));
}

std::vector<RecognitionRequest> FakeRecognitionService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

TestResponse FakeRecognitionService::respond(const TestRequest& request) {
    if (request.method != "POST" || request.target != "/vision/detect/board") {
        TestResponse missing;
        missing.status = 404;
        missing.headers = {{"Content-Type", "text/html"}};
        missing.body = "<html><body>not found</body></html>";
        return missing;
    }
    RecognitionRequest recorded{form_parts(request), {}, request, {}};
    const FormPart* image = part_named(recorded.parts, "image");
    const FormPart* timestamp = part_named(recorded.parts, "timestamp");
    recorded.image =
        image && timestamp ? open_sealed(key_, image->content, timestamp->content) : "";
    std::lock_guard lock(mutex_);
    TestResponse next = TestResponse::json(R"({"code":0,"data":{}})");
    if (!answers_.empty()) {
        next = answers_.front();
        answers_.pop_front();
    } else if (reading_) {
        next = reading_answer(recorded.image);
    }
    recorded.answer = next.body;
    requests_.push_back(std::move(recorded));
    return next;
}

}  // namespace tv::testdata
