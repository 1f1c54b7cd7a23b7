// The exchange with the remote recognition service: a sealed board image posted as multipart
// form data to the service's "/detect/board", its JSON answer read whatever the status.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/detect/detect_state.h"
#include "app/shell/app_error.h"

namespace tv {

inline constexpr std::chrono::milliseconds kVisionTimeout{10000};

// The record with its one client (10 s per request, no redirects). A client that cannot be made
// is "failed to build the HTTP client: " and libcurl's text.
Result<DetectState> build_vision_client(VisionSettings settings,
                                        std::chrono::milliseconds timeout = kVisionTimeout);

// Seals the image and posts it with "timestamp", "nonce", "format" (a string `format` member of
// object options) and "mode" (only for `mode` exactly "jieqi"). Integer `code` 0 gives `data`
// (null when absent); another answer is Detect with its string `message`, else "服务端错误";
// transport failures and bodies that are not JSON are Http with libcurl's or the reader's text.
// Without a valid address and key: Detect "识别服务未配置", nothing sent.
Result<nlohmann::json> detect_board_remote(const DetectState& state, std::string_view image,
                                           const nlohmann::json* options);

}  // namespace tv
