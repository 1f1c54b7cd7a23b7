// The running engine: engine_start, engine_send, engine_destroy and engine_is_alive over the
// engine slot of the application state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/shell/app_handle.h"
#include "app/shell/app_state.h"
#include "app/shell/router.h"

namespace tv {

// The timeout of the stop when the application state is released.
inline constexpr int kStopAtReleaseMs = 800;
// The timeout of the stop when an engine is replaced or destroyed.
inline constexpr int kStopMs = 3000;

struct EngineStartResult {
    bool ok = false;
    std::optional<std::string> message;            // set when ok is false
    std::optional<std::string> detected_protocol;  // set when ok is true
};

// Keys in sorted order: detectedProtocol, message, ok.
Json engine_start_json(const EngineStartResult& result);

// The operations below run with the slot's lock held by the caller.

// Stops a held engine, then starts the configured one; a failed start leaves the slot empty.
EngineStartResult start_engine(EngineSlot& slot, const Json& config, AppHandle& app);
// Writes one command line; "引擎未运行" with an empty slot. A failed write empties the slot when
// the engine has ended.
Result<void> send_engine_command(EngineSlot& slot, std::string_view command);
void destroy_engine(EngineSlot& slot);
// Whether the held engine still runs; an ended one leaves the slot.
bool engine_is_alive(EngineSlot& slot);

// engine_start, engine_send, engine_destroy, engine_is_alive.
void register_engine_process_commands(Router& router);

}  // namespace tv
