// The clipboard service of the pages: text, and images as RGBA pixels.
#pragma once

#include <string_view>

#include "app/desktop/service_args.h"

namespace tv {

// Replaces the clipboard's content with `text` and hands it to the clipboard manager, so it stays
// after the program ends. Main thread.
Result<void> write_clipboard_text(std::string_view text);

// `command` is the part after "plugin:clipboard-manager|". Runs on the main thread; the reply
// may come later, once the clipboard's owner has answered.
void call_clipboard_service(std::string_view command, const nlohmann::json& args,
                            ServiceReply reply);

}  // namespace tv
