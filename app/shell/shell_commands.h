// Registration of the command families that the shell itself serves. Each family binds its own
// rows of the command table; register_shell_commands binds them all.
#pragma once

#include "app/shell/router.h"

namespace tv {

// setting_get, setting_update.
void register_setting_commands(Router& router);
// manual_list, manual_get, manual_create, manual_update, manual_delete, manual_batch_create,
// manual_batch_delete.
void register_manual_commands(Router& router);

void register_shell_commands(Router& router);

}  // namespace tv
