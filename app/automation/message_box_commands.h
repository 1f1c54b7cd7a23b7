// The interface's answers to the game client's message boxes.
#pragma once

#include "app/shell/router.h"

namespace tv {

// automation_has_message_box, automation_find_message_box, automation_click_message_box_button.
void register_message_box_commands(Router& router);

}  // namespace tv
