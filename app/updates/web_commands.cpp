#include "app/updates/web_commands.h"

namespace tv {

void register_web_bundle_commands(Router& router, std::shared_ptr<WebBundles> bundles) {
    router.handle("web_ready", [bundles](const CommandContext&, const Args&) -> Result<Json> {
        if (auto confirmed = confirm_web_bundle(*bundles); !confirmed) {
            return std::move(confirmed).error();
        }
        return Json(nullptr);
    });
}

}  // namespace tv
