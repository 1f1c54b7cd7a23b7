// Which launch arguments reach the interface: game-record files and deep-link addresses.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// Longer than its extension and ending, in any case, in one of the game-record extensions
// (".pgn", ".pfc", ".xqf", ".mxq", ".che", ".fen", ".cbl", ".cbr", ".chn", ".ccm").
bool is_game_record_path(std::string_view text);

// The arguments that are game-record paths, in their order.
std::vector<std::string> game_record_paths(const std::vector<std::string>& args);

// The same, relative paths made absolute against `cwd` (a second launch's working folder).
std::vector<std::string> game_record_paths_from(const std::vector<std::string>& args,
                                                const std::filesystem::path& cwd);

// The arguments that are addresses of the application's deep-link scheme ("tolvane-jieqi:").
std::vector<std::string> deep_link_urls(const std::vector<std::string>& args);

}  // namespace tv
