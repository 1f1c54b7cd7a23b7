// Sealing a board image for the recognition service: AES-256-GCM under the shared key, a fresh
// nonce from the system's random generator, the millisecond timestamp as associated data.
#pragma once

#include <string>
#include <string_view>

#include "app/detect/vision_settings.h"
#include "app/shell/app_error.h"

namespace tv {

struct SealedImage {
    std::string payload;    // nonce (12) + ciphertext + tag (16)
    std::string timestamp;  // Unix time in milliseconds, decimal
    std::string nonce;      // the nonce as 24 lowercase hexadecimal digits
};

// BadRequest "时间获取失败" or "加密失败".
Result<SealedImage> seal_board_image(const VisionKey& key, std::string_view image);

}  // namespace tv
