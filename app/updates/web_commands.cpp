#include "app/updates/web_commands.h"

#include "app/updates/update_task.h"
#include "app/updates/web_check.h"
#include "app/updates/web_download.h"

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
    // A waiting download holds no thread; the running one works on the blocking pool.
    router.handle_async("web_download", [bundles](const CommandContext& context, Args args,
                                                  Done done) {
        Runtime* runtime = &context.runtime;
        bundles->download_lock().lock_async([=](Result<AsyncMutex::Guard> guard) mutable {
            if (!guard) return done(std::move(guard).error());
            auto held = std::make_shared<AsyncMutex::Guard>(std::move(*guard));
            spawn_update_task(
                *runtime,
                [bundles, args, held]() -> Result<Json> {
                    auto downloaded = web_download(bundles->host(), args.get<std::string>("url"),
                                                   args.get<std::string>("version"));
                    if (!downloaded) return std::move(downloaded).error();
                    return Json(nullptr);
                },
                done);
        });
    });
}

}  // namespace tv
