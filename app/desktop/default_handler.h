// Opening addresses and paths with the system's default handler, never through a shell.
#pragma once

#include <string_view>

#include "app/shell/app_error.h"

namespace tv {

// An address with a scheme goes to its handler unchanged; any other text is a path (relative to
// the working folder), opened as one file:// address. Main thread. Io with GLib's text.
Result<void> open_with_default_handler(std::string_view target);

}  // namespace tv
