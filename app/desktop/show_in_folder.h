// Showing an item selected in the desktop's file manager, never through a shell.
#pragma once

#include <functional>
#include <string>

#include "app/shell/app_error.h"

namespace tv {

// The file:// address of `path`, a relative one taken from the working folder.
std::string file_uri_for_path(const std::string& path);

// Asks the session bus's org.freedesktop.FileManager1 to show `path` selected. Without such a
// service, or when it refuses, the folder that holds `path` goes to `open_folder` (the default
// handler) instead. Any thread.
Result<void> show_item_in_folder(
    const std::string& path, const std::function<Result<void>(const std::string&)>& open_folder);

}  // namespace tv
