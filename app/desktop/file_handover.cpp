#include "app/desktop/file_handover.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tv {
namespace {

constexpr std::array<std::string_view, 10> kRecordExtensions = {
    ".pgn", ".pfc", ".xqf", ".mxq", ".che", ".fen", ".cbl", ".cbr", ".chn", ".ccm"};

constexpr std::string_view kDeepLinkScheme = "tolvane-jieqi:";

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    auto tail = text.substr(text.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           ends_with_ignoring_case(text.substr(0, prefix.size()), prefix);
}

bool is_deep_link_url(std::string_view text) {
    return starts_with_ignoring_case(text, kDeepLinkScheme);
}

}  // namespace

bool is_game_record_path(std::string_view text) {
    // ".pgn" alone names no file: the name must be longer than the extension.
    if (text.size() <= 4) return false;
    return std::any_of(kRecordExtensions.begin(), kRecordExtensions.end(),
                       [&](std::string_view ext) { return ends_with_ignoring_case(text, ext); });
}

std::vector<std::string> game_record_paths(const std::vector<std::string>& args) {
    // A deep-link address that happens to end in an extension reaches the interface once, as
    // an address.
    std::vector<std::string> paths;
    std::copy_if(args.begin(), args.end(), std::back_inserter(paths), [](const std::string& a) {
        return is_game_record_path(a) && !is_deep_link_url(a);
    });
    return paths;
}

std::vector<std::string> game_record_paths_from(const std::vector<std::string>& args,
                                                const std::filesystem::path& cwd) {
    auto paths = game_record_paths(args);
    for (auto& p : paths) {
        std::filesystem::path path(p);
        if (path.is_relative() && !cwd.empty()) p = (cwd / path).lexically_normal().string();
    }
    return paths;
}

std::vector<std::string> deep_link_urls(const std::vector<std::string>& args) {
    std::vector<std::string> urls;
    std::copy_if(args.begin(), args.end(), std::back_inserter(urls),
                 [](const std::string& a) { return is_deep_link_url(a); });
    return urls;
}

}  // namespace tv
