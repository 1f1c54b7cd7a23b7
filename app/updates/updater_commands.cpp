#include "app/updates/updater_commands.h"

#include "app/updates/app_update_check.h"
#include "app/updates/installer_download.h"
#include "app/updates/update_task.h"

namespace tv {

void register_updater_commands(Router& router, std::shared_ptr<WebBundles> bundles) {
    router.handle("updater_check", [bundles](const CommandContext&, const Args& args) {
        const WebBundleHost& host = bundles->host();
        return updater_check(args.get<std::string>("url"), host.app_version, host.updates);
    });
    // One installer download at a time: a second one would write the same partial file.
    router.handle_async(
        "updater_download", [bundles](const CommandContext& context, Args args, Done done) {
            if (bundles->installer_busy().exchange(true)) {
                return done(AppError::bad_request("更新安装包正在下载中"));
            }
            AppHandle* app = context.app;
            spawn_update_task(
                context.runtime,
                [bundles, app, args]() -> Result<Json> {
                    struct ClearBusy {
                        std::atomic<bool>& busy;
                        ~ClearBusy() { busy = false; }
                    } clear{bundles->installer_busy()};
                    return download_update_installer(bundles->host(), *app,
                                                     args.get<std::string>("url"),
                                                     args.get<std::string>("version"));
                },
                std::move(done));
        });
}

}  // namespace tv
