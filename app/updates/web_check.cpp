#include "app/updates/web_check.h"

#include "app/updates/bundle_format.h"
#include "app/updates/update_json.h"

namespace tv {

using Json = nlohmann::json;

bool web_bundle_update_applicable(std::string_view app_version, std::string_view current,
                                  std::string_view offered) {
    return web_bundle_version_follows_rule(offered) &&
           web_bundle_version_matches(offered, app_version) && offered != current;
}

Result<Json> web_check(const WebBundleHost& host, std::string_view url) {
    auto allowed = update_url_allowed(url, host.updates);
    if (!allowed) return std::move(allowed).error();
    auto answer = fetch_update_offer(
        update_request(std::move(*allowed), host.updates, host.updates.web_check_timeout),
        {"前端资源检查失败: ", "解析前端资源信息失败: "});
    if (!answer) return std::move(answer).error();

    const Json not_available = {{"available", false}};
    if (!*answer || (*answer)->download_url.empty()) return not_available;
    const UpdateOffer& offer = **answer;
    std::string current =
        web_state_current_version(host.app_data_folder).value_or(host.app_version + ".0");
    if (!web_bundle_update_applicable(host.app_version, current, offer.version)) {
        return not_available;
    }
    return Json{{"available", true},
                {"version", offer.version},
                {"downloadUrl", offer.download_url},
                {"changelog", text_member(offer.data, "changelog")}};
}

}  // namespace tv
