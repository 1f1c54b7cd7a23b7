// Whether a window's program still handles its events: the _NET_WM_PING round trip.
#pragma once

#include <chrono>
#include <functional>

#include "app/platform/windows.h"

// Xlib's Display, named without its header (whose macros clash with names elsewhere).
struct _XDisplay;

namespace tv::platform {

enum class PingAnswer { Answered, NoAnswer, NoPingProtocol, Gone };

// Sends the window a ping and waits up to `limit` for its answer on the root window. `first`,
// when given, sends its own requests on the ping's connection just before the ping, so that
// the answer shows the program has handled them; its false counts as Gone.
PingAnswer ping_window(WindowHandle window, std::chrono::milliseconds limit,
                       const std::function<bool(_XDisplay*)>& first = {});

}  // namespace tv::platform
