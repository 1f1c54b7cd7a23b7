// The detection commands and the set-up step that builds their record.
#pragma once

#include <filesystem>

#include "app/shell/app_state.h"
#include "app/shell/router.h"

namespace tv {

// Reads "vision.json" of the storage folder (a malformed one is a WARN line and leaves the
// settings unset) and places the detection record into the state. Fails only when the HTTP
// client cannot be made: "failed to build the HTTP client: " and libcurl's text.
Result<void> build_detect_state(AppState& state, const std::filesystem::path& storage);

// Binds `detect_set_server`, `detect_detect_board`, `detect_detect_board_file`, the frame
// cache's commands, frame recognition, the board picker and the board probe. Each holds the
// record's lock across its exchange; a waiting call holds no thread, and the body runs on the
// blocking pool.
void register_detect_commands(Router& router);

}  // namespace tv
