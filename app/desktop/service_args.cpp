#include "app/desktop/service_args.h"

namespace tv {
namespace {

AppError bad_arg(std::string_view key, std::string_view wanted) {
    return AppError::bad_request("invalid argument `" + std::string(key) + "`: expected " +
                                 std::string(wanted));
}

}  // namespace

const nlohmann::json* arg(const nlohmann::json& args, std::string_view key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) return nullptr;
    return &*it;
}

Result<std::string> string_arg(const nlohmann::json& args, std::string_view key) {
    const auto* v = arg(args, key);
    if (!v || !v->is_string()) return bad_arg(key, "a string");
    return v->get<std::string>();
}

Result<bool> bool_arg(const nlohmann::json& args, std::string_view key) {
    const auto* v = arg(args, key);
    if (!v || !v->is_boolean()) return bad_arg(key, "a boolean");
    return v->get<bool>();
}

Result<double> number_arg(const nlohmann::json& args, std::string_view key) {
    const auto* v = arg(args, key);
    if (!v || !v->is_number()) return bad_arg(key, "a number");
    return v->get<double>();
}

Result<std::uint64_t> id_arg(const nlohmann::json& args, std::string_view key) {
    const auto* v = arg(args, key);
    if (!v || !v->is_number_unsigned()) return bad_arg(key, "an unsigned integer");
    return v->get<std::uint64_t>();
}

Result<std::vector<std::string>> strings_arg(const nlohmann::json& args, std::string_view key) {
    const auto* v = arg(args, key);
    if (!v || !v->is_array()) return bad_arg(key, "an array of strings");
    std::vector<std::string> out;
    for (const auto& e : *v) {
        if (!e.is_string()) return bad_arg(key, "an array of strings");
        out.push_back(e.get<std::string>());
    }
    return out;
}

AppError unavailable(std::string_view key) {
    return AppError::internal(std::string(key) + " is not available on this platform");
}

}  // namespace tv
