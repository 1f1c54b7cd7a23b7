// The interface's commands of the bundle family that this folder answers.
#pragma once

#include <memory>

#include "app/shell/router.h"
#include "app/updates/web_boot.h"

namespace tv {

// Binds `web_ready` (confirms the booted bundle, answers null or the state file's save error),
// `web_check` and `web_download` (one download at a time; later calls wait their turn).
void register_web_bundle_commands(Router& router, std::shared_ptr<WebBundles> bundles);

}  // namespace tv
