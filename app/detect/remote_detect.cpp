#include "app/detect/remote_detect.h"

#include "app/detect/seal.h"
#include "app/shell/json_reader.h"

namespace tv {

using Json = nlohmann::json;

namespace {

const Json* member(const Json* options, const char* key) {
    if (!options || !options->is_object()) return nullptr;
    auto it = options->find(key);
    return it == options->end() ? nullptr : &*it;
}

}  // namespace

Result<DetectState> build_vision_client(VisionSettings settings,
                                        std::chrono::milliseconds timeout) {
    auto client = HttpPostClient::make(settings.http, timeout);
    if (!client)
        return AppError::http("failed to build the HTTP client: " + client.error().message);
    DetectState state;
    state.vision_base = settings.base_url;
    state.settings = std::move(settings);
    state.vision_client = std::move(*client);
    return state;
}

Result<Json> detect_board_remote(const DetectState& state, std::string_view image,
                                 const Json* options) {
    if (!state.vision_base || !state.settings.vision_key || !state.vision_client) {
        return AppError::detect("识别服务未配置");
    }
    auto sealed = seal_board_image(*state.settings.vision_key, image);
    if (!sealed) return std::move(sealed).error();
    std::vector<MultipartPart> parts = {
        {"image", sealed->payload, "board.enc", "application/octet-stream"},
        {"timestamp", sealed->timestamp, std::nullopt, std::nullopt},
        {"nonce", sealed->nonce, std::nullopt, std::nullopt},
    };
    if (const Json* format = member(options, "format"); format && format->is_string()) {
        parts.push_back({"format", format->get<std::string>(), std::nullopt, std::nullopt});
    }
    if (const Json* mode = member(options, "mode"); mode && *mode == "jieqi") {
        parts.push_back({"mode", "jieqi", std::nullopt, std::nullopt});
    }
    auto answer = state.vision_client->post_multipart(*state.vision_base + "/detect/board", parts);
    if (!answer) return std::move(answer).error();
    auto parsed = parse_json(answer->body);
    if (!parsed) return AppError::http(parsed.error().message);
    const Json& body = *parsed;
    const Json* code = member(&body, "code");
    if (code && code->is_number_integer() && *code == 0) {
        const Json* data = member(&body, "data");
        return data ? *data : Json(nullptr);
    }
    const Json* message = member(&body, "message");
    if (message && message->is_string()) return AppError::detect(message->get<std::string>());
    return AppError::detect("服务端错误");
}

}  // namespace tv
