#include "app/system/os_commands.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "app/config/builtin_config.h"
#include "app/shell/exe_dir.h"

namespace tv {

namespace {

std::uint64_t total_memory_bytes() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

// A command that needs the desktop shell; the router hands every row marked "app" its handle.
template <class Body>
Handler with_app(Body body) {
    return [body](const CommandContext& context, const Args& args) -> Result<Json> {
        if (!context.app) return AppError::internal("the application handle is not set");
        return body(*context.app, args);
    };
}

}  // namespace

void register_os_commands(Router& router) {
    router.handle("os_get_install_dir",
                  [](const CommandContext&, const Args&) -> Result<Json> {
                      return Json(exe_dir().string());
                  });
    router.handle("os_get_log_dir", [](const CommandContext&, const Args&) -> Result<Json> {
        return Json((exe_dir() / "logs").string());
    });
    // The wait is a timer of the runtime: no worker is held while it runs.
    // The wait is a timer of the runtime: no worker is held while it runs.
    router.handle_async("os_sleep", [](const CommandContext& context, Args args, Done done) {
        std::uint64_t ms = std::min<std::uint64_t>(args.get<std::uint64_t>("ms"), INT64_MAX);
        context.runtime.after(std::chrono::milliseconds(static_cast<std::int64_t>(ms)),
                              [done = std::move(done)] { done(Json(nullptr)); });
    });
    router.handle("os_get_settings", [](const CommandContext&, const Args&) -> Result<Json> {
        return Json{{"version", kAppVersion}};
    });
    router.handle("os_get_memory_total", [](const CommandContext&, const Args&) -> Result<Json> {
        return Json(total_memory_bytes());
    });
    router.handle("os_is_elevated", [](const CommandContext&, const Args&) -> Result<Json> {
        return Json(::geteuid() == 0);
    });
    router.handle("os_write_clipboard", with_app([](AppHandle& app, const Args& args) -> Result<Json> {
                      auto written = app.write_clipboard_text(args.get<std::string>("content"));
                      if (!written) return AppError::io("剪贴板写入失败: " + written.error().text());
                      return Json(true);
                  }));
    router.handle("os_get_extra_resources",
                  with_app([](AppHandle& app, const Args&) -> Result<Json> {
                      auto folder = app.resource_dir();
                      if (!folder) return AppError::io("获取资源目录失败: " + folder.error().text());
                      return Json(folder->string());
                  }));
    router.handle("os_exit", with_app([](AppHandle& app, const Args&) -> Result<Json> {
                      app.exit(0);
                      return Json(nullptr);
                  }));
    router.handle("os_open_external", with_app([](AppHandle& app, const Args& args) -> Result<Json> {
                      auto opened = app.open_with_default_handler(args.get<std::string>("url"));
                      if (!opened) return AppError::io("打开URL失败: " + opened.error().text());
                      return Json(nullptr);
                  }));
}

}  // namespace tv
