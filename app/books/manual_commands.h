// Game records ("manuals"): manual_list, manual_get, manual_create, manual_update, manual_delete,
// manual_batch_create and manual_batch_delete on the "manual" part of the store.
#pragma once

#include "app/shell/router.h"

namespace tv {

void register_manual_commands(Router& router);

}  // namespace tv
