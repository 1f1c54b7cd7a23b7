// The interface's commands of the application update.
#pragma once

#include <memory>

#include "app/shell/router.h"
#include "app/updates/web_boot.h"

namespace tv {

// Binds `updater_check` over the host's application version and update settings, and
// `updater_download` (refused while another runs).
void register_updater_commands(Router& router, std::shared_ptr<WebBundles> bundles);

}  // namespace tv
