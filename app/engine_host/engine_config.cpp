#include "app/engine_host/engine_config.h"

#include <sys/stat.h>

#include <array>
#include <optional>
#include <utility>

#include "app/shell/unicode_space.h"

namespace tv {

namespace {

std::optional<std::string> text_member(const Json& config, const char* key) {
    if (!config.is_object()) return std::nullopt;
    auto found = config.find(key);
    if (found == config.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

int priority_nice(std::string_view priority) {
    static constexpr std::array<std::pair<std::string_view, int>, 5> kRows = {{
        {"idle", 19},
        {"normal", 0},
        {"above_normal", -5},
        {"high", -10},
        {"real_time", -20},
    }};
    for (const auto& [name, nice] : kRows) {
        if (name == priority) return nice;
    }
    return kBelowNormalNice;
}

std::vector<std::string> split_launch_args(std::string_view text) {
    std::vector<std::string> args;
    for (std::string_view piece : split_unicode_space(text)) args.emplace_back(piece);
    return args;
}

EngineConfig read_engine_config(const Json& config) {
    EngineConfig read;
    read.path = text_member(config, "path").value_or("");
    read.protocol = text_member(config, "protocol").value_or("uci");
    read.nice = priority_nice(text_member(config, "priority").value_or(""));
    read.args = split_launch_args(text_member(config, "launchArgs").value_or(""));
    return read;
}

bool engine_file_exists(const std::string& path) {
    struct stat info;
    return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0;
}

}  // namespace tv
