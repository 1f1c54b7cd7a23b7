// The interface's settings: setting_get and setting_update on the "setting" part of the store.
#pragma once

#include "app/shell/router.h"

namespace tv {

void register_setting_commands(Router& router);

}  // namespace tv
