// The one way the application replaces a file.
#pragma once

#include <filesystem>
#include <string_view>

#include "app/shell/app_error.h"

namespace tv {

// Replaces `target` by `bytes` durably (the temporary file `temporary_name`, default the target's
// name + ".tmp", in its folder: write, fsync, rename, fsync of the folder; the temporary removed
// on every failure). A link to a regular file replaces the
// file it names. Io errors: the system's text of the failure, or "不是普通文件: <target>" for a
// name that is not a regular file, in which case nothing is written.
Result<void> replace_file(const std::filesystem::path& target, std::string_view bytes,
                          const std::filesystem::path& temporary_name = {});

}  // namespace tv
