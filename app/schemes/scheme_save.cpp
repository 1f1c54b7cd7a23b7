#include "app/schemes/scheme_save.h"

#include "app/schemes/scheme_file.h"
#include "app/schemes/scheme_presets.h"
#include "app/shell/log.h"
#include "app/shell/unicode_space.h"

namespace tv {

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Removes a scheme's former file once its new file is written; the save stands either way.
void remove_old_file(const std::filesystem::path& schemes, const std::string& old_id) {
    std::error_code error;
    std::filesystem::remove(scheme_file_path(schemes, old_id), error);
    if (error && error != std::errc::no_such_file_or_directory) {
        log_warn("旧方案文件删除失败 " + old_id + ": " + fs_error(error).text());
    }
}

}  // namespace

Result<Json> save_scheme(const std::filesystem::path& schemes, const std::filesystem::path& presets,
                         const Json& scheme, const std::optional<std::string>& given_old_id) {
    if (auto valid = validate_scheme(scheme); !valid) return std::move(valid).error();
    Json stored = scheme;
    strip_derived_keys(stored);
    std::string old_id = given_old_id.value_or("");

    if (old_id == kGenericId || scheme_id_of(stored) == kGenericId) {
        stored["id"] = kGenericId;
        stored["name"] = kGenericName;
        stored["builtin"] = false;
        if (auto written = write_scheme_file(schemes, stored); !written) {
            return std::move(written).error();
        }
        return stored;
    }

    auto name_entry = stored.find("name");
    std::string name = name_entry != stored.end() && name_entry->is_string()
                           ? name_entry->get<std::string>()
                           : std::string();
    if (trim_unicode_space(name) == kGenericName) {
        return AppError::bad_request("「通用方案」是内置方案的名字，换一个");
    }
    std::string stem = scheme_file_stem(name);
    if (stem.empty()) {
        if (equal_ignoring_ascii_case(clean_scheme_name(name), kGenericId)) {
            return AppError::bad_request("「generic」是通用方案的保留名，换一个");
        }
        return AppError::bad_request(std::string(kEmptySchemeNameText));
    }

    bool same_again = !old_id.empty() && equal_ignoring_ascii_case(old_id, stem);
    bool rename = !old_id.empty() && !same_again;
    if (rename) {
        if (auto checked = check_scheme_id(old_id); !checked) return std::move(checked).error();
        if (is_builtin_preset(presets, old_id)) {
            return AppError::bad_request("内置方案不能改名");
        }
    }
    if (!same_again) {
        std::error_code error;
        if (std::filesystem::symlink_status(scheme_file_path(schemes, stem), error).type() !=
            std::filesystem::file_type::not_found) {
            return AppError::bad_request("已有同名方案「" + stem + "」");
        }
    }

    stored["id"] = stem;
    stored["name"] = stem;
    if (auto written = write_scheme_file(schemes, stored); !written) {
        return std::move(written).error();
    }
    // A save whose name differs from the old one in letter case only still moves the file, so
    // one scheme never becomes two.
    if (rename || (same_again && old_id != stem)) remove_old_file(schemes, old_id);
    stored["builtin"] = is_builtin_preset(presets, stem);
    return stored;
}

Result<void> delete_scheme(const std::filesystem::path& schemes,
                           const std::filesystem::path& presets, std::string_view id) {
    if (auto checked = check_scheme_id(id); !checked) return checked;
    if (id == kGenericId) return AppError::bad_request("通用方案不可删除");
    if (is_builtin_preset(presets, id)) {
        if (auto marked = mark_builtin_deleted(schemes, id); !marked) return marked;
    }
    std::error_code error;
    std::filesystem::remove(scheme_file_path(schemes, id), error);
    if (error && error != std::errc::no_such_file_or_directory) return fs_error(error);
    return {};
}

}  // namespace tv
