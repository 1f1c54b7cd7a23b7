// Deep links on the desktop: a .desktop entry that names the program as the handler of the
// application's URL scheme, so the system starts it with the address as an argument.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/app_error.h"

namespace tv {

// One Exec argument quoted as desktop entries require, escapes included.
std::string desktop_exec_quote(std::string_view arg);

// The entry's text: the program with "%u", "MimeType=x-scheme-handler/<scheme>;" per scheme.
std::string deep_link_desktop_entry(const std::filesystem::path& exe, std::string_view name,
                                    const std::vector<std::string>& schemes);

// The data folder's "applications" folder, where the entry "<app_id>.desktop" goes.
std::filesystem::path desktop_entry_folder();

// Writes the entry when it differs from what is there and makes it the default handler of each
// scheme for this user.
Result<void> register_deep_link_handler(std::string_view app_id, std::string_view name,
                                        const std::vector<std::string>& schemes);

}  // namespace tv
