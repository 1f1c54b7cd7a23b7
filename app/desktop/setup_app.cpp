// The set-up step: the main window, the managed state, the global shortcut, deep links and the
// start-up hand-over of game-record files. Steps of subsystems not in this program yet are added
// by them in their place.
#include <system_error>
#include <thread>

#include "app/books/book_library.h"
#include "app/desktop/call_message.h"
#include "app/desktop/deep_link.h"
#include "app/desktop/desktop_app.h"
#include "app/desktop/file_handover.h"
#include "app/desktop/float_frame.h"
#include "app/desktop/main_thread.h"
#include "app/desktop/shell_window_gtk.h"
#include "app/detect/detect_commands.h"
#include "app/engine_host/engine_list.h"
#include "app/shell/crash_log.h"
#include "app/shell/exe_dir.h"
#include "app/shell/float_mode.h"
#include "app/shell/log.h"
#include "app/system/window_preset.h"

namespace tv {

Result<void> DesktopApp::setup_app() {
    std::string title = config_.product_name.value_or("Tolvane象棋");

    // Both a booted bundle and the embedded files are served at the scheme's root.
    select_boot_web_bundle(*bundles_);
    WindowPreset preset = main_window_config(config_.windows, true);

    WebKitWebContext* context = create_web_context(WebContextSpec{
        dirs_.local_data / "EBWebView", dirs_.cache / "EBWebView", launch_.automation,
        [bundles = bundles_](std::string_view uri) { return web_bundle_serve(*bundles, uri); }});
    WebKitUserContentManager* content = create_content_manager();
    MainWindowSpec spec{title,
                        std::string(kAppPageUri),
                        static_cast<int>(preset.width),
                        static_cast<int>(preset.height),
                        static_cast<int>(preset.min_width),
                        static_cast<int>(preset.min_height),
                        static_cast<int>(preset.max_width),
                        static_cast<int>(preset.max_height),
                        launch_.automation};
    main_ = create_main_window(context, content, spec, [this] { events_.reset(); });
    g_signal_connect(main_.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<DesktopApp*>(self)->quit(0);
                     }),
                     this);

    install_crash_hook(exe_dir() / "logs");

    state_ = new_app_state(dirs_.data, &runtime_);
    router_.manage(state_);

    auto resources = resource_dir();
    if (!resources) fatal("无法获取资源目录");
    merge_engine_list_at_startup(*state_, *resources);
    if (auto filled = fill_library_at_startup(state_->library_store, *resources); !filled) {
        fatal("扫描开局库失败: " + filled.error().debug());
    }
    if (auto detect = build_detect_state(*state_, dirs_.data / "storage"); !detect) {
        fatal(detect.error().message);
    }

    std::error_code ec;
    PathContext paths{dirs_, exe_dir(), std::filesystem::current_path(ec)};
    services_ = std::make_unique<ShellServices>(
        main_.window, main_.view, events_,
        AppIdentity{config_.identifier, config_.product_name.value_or(title), config_.version},
        paths,
        ShellServices::Hooks{[this](int code) { quit(code); }, [this] { restart_application(); }});
    channel_ =
        std::make_unique<CommandChannel>(content, main_.view, main_.window, router_, *services_);

    shortcuts_ = std::make_unique<GlobalShortcuts>(
        [this](const Shortcut& s, ShortcutState st) { on_bridge_toggle_shortcut(s, st); });
    if (auto grabbed = shortcuts_->register_shortcut(bridge_shortcut_); !grabbed) {
        log_warn("F5 全局快捷键注册失败（可能有实例已在运行）: " + grabbed.error().text());
    }

    show_main_window();
    spawn_web_bundle_boot_confirm(bundles_);

    if (auto registered = register_deep_link_handler(config_.identifier, title,
                                                     config_.deep_link.desktop_schemes);
        !registered) {
        log_warn("深度链接注册失败: " + registered.error().text());
    }

    spawn_startup_handover();
    return {};
}

// The place of the main window's saved geometry: restored here before it is first shown.
void DesktopApp::show_main_window() {
    install_float_frame_subclass(main_.window, main_window_->frame);
    WindowPreset preset = main_window_config(config_.windows, true);
    restore_main_window(main_window_, main_.window, main_.view, dirs_.data,
                        {preset.width, preset.height});
}

void DesktopApp::spawn_startup_handover() {
    std::vector<std::string> args(launch_.args.begin() + (launch_.args.empty() ? 0 : 1),
                                  launch_.args.end());
    auto paths = game_record_paths(args);
    auto urls = deep_link_urls(args);
    if (paths.empty() && urls.empty()) return;
    try {
        std::thread([this, paths = std::move(paths), urls = std::move(urls)] {
            emit_startup_file_opened(paths, urls);
        }).detach();
    } catch (const std::system_error& e) {
        fatal(std::string("failed to spawn thread: ") + e.what());
    }
}

void DesktopApp::emit_startup_file_opened(std::vector<std::string> paths,
                                          std::vector<std::string> urls) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The page may not listen yet half a second after start; what nobody received waits for the
    // first listener of "file-opened".
    run_on_main_thread([this, paths = std::move(paths), urls = std::move(urls)] {
        if (!main_.window) return;
        if (!paths.empty()) events_.emit_or_hold("file-opened", Json(paths));
        if (!urls.empty()) {
            log_info("通过文件关联打开: " + Json(urls).dump());
            events_.emit_or_hold("file-opened", Json(urls));
        }
    });
}

}  // namespace tv
