// The main window's saved place and float size: restored at start, recorded from window events and
// written to "window-pos.json" half a second after the last change (one write per drag).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/shell/shell_window.h"
#include "app/shell/window_pos_rules.h"

namespace tv {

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
