#include "app/system/file_content.h"

#include <sys/random.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "app/shell/base64.h"
#include "app/shell/json_reader.h"
#include "app/shell/json_writer.h"
#include "app/shell/replace_file.h"
#include "app/system/file_paths.h"

namespace tv {

namespace {

// A hidden name beside the target that no file of the user's holds, so that making the
// temporary file never truncates one of them.
std::string temporary_name_for(const std::string& path) {
    unsigned char random[8] = {};
    if (::getrandom(random, sizeof random, 0) != sizeof random) {
        std::uint64_t fallback = std::chrono::steady_clock::now().time_since_epoch().count();
        std::memcpy(random, &fallback, sizeof random);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(1, '.');
    name.append(std::filesystem::path(path).filename().string()).push_back('.');
    for (unsigned char byte : random) {
        name.push_back(kHex[byte >> 4]);
        name.push_back(kHex[byte & 0xF]);
    }
    return name + ".tmp";
}

// Makes the folders above `path`, then replaces the file with `bytes`.
Result<Json> write_whole_file(const std::string& path, std::string_view bytes) {
    if (auto made = make_parent_folders(path); !made) return std::move(made).error();
    if (auto written = replace_file(path, bytes, temporary_name_for(path)); !written) {
        return std::move(written).error();
    }
    return Json(path);
}

}  // namespace

Result<Json> file_read_binary_file(const std::string& path) {
    if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
    auto bytes = read_text_file(path);
    if (!bytes) return std::move(bytes).error();
    return Json(base64_encode(*bytes));
}

Result<Json> file_write_binary_file(const std::string& path, std::string_view base64_data) {
    if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
    std::size_t comma = base64_data.rfind(',');
    if (comma != std::string_view::npos) base64_data.remove_prefix(comma + 1);
    auto bytes = base64_decode(base64_data);
    if (!bytes) return AppError::bad_request("Base64解码失败: " + bytes.error().text());
    return write_whole_file(path, *bytes);
}

Result<Json> file_read_json_file(const std::string& path) {
    if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
    return read_json_file(path);
}

Result<Json> file_write_json_file(const std::string& path, const Json& data) {
    if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
    if (auto made = make_parent_folders(path); !made) return std::move(made).error();
    auto text = pretty_json(data);
    if (!text) return std::move(text).error();
    return write_whole_file(path, *text);
}

Result<Json> file_write_text_file(const std::string& path, std::string_view content) {
    if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
    return write_whole_file(path, content);
}

Result<Json> file_copy_file(const std::string& src, const std::string& dest) {
    for (const std::string* path : {&src, &dest}) {
        if (auto checked = check_path_text(*path); !checked) return std::move(checked).error();
    }
    if (auto made = make_parent_folders(dest); !made) return std::move(made).error();
    auto bytes = read_text_file(src);
    if (!bytes) return std::move(bytes).error();
    if (auto written = write_whole_file(dest, *bytes); !written) return std::move(written).error();
    return Json(true);
}

}  // namespace tv
