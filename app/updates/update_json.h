// The JSON answers of the update service's two checks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/updates/update_url.h"

namespace tv {

struct UpdateJsonTexts {
    std::string_view send_failed;   // the prefix of a request that could not be sent
    std::string_view parse_failed;  // the prefix of a body that could not be read or parsed
};

// The answer's "data" object with its "version" and "downloadUrl" (the empty text when they are
// not strings).
struct UpdateOffer {
    nlohmann::json data;
    std::string version;
    std::string download_url;
};

// GETs the address and parses a success's body as JSON. Nothing for a status outside 200 to
// 299 (its body is not read) or an answer without a "data" object; Io with the prefix and the
// client's or reader's text when sending, reading or parsing fails.
Result<std::optional<UpdateOffer>> fetch_update_offer(const HttpGet& request,
                                                      const UpdateJsonTexts& texts);

// The member when it is a string, else the empty text.
std::string text_member(const nlohmann::json& object, std::string_view key);

}  // namespace tv
