// The file dialogs of the pages and of the commands: open (files or folders, one or many) and save.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/desktop/service_args.h"
#include "app/shell/file_dialog.h"

namespace tv {

// Shows the system's file dialog on the main thread; `answered` gets the chosen paths once the
// user closes it (empty when cancelled). Each extension of a filter matches in any case.
void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      const std::optional<std::filesystem::path>& start_folder,
                      std::function<void(FileDialogAnswer)> answered);

// `command` is the part after "plugin:dialog|"; the options are under "options" (`title`,
// `defaultPath`, `filters` of {`name`, `extensions`}, `multiple`, `directory`). The reply comes
// when the user closes the dialog: the chosen path, a list of paths, or null when cancelled.
void call_dialog_service(GtkWindow* parent, std::string_view command, const nlohmann::json& args,
                         ServiceReply reply);

}  // namespace tv
