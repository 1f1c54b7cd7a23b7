// The desktop program: its managed state, router, main window, services and the hand-over of
// launches, deep links and the global shortcut to the interface.
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config/builtin_config.h"
#include "app/desktop/command_channel.h"
#include "app/desktop/event_hub.h"
#include "app/desktop/global_shortcut.h"
#include "app/desktop/shell_services.h"
#include "app/desktop/single_instance.h"
#include "app/desktop/web_view.h"
#include "app/shell/app_handle.h"
#include "app/shell/main_window_state.h"
#include "app/shell/router.h"
#include "app/shell/runtime.h"
#include "app/updates/web_boot.h"

namespace tv {

struct LaunchOptions {
    std::vector<std::string> args;  // the program path first
    bool automation = false;        // "--automation": a WebDriver session may drive the window
};

class DesktopApp : public AppHandle {
  public:
    DesktopApp(LaunchOptions launch, BuiltinConfig config, int instance_fd);
    ~DesktopApp() override;

    // The set-up step, run once on the main thread when the event loop has started.
    Result<void> setup_app();

    // The exit code the event loop ended with.
    int exit_code() const { return exit_code_; }

    std::shared_ptr<AppState> state() const override { return state_; }
    Result<void> emit(std::string_view event, const Json& payload) override;
    Result<void> set_window_size(std::string_view window, double width, double height) override;
    Result<std::filesystem::path> resource_dir() const override;
    Result<void> write_clipboard_text(std::string_view text) override;
    Result<void> open_with_default_handler(std::string_view target) override;
    void exit(int code) override;
    FileDialogAnswer run_file_dialog(const FileDialogRequest& request) override;

    // A second launch's arguments and working folder.
    void on_second_instance(const LaunchRequest& launch);
    // Opened deep-link addresses, as a JSON array of texts.
    void on_deep_link_new_url(const Json& payload);
    void on_bridge_toggle_shortcut(const Shortcut& shortcut, ShortcutState state);

  private:
    void register_commands();
    void listen_for_instances();
    // Stops listening and removes the socket, so a later launch becomes the first instance.
    void release_instance();
    void show_main_window();
    void spawn_startup_handover();
    // The start-up hand-over thread's body: half a second after start, the launch's game-record
    // paths and deep-link addresses reach the page as "file-opened".
    void emit_startup_file_opened(std::vector<std::string> paths, std::vector<std::string> urls);
    void quit(int code);
    void restart_application();

    LaunchOptions launch_;
    BuiltinConfig config_;
    AppBaseDirs dirs_;
    int instance_fd_;
    unsigned instance_watch_ = 0;
    int exit_code_ = 0;
    // Set when the event loop is asked to end; what waits for the loop then gives up.
    std::atomic<bool> loop_ended_ = false;

    Runtime runtime_;
    Router router_;
    std::shared_ptr<WebBundles> bundles_;
    std::shared_ptr<AppState> state_;
    EventHub events_;
    Shortcut bridge_shortcut_ = bridge_toggle_shortcut();

    MainWindow main_;
    // Shared with the window's signal handlers and the window commands, which may outlive this.
    std::shared_ptr<MainWindowState> main_window_ = std::make_shared<MainWindowState>();
    std::unique_ptr<ShellServices> services_;
    std::unique_ptr<CommandChannel> channel_;
    std::unique_ptr<GlobalShortcuts> shortcuts_;
};

// Ends the process through the terminate handler, which the crash hook owns once set-up has
// installed it; before that the message reaches standard error only.
[[noreturn]] void fatal(const std::string& message);

// The program's entry: start-up, set-up and the event loop; returns the exit code.
int run(int argc, char** argv);

}  // namespace tv
