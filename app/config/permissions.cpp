#include "app/config/permissions.h"

#include <algorithm>
#include <array>

namespace tv {
namespace {

using namespace std::string_view_literals;

// The resolved grants of the one capability, sorted for binary search.
constexpr auto kAllowed = std::to_array<std::string_view>({
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|shell_version",
    "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:clipboard-manager|read_image",
    "plugin:clipboard-manager|read_text",
    "plugin:clipboard-manager|write_image",
    "plugin:clipboard-manager|write_text",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:fs|exists",
    "plugin:fs|mkdir",
    "plugin:fs|read_dir",
    "plugin:fs|read_file",
    "plugin:fs|read_text_file",
    "plugin:fs|read_text_file_lines",
    "plugin:fs|read_text_file_lines_next",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:log|log",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:os|arch",
    "plugin:os|exe_extension",
    "plugin:os|family",
    "plugin:os|locale",
    "plugin:os|os_type",
    "plugin:os|platform",
    "plugin:os|version",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:process|exit",
    "plugin:process|restart",
    "plugin:resources|close",
    "plugin:shell|open",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|close",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|minimize",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|set_always_on_top",
    "plugin:window|set_max_size",
    "plugin:window|set_min_size",
    "plugin:window|theme",
    "plugin:window|title",
    "plugin:window|toggle_maximize",
});
static_assert(kAllowed.size() == 122);

// The capability's window pattern; it names no web views and no remote origin.
constexpr std::string_view kWindowPattern = "main";

struct ScopeEntry {
    std::string_view pattern;
};

// From "scope-app-index" and "scope-app-recursive", in that order.
constexpr auto kFsAllowed = std::to_array<ScopeEntry>({
    {"$APPCONFIG"},
    {"$APPDATA"},
    {"$APPLOCALDATA"},
    {"$APPCACHE"},
    {"$APPLOG"},
    {"$APPCONFIG"},
    {"$APPCONFIG/**"},
    {"$APPDATA"},
    {"$APPDATA/**"},
    {"$APPLOCALDATA"},
    {"$APPLOCALDATA/**"},
    {"$APPCACHE"},
    {"$APPCACHE/**"},
    {"$APPLOG"},
    {"$APPLOG/**"},
});

// The web view's own data folder inside the local data folder.
constexpr auto kFsDenied = std::to_array<ScopeEntry>({{"$APPLOCALDATA/EBWebView/**"}});

bool is_below(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end() && p != path.end();
}

std::filesystem::path lexical(const std::filesystem::path& path) {
    auto normal = path.lexically_normal();
    // "a/b/" and "a/b" name the same folder.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

bool matches(const ScopeEntry& entry, const std::filesystem::path& path, const AppBaseDirs& dirs) {
    constexpr std::string_view kRecursive = "/**";
    std::string_view pattern = entry.pattern;
    bool recursive = pattern.ends_with(kRecursive);
    if (recursive) pattern.remove_suffix(kRecursive.size());
    auto folder = expand_scope_pattern(pattern, dirs);
    if (!folder || folder->empty() || !folder->is_absolute()) return false;
    auto base = lexical(*folder);
    return recursive ? is_below(path, base) : path == base;
}

}  // namespace

std::span<const std::string_view> allowed_service_commands() {
    return kAllowed;
}

bool is_service_key(std::string_view name) {
    return name.starts_with("plugin:");
}

std::optional<std::string> check_service_call(std::string_view key, const ServiceCaller& caller) {
    bool granted = std::binary_search(kAllowed.begin(), kAllowed.end(), key);
    if (granted && caller.local_page && caller.window_label == kWindowPattern) return std::nullopt;
    std::string text(key);
    text += " not allowed";
    if (granted) {
        text += caller.local_page ? " on window \"" + std::string(caller.window_label) + "\""
                                  : " on a remote page";
    }
    return text;
}

std::optional<std::filesystem::path> expand_scope_pattern(std::string_view pattern,
                                                          const AppBaseDirs& dirs) {
    struct Variable {
        std::string_view name;
        const std::filesystem::path* folder;
    };
    const Variable variables[] = {
        {"$APPLOCALDATA", &dirs.local_data},
        {"$APPCONFIG", &dirs.config},
        {"$APPCACHE", &dirs.cache},
        {"$APPDATA", &dirs.data},
        {"$APPLOG", &dirs.log},
    };
    for (const auto& v : variables) {
        if (!pattern.starts_with(v.name)) continue;
        std::string_view rest = pattern.substr(v.name.size());
        if (!rest.empty() && rest.front() != '/') continue;
        std::filesystem::path result = *v.folder;
        if (rest.size() > 1) result /= std::filesystem::path(rest.substr(1));
        return result;
    }
    return std::nullopt;
}

bool fs_path_in_scope(const std::filesystem::path& path, const AppBaseDirs& dirs) {
    if (!path.is_absolute()) return false;
    auto normal = lexical(path);
    auto hit = [&](const ScopeEntry& e) { return matches(e, normal, dirs); };
    if (std::any_of(kFsDenied.begin(), kFsDenied.end(), hit)) return false;
    return std::any_of(kFsAllowed.begin(), kFsAllowed.end(), hit);
}

}  // namespace tv
