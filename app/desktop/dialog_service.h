// The file dialogs of the pages: open (files or folders, one or many) and save.
#pragma once

#include <gtk/gtk.h>

#include <string_view>

#include "app/desktop/service_args.h"

namespace tv {

// `command` is the part after "plugin:dialog|"; the options are under "options" (`title`,
// `defaultPath`, `filters` of {`name`, `extensions`}, `multiple`, `directory`). The reply comes
// when the user closes the dialog: the chosen path, a list of paths, or null when cancelled.
void call_dialog_service(GtkWindow* parent, std::string_view command, const nlohmann::json& args,
                         ServiceReply reply);

}  // namespace tv
