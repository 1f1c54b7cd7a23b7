// The managed application state that command handlers share: the four parts of the JSON store,
// each behind its own lock, the slot of the running engine and the detection record.
#pragma once

#include <filesystem>
#include <memory>
#include <utility>
#include <variant>

#include "app/shell/async_mutex.h"
#include "app/shell/guarded.h"
#include "app/shell/json_store.h"

namespace tv {

// The running engine process; defined by the engine host, which also gives each process the
// deleter that stops it when the slot lets go of it.
struct EngineProcess;

struct EngineSlot {
    EngineSlot() = default;
    EngineSlot(const EngineSlot&) = delete;
    EngineSlot& operator=(const EngineSlot&) = delete;
    // A held engine is stopped before the state lets go of it.
    ~EngineSlot() {
        if (process && stop_at_release) stop_at_release(*process);
    }

    AsyncMutex lock;
    std::shared_ptr<EngineProcess> process;  // read and changed only while `lock` is held
    // Set by the engine host with each engine it places here.
    void (*stop_at_release)(EngineProcess&) = nullptr;
};

// The detection record; defined by board detection, placed here by the set-up step.
struct DetectState;

struct DetectSlot {
    AsyncMutex lock;
    std::shared_ptr<DetectState> state;  // read and changed only while `lock` is held
};

struct AppState {
    AppState(JsonStore setting, JsonStore engine, JsonStore library, JsonStore manual)
        : setting_store(std::move(setting)),
          engine_store(std::move(engine)),
          library_store(std::move(library)),
          manual_store(std::move(manual)) {}

    Guarded<JsonStore> setting_store;
    Guarded<JsonStore> engine_store;
    Guarded<JsonStore> library_store;
    Guarded<JsonStore> manual_store;
    EngineSlot engine;
    DetectSlot detect;
    // Serialises the opening-book commands; guards no data.
    Guarded<std::monostate> book_lock;
};

// Creates "storage" under `base_dir` (a failure is left to the first save) and opens the parts
// "setting", "engine", "library" and "manual" over their defaults. Never fails.
std::shared_ptr<AppState> new_app_state(const std::filesystem::path& base_dir,
                                        Runtime* runtime = nullptr);

}  // namespace tv
