// Reading the JSON arguments of a shell-service call, with the refusal texts the page receives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/shell/app_error.h"

namespace tv {

using ServiceResult = Result<nlohmann::json>;
// Answers one call; may be called on any thread, exactly once.
using ServiceReply = std::function<void(ServiceResult)>;

// The member `key` of the arguments when present and not null.
const nlohmann::json* arg(const nlohmann::json& args, std::string_view key);

Result<std::string> string_arg(const nlohmann::json& args, std::string_view key);
Result<bool> bool_arg(const nlohmann::json& args, std::string_view key);
Result<double> number_arg(const nlohmann::json& args, std::string_view key);
Result<std::uint64_t> id_arg(const nlohmann::json& args, std::string_view key);
Result<std::vector<std::string>> strings_arg(const nlohmann::json& args, std::string_view key);

// "<key> is not available on this platform": for admitted services this shell does not offer.
AppError unavailable(std::string_view key);

}  // namespace tv
