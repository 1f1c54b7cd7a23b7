// Whether a window's program still handles its events: the _NET_WM_PING round trip.
#pragma once

#include <chrono>

#include "app/platform/windows.h"

namespace tv::platform {

enum class PingAnswer { Answered, NoAnswer, NoPingProtocol, Gone };

// Sends the window a ping and waits up to `limit` for its answer on the root window.
PingAnswer ping_window(WindowHandle window, std::chrono::milliseconds limit);

}  // namespace tv::platform
