// The sixteen file commands of the interface, over the paths it names. Opening a path and showing
// it in the file manager are the desktop's, handed in when the commands are bound.
#pragma once

#include <functional>
#include <string>

#include "app/shell/app_error.h"
#include "app/shell/router.h"

namespace tv {

struct DesktopOpeners {
    // Opens the path with its default application; the opener's text on failure.
    std::function<Result<void>(const std::string& path)> open_path;
    // Shows the item selected in a window of the file manager; the opener's text on failure.
    std::function<Result<void>(const std::string& path)> show_item_in_folder;
};

// file_read_binary_file, file_write_binary_file, file_read_json_file, file_write_json_file,
// file_write_text_file, file_copy_file, file_get_stats, file_read_directory, file_exists,
// file_create_directory, file_delete_file, file_delete_directory, file_get_file_name,
// file_join_path, file_show_item_in_folder, file_open_path.
void register_file_commands(Router& router, DesktopOpeners openers);

}  // namespace tv
