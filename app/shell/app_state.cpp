#include "app/shell/app_state.h"

#include <system_error>

namespace tv {

std::shared_ptr<AppState> new_app_state(const std::filesystem::path& base_dir, Runtime* runtime) {
    std::filesystem::path storage = base_dir / "storage";
    std::error_code ignored;
    std::filesystem::create_directories(storage, ignored);
    // Opened one after another, in the order of the table of parts.
    JsonStore setting = json_store_open("setting", storage, Json::object());
    JsonStore engine = json_store_open("engine", storage, {{"engines", Json::array()}});
    JsonStore library = json_store_open("library", storage, {{"localLibraries", Json::array()}});
    JsonStore manual = json_store_open("manual", storage, {{"manuals", Json::array()}});
    auto state = std::make_shared<AppState>(std::move(setting), std::move(engine),
                                            std::move(library), std::move(manual));
    state->engine.lock.set_runtime(runtime);
    state->detect.lock.set_runtime(runtime);
    return state;
}

}  // namespace tv
