// The interface's four scheme commands: scheme_list, scheme_save, scheme_delete and
// scheme_restore_builtin. Each asks the shell for the resource folder anew, whose
// "presets/schemes" holds the builtin presets.
#pragma once

#include <filesystem>

#include "app/shell/router.h"

namespace tv {

// `schemes` is the schemes folder (schemes_dir() in the program).
void register_scheme_commands(Router& router, std::filesystem::path schemes);

}  // namespace tv
