// What command handlers may ask of the desktop shell. The desktop program implements it; the
// handle outlives every command.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "app/shell/app_error.h"
#include "app/shell/exe_dir.h"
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

    // The folder of the application's resources (builtin presets, books). On Linux it is the
    // program's own folder; the error carries the shell's text.
    virtual Result<std::filesystem::path> resource_dir() const { return exe_dir(); }
};

}  // namespace tv
