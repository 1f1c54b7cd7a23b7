// What the pages may call of the shell's own services ("plugin:<service>|<command>"): one
// capability for the window labelled "main" and local pages, and the file-system scope of the
// application's five own folders. The application's own commands are not governed by this table.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tv {

// Every admitted service key, in ascending order (122 of them).
std::span<const std::string_view> allowed_service_commands();

// Whether a name addresses one of the shell's services rather than an application command.
bool is_service_key(std::string_view name);

// Who makes a call: the label of the calling window and whether its page is one of the
// application's own (local) pages.
struct ServiceCaller {
    std::string_view window_label;
    bool local_page = false;
};

// Nothing when the call is admitted, otherwise the refusal text the page receives.
std::optional<std::string> check_service_call(std::string_view key, const ServiceCaller& caller);

// The folders behind "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE" and "$APPLOG".
struct AppBaseDirs {
    std::filesystem::path config;
    std::filesystem::path data;
    std::filesystem::path local_data;
    std::filesystem::path cache;
    std::filesystem::path log;
};

// A scope entry's pattern ("$APPDATA", "$APPDATA/**") with its variable replaced by the folder;
// nothing for an unknown variable.
std::optional<std::filesystem::path> expand_scope_pattern(std::string_view pattern,
                                                          const AppBaseDirs& dirs);

// The file-system scope: the path, taken lexically (after resolving "." and ".."), must match an
// allowed entry and no denied one. Relative paths never match.
bool fs_path_in_scope(const std::filesystem::path& path, const AppBaseDirs& dirs);

}  // namespace tv
