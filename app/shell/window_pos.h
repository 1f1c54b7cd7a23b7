// The main window's saved place and float size: restored at start, recorded from window events and
// written to "window-pos.json" half a second after the last change (one write per drag).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shell/app_error.h"
#include "app/shell/window_pos_rules.h"

namespace tv {

// The main window as the desktop shell offers it. Calls may come from any thread; the shell
// carries them to the window's event loop. A failure carries the shell's own description.
class ShellWindow {
  public:
    virtual ~ShellWindow() = default;

    virtual Result<double> scale_factor() = 0;
    virtual Result<PhysicalSize> inner_size() = 0;
    virtual Result<PhysicalPoint> outer_position() = 0;
    virtual Result<PhysicalSize> outer_size() = 0;
    virtual Result<std::vector<ScreenRect>> monitors() = 0;
    // None when the display names no primary monitor.
    virtual Result<std::optional<ScreenRect>> primary_monitor() = 0;

    virtual Result<void> set_inner_size(PhysicalSize size) = 0;
    virtual Result<void> set_logical_size(LogicalSize size) = 0;
    virtual Result<void> set_min_logical_size(LogicalSize size) = 0;
    virtual Result<void> set_outer_position(PhysicalPoint position) = 0;
    virtual Result<void> set_resizable(bool resizable) = 0;
    virtual Result<void> center() = 0;
    virtual Result<void> show() = 0;
    virtual Result<void> set_zoom_factor(double factor) = 0;
    virtual Result<void> set_always_on_top(bool on_top) = 0;
};

struct WindowEvent {
    enum class Kind { Resized, Moved, CloseRequested, Destroyed };
    Kind kind;
    PhysicalSize size;       // Resized: the new inner size
    PhysicalPoint position;  // Moved: the new outer position
};

// The saved window state of one run. Each item has its own lock, never two held at once; saves
// are serialised and replace the file through a temporary one, so a reader never sees half a file
// and the last save always writes the latest state.
class WindowPosStore {
  public:
    explicit WindowPosStore(std::chrono::milliseconds save_delay = std::chrono::milliseconds(500));

    // Sets the file once; later calls keep the first path.
    void set_state_file(const std::filesystem::path& path);
    bool has_state_file() const;
    // Reads the file into the document; a missing or broken file leaves none (null).
    void load();

    // A copy of the document: a JSON object, or null when there is none.
    nlohmann::json document() const;
    // Changes the document under its lock; `change` must not call back into the store.
    void update_document(const std::function<void(nlohmann::json&)>& change);

    void record_position(PhysicalPoint position);
    void record_float_size(PhysicalSize size);

    // Writes the file when no later change is scheduled within the save delay.
    void schedule_save();
    // Writes the file now; a failure is logged and the next save tries again.
    void save_window_pos();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// Sizes, places and shows the hidden main window from the saved state. `data_dir` is the
// application data folder, none when it could not be found (then nothing is recorded).
void restore_window_pos(WindowPosStore& store, ShellWindow& window,
                        const std::optional<std::filesystem::path>& data_dir,
                        LogicalSize normal_layout);

// Records a move or a float-mode resize of the main window; a close writes the file at once.
void on_main_window_event(WindowPosStore& store, ShellWindow& window, const WindowEvent& event);

}  // namespace tv
