#include "app/shell/shell_commands.h"

namespace tv {

void register_shell_commands(Router& router) {
    register_setting_commands(router);
    register_manual_commands(router);
}

}  // namespace tv
