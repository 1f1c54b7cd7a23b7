#include "app/updates/updater_commands.h"

#include "app/updates/app_update_check.h"

namespace tv {

void register_updater_commands(Router& router, std::shared_ptr<WebBundles> bundles) {
    router.handle("updater_check", [bundles](const CommandContext&, const Args& args) {
        const WebBundleHost& host = bundles->host();
        return updater_check(args.get<std::string>("url"), host.app_version, host.updates);
    });
}

}  // namespace tv
