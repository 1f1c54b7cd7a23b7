// The scripts the shell puts into its pages, and the names that tie them to the native side.
#pragma once

#include <string_view>

namespace tv {

// The isolated script world that alone reaches the native message handler.
inline constexpr std::string_view kBridgeWorld = "tv-shell";
// The message handler, registered in that world only.
inline constexpr std::string_view kBridgeHandler = "tvshell";

// Page world, top frame: `window.tvShell` with `invoke(name, args)`, `listen(event, handler)`
// and `emit(event, payload)`.
extern const char* const kPageBridgeScript;
// Bridge world, top frame: relays the page's calls to the native handler and the replies back,
// and turns a press on an element marked `data-drag-region` into a window drag.
extern const char* const kRelayScript;
// Page world: cancels the web view's built-in shortcuts and its context menu.
extern const char* const kSuppressDefaultsScript;

}  // namespace tv
