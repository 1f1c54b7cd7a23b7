#include "app/schemes/scheme_list.h"

#include <algorithm>
#include <set>

#include "app/schemes/scheme_file.h"
#include "app/schemes/scheme_presets.h"
#include "app/shell/json_reader.h"
#include "app/shell/log.h"

namespace tv {

namespace {

// A stem of the UUID form that older versions gave scheme files.
bool is_uuid_stem(std::string_view stem) {
    if (stem.size() != 36) return false;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        char c = stem[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool has_generic_id(const Json& value) {
    if (!value.is_object()) return false;
    auto id = value.find("id");
    return id != value.end() && *id == kGenericId;
}

// The file of the general scheme's former name becomes "generic.json". On success the merged
// scheme replaces any general scheme listed before it.
void merge_legacy_general(const std::filesystem::path& schemes, const std::filesystem::path& file,
                          Json value, std::vector<Json>& list) {
    set_scheme_identity(value, kGenericId);
    if (auto written = write_scheme_file(schemes, value); !written) {
        log_warn("重复通用方案合并失败: " + written.error().text());
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    std::erase_if(list, has_generic_id);
    value["builtin"] = false;
    list.push_back(std::move(value));
}

// Moves a UUID-named file to the stem its name gives, when that is free. Gives the new stem.
std::optional<std::string> move_legacy_uuid_file(const std::filesystem::path& schemes,
                                                 const std::filesystem::path& file,
                                                 const std::string& stem, const Json& value) {
    auto name = value.is_object() ? value.find("name") : value.end();
    std::string fresh = value.is_object() && name != value.end() && name->is_string()
                            ? scheme_file_stem(name->get_ref<const std::string&>())
                            : std::string();
    if (fresh.empty()) return std::nullopt;
    std::filesystem::path target = scheme_file_path(schemes, fresh);
    std::error_code error;
    if (std::filesystem::symlink_status(target, error).type() !=
        std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    std::filesystem::rename(file, target, error);
    if (error) {
        log_warn("方案文件改名失败，保留原文件名 " + stem + ": " + fs_error(error).text());
        return std::nullopt;
    }
    return fresh;
}

}  // namespace

std::pair<double, std::string> scheme_sort_key(const Json& value) {
    if (!value.is_object()) return {0.0, {}};
    auto sort = value.find("sortNum");
    auto name = value.find("name");
    return {sort != value.end() && sort->is_number() ? sort->get<double>() : 0.0,
            name != value.end() && name->is_string() ? name->get<std::string>() : std::string()};
}

Result<std::vector<Json>> list_schemes(const std::filesystem::path& schemes,
                                       const std::filesystem::path& presets) {
    if (auto copied = sync_builtin_schemes(presets, schemes); !copied) {
        log_warn("内置方案预置失败: " + copied.error().text());
    }

    std::vector<Json> list;
    std::error_code error;
    std::filesystem::directory_iterator it(schemes, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::path& file = it->path();
        std::string file_name = file.filename().native();
        if (file_name.starts_with('.') || file.extension() != ".json") continue;
        auto value = read_json_file(file);
        if (!value) {
            log_warn("方案文件损坏已跳过: " + value.error().text());
            continue;
        }
        strip_derived_keys(*value);
        std::string stem = file.stem().native();
        if (!valid_utf8(stem)) continue;
        if (stem == kGenericName) {
            merge_legacy_general(schemes, file, std::move(*value), list);
            continue;
        }
        std::optional<std::string> legacy_id;
        if (is_uuid_stem(stem)) {
            if (auto fresh = move_legacy_uuid_file(schemes, file, stem, *value)) {
                legacy_id = std::exchange(stem, *fresh);
            }
        }
        bool builtin = stem != kGenericId && is_builtin_preset(presets, stem);
        set_scheme_identity(*value, stem);
        if (value->is_object()) {
            (*value)["builtin"] = builtin;
            if (legacy_id) (*value)["legacyId"] = *legacy_id;
        }
        list.push_back(std::move(*value));
    }

    if (std::none_of(list.begin(), list.end(), has_generic_id)) {
        Json general = default_general_scheme();
        if (auto written = write_scheme_file(schemes, general); !written) {
            return std::move(written).error();
        }
        list.push_back(std::move(general));
    }

    std::set<std::string> ids;
    std::erase_if(list, [&](const Json& value) { return !ids.insert(scheme_id_of(value)).second; });

    std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
        auto ka = scheme_sort_key(a);
        auto kb = scheme_sort_key(b);
        if (ka.first != kb.first) return ka.first < kb.first;
        return ka.second < kb.second;
    });
    return list;
}

}  // namespace tv
