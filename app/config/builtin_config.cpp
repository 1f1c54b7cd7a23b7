#include "app/config/builtin_config.h"

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tv {

namespace {

constexpr std::size_t kConfigStackBytes = 8 * 1024 * 1024;

// A numeric identifier of a semantic version: digits only, no leading zero unless it is "0".
std::optional<unsigned> parse_version_number(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool valid_identifiers(std::string_view text) {
    if (text.empty()) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot - start);
        if (part.empty()) return false;
        for (char c : part) {
            bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      c == '-';
            if (!ok) return false;
        }
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

WindowEntry size_preset(std::string label, double width, double max_width) {
    WindowEntry entry;
    entry.label = std::move(label);
    entry.page = "index.html";
    entry.width = width;
    entry.height = 668;
    entry.min_width = 500;
    entry.min_height = 668;
    entry.max_width = max_width;
    entry.max_height = 668;
    return entry;
}

void* build_on_thread(void* out) {
    // An exception cannot leave a thread; the start-up fails here with its fixed line.
    try {
        *static_cast<BuiltinConfig*>(out) = builtin_config();
    } catch (...) {
        std::fputs("the generated configuration failed during creation\n", stderr);
        std::exit(101);
    }
    return nullptr;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (!valid_identifiers(version.build)) return std::nullopt;
        text = text.substr(0, plus);
    }
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (!valid_identifiers(version.pre_release)) return std::nullopt;
        text = text.substr(0, dash);
    }
    std::size_t first = text.find('.');
    std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto major = parse_version_number(text.substr(0, first));
    auto minor = parse_version_number(text.substr(first + 1, second - first - 1));
    auto patch = parse_version_number(text.substr(second + 1));
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

BuiltinConfig builtin_config() {
    BuiltinConfig config;
    config.identifier = std::string(kAppIdentifier);
    config.product_name = std::string(kProductName);
    config.version = std::string(kAppVersion);
    // The version is a constant checked by the tests, so the parse cannot fail here.
    config.semantic_version = *parse_semantic_version(kAppVersion);
    config.package_description = "Tolvane象棋";
    config.package_author = "tolvane";
    config.package_name = "tolvane-chess-desktop";

    config.windows.push_back(size_preset("main", 840, 924));
    config.windows.push_back(size_preset("main-jieqi", 916, 1000));

    config.dev_url = "http://127.0.0.1:1420/";
    config.frontend_dist = "../dist";

    config.deep_link.desktop_schemes = {"tolvane-jieqi"};

    config.icons = {"icons/32x32.png",   "icons/64x64.png", "icons/256x256.png",
                    "icons/512x512.png", "icons/icon.icns", "icons/icon.ico"};
    return config;
}

BuiltinConfig build_app_context() {
    BuiltinConfig config;
    pthread_attr_t attributes;
    pthread_t thread;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setstacksize(&attributes, kConfigStackBytes);
        if (error == 0) error = pthread_create(&thread, &attributes, build_on_thread, &config);
        pthread_attr_destroy(&attributes);
    }
    if (error != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(error));
        std::abort();
    }
    pthread_join(thread, nullptr);
    return config;
}

const WindowEntry* find_window_entry(const BuiltinConfig& config, std::string_view label) {
    for (const WindowEntry& entry : config.windows) {
        if (entry.label == label) return &entry;
    }
    return nullptr;
}

}  // namespace tv
