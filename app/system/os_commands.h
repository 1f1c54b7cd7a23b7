// Facts about the installation and the machine and a few services of the system for the
// interface: folders, memory, rights, a timed wait, the clipboard, the default handler and exit.
#pragma once

#include "app/shell/router.h"

namespace tv {

// os_get_install_dir, os_get_log_dir, os_sleep, os_get_settings, os_get_memory_total,
// os_write_clipboard, os_get_extra_resources, os_exit, os_open_external, os_is_elevated.
void register_os_commands(Router& router);

}  // namespace tv
