#include "app/desktop/call_message.h"

#include <algorithm>
#include <cctype>

#include "app/shell/compact_json.h"

namespace tv {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<CallMessage> parse_call_message(std::string_view text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    auto name = doc.find("name");
    if (name == doc.end() || !name->is_string()) return std::nullopt;
    CallMessage call{name->get<std::string>(), nlohmann::json::object(), {}};
    if (auto args = doc.find("args"); args != doc.end() && !args->is_null()) {
        if (!args->is_object()) return std::nullopt;
        call.args = std::move(*args);
    }
    if (auto page = doc.find("page"); page != doc.end() && page->is_string()) {
        call.page = page->get<std::string>();
    }
    return call;
}

bool is_app_scheme(std::string_view uri) {
    return lower(uri.substr(0, kAppScheme.size() + 3)) == std::string(kAppScheme) + "://";
}

bool is_app_origin(std::string_view uri) {
    if (!is_app_scheme(uri)) return false;
    std::string_view rest = uri.substr(kAppScheme.size() + 3);
    // The authority ends at the path, query or fragment; no user part or port is ours.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    return lower(authority) == "localhost";
}

std::string event_delivery_script(const std::string& event, const nlohmann::json& payload,
                                  std::optional<std::uint64_t> listener) {
    nlohmann::json detail{{"event", event}, {"payload", payload}};
    if (listener) detail["listener"] = *listener;
    nlohmann::json text = compact_json(detail);
    return "document.dispatchEvent(new CustomEvent('tv-shell:event',{detail:" +
           text.dump(-1, ' ', true) + "}));";
}

}  // namespace tv
