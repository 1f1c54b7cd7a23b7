#include "app/system/window_commands.h"

#include <string_view>

#include "app/config/builtin_config.h"
#include "app/shell/main_window_state.h"
#include "app/system/window_preset.h"

namespace tv {

namespace {

constexpr std::string_view kMainLabel = "main";
constexpr LogicalSize kLoginSize{480, 640};

// A window request's outcome as a command answers it: null, or Io with the shell's text.
Result<Json> answer(const Result<void>& outcome) {
    if (!outcome) return AppError::io(outcome.error().text());
    return Json(nullptr);
}

// Gives the window a logical size through the shell, then its resizability, then centres it; the
// first failing step ends the command and the steps before it stay made.
Result<Json> lay_out(AppHandle& app, ShellWindow& window, LogicalSize size, bool resizable) {
    if (auto sized = app.set_window_size(kMainLabel, size.width, size.height); !sized) {
        return AppError::io(sized.error().text());
    }
    if (auto set = window.set_resizable(resizable); !set) return answer(set);
    return answer(window.center());
}

std::optional<double> scale_of(ShellWindow& window) {
    auto scale = window.scale_factor();
    return scale ? std::optional(*scale) : std::nullopt;
}

// A command on the main window, answering null when there is none.
template <class Body>
Handler on_main_window(std::shared_ptr<MainWindowState> main, Body body) {
    return [main, body](const CommandContext& context, const Args& args) -> Result<Json> {
        auto window = main->window();
        if (!window || !context.app) return Json(nullptr);
        return body(*context.app, *window, args);
    };
}

}  // namespace

void register_window_commands(Router& router, std::shared_ptr<MainWindowState> main) {
    router.handle("effect_restore_window",
                  on_main_window(main, [](AppHandle& app, ShellWindow& window, const Args& args) {
                      bool jieqi = args.find<bool>("jieqi").value_or(true);
                      WindowPreset preset = main_window_config(builtin_config().windows, jieqi);
                      return lay_out(app, window, {preset.width, preset.height}, true);
                  }));

    router.handle("effect_login_window",
                  on_main_window(main, [](AppHandle& app, ShellWindow& window, const Args&) {
                      return lay_out(app, window, kLoginSize, false);
                  }));

    router.handle("effect_set_zoom_factor",
                  on_main_window(main, [](AppHandle&, ShellWindow& window, const Args& args) {
                      return answer(window.set_zoom_factor(args.get<double>("factor")));
                  }));

    router.handle("os_set_window_size",
                  on_main_window(main, [](AppHandle& app, ShellWindow&, const Args& args) {
                      return answer(app.set_window_size(kMainLabel, args.get<double>("width"),
                                                        args.get<double>("height")));
                  }));

    router.handle("os_get_window_size", [main](const CommandContext&, const Args&) -> Result<Json> {
        auto window = main->window();
        if (!window) return AppError::bad_request("未找到主窗口");
        auto inner = window->inner_size();
        if (!inner) return AppError::io(inner.error().text());
        double scale = usable_scale(scale_of(*window));
        return Json{{"width", inner->width / scale}, {"height", inner->height / scale}};
    });

    router.handle("os_set_always_on_top",
                  on_main_window(main, [](AppHandle&, ShellWindow& window, const Args& args) {
                      return answer(window.set_always_on_top(args.get<bool>("flag")));
                  }));

    router.handle(
        "os_get_float_width",
        on_main_window(main, [main](AppHandle&, ShellWindow& window, const Args&) -> Result<Json> {
            auto width = float_width(main->store.document(), scale_of(window));
            return width ? Json(*width) : Json(nullptr);
        }));

    router.handle("os_get_window_state",
                  [main](const CommandContext&, const Args&) -> Result<Json> {
                      return window_state_json(main->store.document());
                  });

    router.handle(
        "os_save_window_state", [main](const CommandContext&, const Args& args) -> Result<Json> {
            auto window = main->window();
            set_float_mode(main->store, main->frame, window.get(), args.get<bool>("floatMode"),
                           args.get<bool>("floatBoardVisible"), args.get<double>("chromeHeight"));
            return Json(nullptr);
        });
}

}  // namespace tv
