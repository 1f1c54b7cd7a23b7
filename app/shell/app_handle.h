// What command handlers may ask of the desktop shell. The desktop program implements it; the
// handle outlives every command.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "app/shell/app_error.h"
#include "app/shell/file_dialog.h"
#include "app/shell/json_store.h"

namespace tv {
struct AppState;
}

namespace tv {

class AppHandle {
  public:
    virtual ~AppHandle() = default;

    // The managed state, for code that holds only the handle (the blocking pool); null before
    // the set-up step has built it.
    virtual std::shared_ptr<AppState> state() const = 0;

    // Sends `event` with `payload` to every page of the interface.
    virtual Result<void> emit(std::string_view event, const Json& payload) = 0;

    // Gives the application window labelled `window` the logical size width x height (before the
    // monitor's scale factor). Io, with the shell's own text, when the shell refuses.
    virtual Result<void> set_window_size(std::string_view window, double width, double height) = 0;

    // The folder of the application's resources (presets, books), as the shell's path service
    // reports it; Io with the service's text when it cannot.
    virtual Result<std::filesystem::path> resource_dir() const = 0;

    // Replaces the clipboard's content with `text`; Io with the clipboard's own text on failure.
    virtual Result<void> write_clipboard_text(std::string_view text) = 0;

    // Opens an address, or a path, with the system's default handler; never through a shell.
    // Io with the opener's text when no handler can be started.
    virtual Result<void> open_with_default_handler(std::string_view target) = 0;

    // Asks the shell to end the application with `code`; returns at once.
    virtual void exit(int code) = 0;

    // Shows a dialog and waits until the user closes it. Called on a thread of the blocking
    // pool, never on the thread of the window event loop.
    virtual FileDialogAnswer run_file_dialog(const FileDialogRequest& request) = 0;
};

// The resource folder of the shell behind `app`; "获取资源目录失败: " + the shell's text (Io) when
// it refuses or no shell is there.
Result<std::filesystem::path> app_resource_dir(const AppHandle* app);

}  // namespace tv
