#include "app/desktop/desktop_app.h"

#include <glib-unix.h>
#include <unistd.h>

#include <future>

#include "app/automation/message_box_commands.h"
#include "app/automation/message_click.h"
#include "app/automation/mouse_input.h"
#include "app/automation/template_commands.h"
#include "app/books/book_commands.h"
#include "app/books/manual_commands.h"
#include "app/desktop/app_dirs.h"
#include "app/desktop/file_handover.h"
#include "app/desktop/main_thread.h"
#include "app/desktop/show_in_folder.h"
#include "app/detect/detect_commands.h"
#include "app/engine_host/engine_commands.h"
#include "app/engine_host/engine_list.h"
#include "app/engine_host/engine_probe.h"
#include "app/schemes/scheme_commands.h"
#include "app/schemes/scheme_file.h"
#include "app/shell/log.h"
#include "app/system/capture_commands.h"
#include "app/system/dialog_commands.h"
#include "app/system/file_commands.h"
#include "app/system/os_commands.h"
#include "app/system/other_window_commands.h"
#include "app/system/setting_commands.h"
#include "app/system/window_commands.h"
#include "app/updates/updater_commands.h"
#include "app/updates/web_commands.h"

namespace tv {
namespace {

bool on_main_thread() {
    return g_main_context_is_owner(g_main_context_default());
}

}  // namespace

DesktopApp::DesktopApp(LaunchOptions launch, BuiltinConfig config, int instance_fd)
    : launch_(std::move(launch)),
      config_(std::move(config)),
      dirs_(app_base_dirs(config_.identifier)),
      instance_fd_(instance_fd),
      router_(runtime_),
      events_([this](const std::string& event, const Json& payload,
                     std::optional<std::uint64_t> listener) {
          auto deliver = [this, event, payload, listener] {
              if (main_.view) deliver_event(main_.view, event, payload, listener);
          };
          if (on_main_thread()) return deliver();
          run_on_main_thread(std::move(deliver));
      }) {
    auto data = dirs_.data;
    bundles_ = std::make_shared<WebBundles>(
        program_web_bundle_host([data]() -> Result<std::filesystem::path> { return data; },
                                [this] { run_on_main_thread([this] { restart_application(); }); }));
    register_commands();
    listen_for_instances();
}

DesktopApp::~DesktopApp() {
    // A held engine is stopped while the handle its output is relayed to still exists.
    router_.manage(nullptr);
    state_.reset();
    release_instance();
}

void DesktopApp::release_instance() {
    if (instance_watch_) g_source_remove(std::exchange(instance_watch_, 0));
    if (instance_fd_ >= 0) {
        ::close(std::exchange(instance_fd_, -1));
        ::unlink(single_instance_socket_path(config_.identifier).c_str());
    }
}

void DesktopApp::register_commands() {
    register_setting_commands(router_);
    register_manual_commands(router_);
    register_web_bundle_commands(router_, bundles_);
    register_updater_commands(router_, bundles_);
    register_window_commands(router_, main_window_);
    // A path is always opened as a file:// address, so no text in it can name something else.
    auto open_path = [this](const std::string& path) {
        return open_with_default_handler(file_uri_for_path(path));
    };
    register_file_commands(router_, {open_path, [open_path](const std::string& path) {
                                         return show_item_in_folder(path, open_path);
                                     }});
    register_os_commands(router_);
    register_other_window_commands(router_);
    register_capture_commands(router_);
    register_message_box_commands(router_);
    register_message_click_commands(router_);
    register_mouse_input_commands(router_);
    register_template_commands(router_);
    register_dialog_commands(router_);
    register_scheme_commands(router_, schemes_dir());
    register_book_commands(router_, book_cache());
    register_engine_process_commands(router_);
    register_detect_commands(router_);
    register_engine_probe_command(router_);
    register_engine_list_commands(router_);
    router_.set_app(this);
}

void DesktopApp::listen_for_instances() {
    if (instance_fd_ < 0) return;
    instance_watch_ = g_unix_fd_add(
        instance_fd_, G_IO_IN,
        [](gint fd, GIOCondition, gpointer self) -> gboolean {
            if (auto launch = accept_launch(fd)) {
                static_cast<DesktopApp*>(self)->on_second_instance(*launch);
            }
            return G_SOURCE_CONTINUE;
        },
        this);
}

Result<void> DesktopApp::emit(std::string_view event, const Json& payload) {
    events_.emit(std::string(event), payload);
    return {};
}

Result<void> DesktopApp::set_window_size(std::string_view window, double width, double height) {
    if (window != "main") return AppError::io("window not found: " + std::string(window));
    auto resize = [this, width, height] {
        if (!main_.window) return false;
        gtk_window_resize(main_.window, static_cast<int>(width), static_cast<int>(height));
        return true;
    };
    bool done;
    if (on_main_thread()) {
        done = resize();
    } else {
        auto task = std::make_shared<std::packaged_task<bool()>>(resize);
        auto result = task->get_future();
        run_on_main_thread([task] { (*task)(); });
        done = result.get();
    }
    if (!done) return AppError::io("window not found: main");
    return {};
}

void DesktopApp::on_second_instance(const LaunchRequest& launch) {
    if (!main_.window) return;
    gtk_window_deiconify(main_.window);
    gtk_widget_show(GTK_WIDGET(main_.window));
    gtk_window_present(main_.window);
    auto paths = game_record_paths_from(launch.args, launch.cwd);
    if (!paths.empty()) events_.emit("file-opened", Json(paths));
    auto urls = deep_link_urls(launch.args);
    if (!urls.empty()) on_deep_link_new_url(Json(urls));
}

void DesktopApp::on_deep_link_new_url(const Json& payload) {
    if (!payload.is_array()) return;
    std::vector<std::string> urls;
    for (const auto& url : payload) {
        if (!url.is_string()) return;
        urls.push_back(url.get<std::string>());
    }
    log_info("通过文件关联打开: " + Json(urls).dump());
    if (main_.window) events_.emit("file-opened", Json(urls));
}

void DesktopApp::on_bridge_toggle_shortcut(const Shortcut& shortcut, ShortcutState state) {
    if (shortcut == bridge_shortcut_ && state == ShortcutState::Pressed) {
        events_.emit("bridge-toggle", nullptr);
    }
}

void DesktopApp::quit(int code) {
    exit_code_ = code;
    loop_ended_ = true;
    gtk_main_quit();
}

void DesktopApp::restart_application() {
    // The new process must find the single-instance socket free, or it would hand itself over,
    // and Ctrl+F5 free, or it would run without the shortcut.
    release_instance();
    shortcuts_.reset();
    std::vector<char*> argv;
    std::string exe = "/proc/self/exe";
    argv.push_back(exe.data());
    for (std::size_t i = 1; i < launch_.args.size(); ++i) argv.push_back(launch_.args[i].data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                       &error)) {
        log_error(std::string("重启失败: ") + (error ? error->message : ""));
        g_clear_error(&error);
    }
    quit(0);
}

}  // namespace tv
