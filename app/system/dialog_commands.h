// The system's file dialogs for the interface: pick one file, several files or a folder, and
// two save dialogs. Each dialog runs as a blocking task that the command waits for.
#pragma once

#include "app/shell/file_dialog.h"
#include "app/shell/router.h"

namespace tv {

// The save dialog that `dialog_show_save_dialog` opens for its "options" value: title "保存文件"
// unless a string is given, an initial name from a string `defaultPath`, and one filter per
// object of `filters` that has a string `name` and an array `extensions` (its strings kept).
FileDialogRequest save_dialog_request(const Json* options);

// effect_select_file, effect_select_files, effect_select_directory, effect_select_save_file,
// dialog_show_save_dialog.
void register_dialog_commands(Router& router);

}  // namespace tv
