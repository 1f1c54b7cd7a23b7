// The path rules of the file commands: POSIX paths ("/" separates, "\" is part of a name), the
// refusal of a path holding NUL, and the folders made above a file before it is written.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/app_error.h"

namespace tv {

inline constexpr std::string_view kNulInPathText = "strings passed to WinAPI cannot contain NULs";

// An Io error with kNulInPathText when `path` holds NUL, which no file name can.
Result<void> check_path_text(std::string_view path);

// Makes `folder` and every missing folder above it; an existing folder is no error. Io with the
// system's text, the folders made before a failure left in place.
Result<void> make_folders(const std::string& folder);

// make_folders for the folder part of `path`; nothing when it has none.
Result<void> make_parent_folders(const std::string& path);

// The last component when it is a name: trailing "/" and "." components ignored; "" for a root,
// for "..", and for a path of no names.
std::string file_get_file_name(std::string_view path);

// `relative` alone when it is absolute; else `base`, a "/" unless `base` is empty or ends in one,
// and `relative`. Nothing is normalised.
std::string file_join_path(std::string_view base, std::string_view relative);

}  // namespace tv
