// The application's fixed configuration: identity, window size presets, where the interface comes
// from, security and deep-link settings. Every value is a constant of the program; the record is
// built once at start-up and then only read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    std::string pre_release;
    std::string build;

    bool operator==(const SemanticVersion&) const = default;
};

// "major.minor.patch" with optional "-pre" and "+build"; nothing when the text is not of that form.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// A window size preset in logical pixels. The shell builds no window from it.
struct WindowEntry {
    std::string label;
    std::string page;
    double width = 0;
    double height = 0;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    bool create = false;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<std::string> title;
};

struct SecuritySettings {
    std::optional<std::string> content_security_policy;      // none: pages get no policy
    std::optional<std::string> dev_content_security_policy;  // none
    bool isolation_page = false;                             // ordinary mode, no isolation page
    bool file_url_protocol = false;        // local files reach pages only through commands
    bool global_scripting_object = false;  // nothing of the shell is exposed on `window`
};

struct DeepLinkSettings {
    std::vector<std::string> desktop_schemes;
    std::vector<std::string> mobile;
};

struct BuiltinConfig {
    std::string identifier;
    std::optional<std::string> product_name;
    std::string version;
    SemanticVersion semantic_version;
    std::string package_description;
    std::string package_author;
    std::string package_name;

    std::vector<WindowEntry> windows;

    std::string dev_url;        // development builds only
    std::string frontend_dist;  // relative to the configuration's source folder; build time only

    SecuritySettings security;
    DeepLinkSettings deep_link;
    std::vector<std::string> icons;
};

// The application version; bundle versions and the update check compare with it.
inline constexpr std::string_view kAppVersion = "1.1.0";
inline constexpr std::string_view kAppIdentifier = "com.tolvane.jieqi.desktop";
inline constexpr std::string_view kProductName = "Tolvane揭棋";

// Assembles the record from its constants.
BuiltinConfig builtin_config();

// The record built on a thread of its own with an 8 MiB stack, joined before returning. A thread
// that cannot be started, or a build that fails inside it, ends the process.
BuiltinConfig build_app_context();

// The first window entry with this label, or null.
const WindowEntry* find_window_entry(const BuiltinConfig& config, std::string_view label);

}  // namespace tv
