#include "app/shell/window_pos.h"

#include <atomic>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "app/shell/json_reader.h"
#include "app/shell/log.h"
#include "app/shell/replace_file.h"

namespace tv {

struct WindowPosStore::Shared {
    std::chrono::milliseconds save_delay;

    mutable std::mutex path_mutex;
    std::optional<std::filesystem::path> path;

    mutable std::mutex doc_mutex;
    nlohmann::json doc;  // object or null

    std::mutex position_mutex;
    std::optional<PhysicalPoint> last_position;

    std::mutex float_mutex;
    std::optional<PhysicalSize> float_size;

    std::atomic<std::uint64_t> generation{0};
    std::mutex save_mutex;  // one write at a time, each of the state as it is then

    std::optional<std::filesystem::path> state_file() const {
        std::lock_guard lock(path_mutex);
        return path;
    }

    void save_window_pos() {
        std::lock_guard serialised(save_mutex);
        auto file = state_file();
        if (!file) return;
        std::optional<PhysicalPoint> position;
        {
            std::lock_guard lock(position_mutex);
            position = last_position;
        }
        nlohmann::json copy;
        {
            std::lock_guard lock(doc_mutex);
            copy = doc;
        }
        std::optional<PhysicalSize> size;
        {
            std::lock_guard lock(float_mutex);
            size = float_size;
        }
        auto written =
            replace_file(*file, window_pos_text(window_pos_document(copy, position, size)));
        if (!written) log_warn("窗口状态持久化失败: " + written.error().text());
    }

    // The body of a scheduled save: writes only when no later save was scheduled meanwhile.
    void delayed_window_pos_save(std::uint64_t scheduled) {
        std::this_thread::sleep_for(save_delay);
        if (generation.load() == scheduled) save_window_pos();
    }
};

WindowPosStore::WindowPosStore(std::chrono::milliseconds save_delay)
    : shared_(std::make_shared<Shared>()) {
    shared_->save_delay = save_delay;
}

void WindowPosStore::set_state_file(const std::filesystem::path& path) {
    std::lock_guard lock(shared_->path_mutex);
    if (!shared_->path) shared_->path = path;
}

bool WindowPosStore::has_state_file() const {
    return shared_->state_file().has_value();
}

void WindowPosStore::load() {
    auto file = shared_->state_file();
    if (!file) return;
    auto text = read_text_file(*file);
    nlohmann::json doc = text ? parse_window_pos(*text) : nlohmann::json();  // null: unreadable
    std::lock_guard lock(shared_->doc_mutex);
    shared_->doc = std::move(doc);
}

nlohmann::json WindowPosStore::document() const {
    std::lock_guard lock(shared_->doc_mutex);
    return shared_->doc;
}

void WindowPosStore::update_document(const std::function<void(nlohmann::json&)>& change) {
    std::lock_guard lock(shared_->doc_mutex);
    change(shared_->doc);
}

void WindowPosStore::record_position(PhysicalPoint position) {
    std::lock_guard lock(shared_->position_mutex);
    shared_->last_position = position;
}

void WindowPosStore::record_float_size(PhysicalSize size) {
    std::lock_guard lock(shared_->float_mutex);
    shared_->float_size = size;
}

void WindowPosStore::schedule_save() {
    std::uint64_t generation = ++shared_->generation;
    try {
        std::thread([shared = shared_, generation] {
            shared->delayed_window_pos_save(generation);
        }).detach();
    } catch (const std::system_error& error) {
        log_warn(std::string("窗口状态持久化失败: ") + error.what());
    }
}

void WindowPosStore::save_window_pos() {
    shared_->save_window_pos();
}

namespace {

// Moves a window that would open off every monitor to the middle of the primary one.
void keep_visible(ShellWindow& window) {
    auto position = window.outer_position();
    auto size = window.outer_size();
    auto monitors = window.monitors();
    if (position && size && monitors && window_visible({*position, *size}, *monitors)) return;
    auto primary = window.primary_monitor();
    if (!primary || !*primary || !size) return;
    (void)window.set_outer_position(centred_position(**primary, *size));
}

}  // namespace

void restore_window_pos(WindowPosStore& store, ShellWindow& window,
                        const std::optional<std::filesystem::path>& data_dir,
                        LogicalSize normal_layout) {
    if (data_dir) {
        store.set_state_file(*data_dir / "window-pos.json");
        store.load();
    }
    nlohmann::json doc = store.document();

    auto scale = window.scale_factor();
    StartSize size =
        start_size(doc, usable_scale(scale ? std::optional(*scale) : std::nullopt), normal_layout);
    if (size.physical) {
        (void)window.set_inner_size(*size.physical);
    } else {
        (void)window.set_logical_size(size.logical);
    }
    if (size.floating) {
        (void)window.set_resizable(true);
        (void)window.set_min_logical_size({kFloatMinWidth, kFloatMinHeight});
    }

    if (auto position = saved_position(doc)) {
        auto moved = window.set_outer_position(*position);
        if (!moved) {
            log_warn("恢复窗口位置失败: " + moved.error().text());
        } else {
            keep_visible(window);
        }
    }
    (void)window.show();
}

void on_main_window_event(WindowPosStore& store, ShellWindow& window, const WindowEvent& event) {
    switch (event.kind) {
        case WindowEvent::Kind::Resized:
            if (event.size.width == 0 || event.size.height == 0) return;
            if (!is_float_mode(store.document())) return;
            store.record_float_size(event.size);
            store.schedule_save();
            return;
        case WindowEvent::Kind::Moved:
            if (!store.has_state_file()) return;
            store.record_position(event.position);
            store.schedule_save();
            return;
        case WindowEvent::Kind::CloseRequested:
        case WindowEvent::Kind::Destroyed:
            if (auto position = window.outer_position()) {
                store.record_position(*position);
                store.save_window_pos();
            }
            return;
    }
}

}  // namespace tv
