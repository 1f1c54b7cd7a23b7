#include "app/updates/web_commands.h"

#include "app/updates/web_check.h"

namespace tv {

void register_web_bundle_commands(Router& router, std::shared_ptr<WebBundles> bundles) {
    router.handle("web_ready", [bundles](const CommandContext&, const Args&) -> Result<Json> {
        if (auto confirmed = confirm_web_bundle(*bundles); !confirmed) {
            return std::move(confirmed).error();
        }
        return Json(nullptr);
    });
    router.handle("web_check", [bundles](const CommandContext&, const Args& args) {
        return web_check(bundles->host(), args.get<std::string>("url"));
    });
}

}  // namespace tv
