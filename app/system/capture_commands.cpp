#include "app/system/capture_commands.h"

#include "app/automation/target_window.h"
#include "app/capture/capture_chain.h"
#include "app/capture/session.h"

namespace tv {

void register_capture_commands(Router& router) {
    router.handle("wgc_session_acquire",
                  [](const CommandContext&, const Args& args) -> Result<Json> {
                      acquire_wgc_session(args.get<std::int64_t>("hwnd"));
                      return Json(nullptr);
                  });
    router.handle("wgc_session_release",
                  [](const CommandContext&, const Args& args) -> Result<Json> {
                      release_wgc_session(args.get<std::int64_t>("hwnd"));
                      return Json(nullptr);
                  });
    router.handle("os_capture_screen",
                  [](const CommandContext& context, const Args& args) -> Result<Json> {
                      Json options = args.find<Json>("options").value_or(Json());
                      std::optional<WindowHandle> window;
                      if (options.is_object() && options.contains("hwnd"))
                          window = json_handle(options["hwnd"]);
                      if (!window || *window == 0) return AppError::bad_request("缺少 hwnd 参数");
                      auto captured = context.runtime.run_blocking(
                          [handle = *window] { return capture_window_jpeg_base64(handle); });
                      if (!captured)
                          return AppError::io("截屏任务失败: " + captured.error().text());
                      if (!*captured) return std::move(*captured).error();
                      return Json{{"base64", std::move(**captured)}};
                  });
}

}  // namespace tv
