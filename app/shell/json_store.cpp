#include "app/shell/json_store.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "app/shell/json_reader.h"
#include "app/shell/log.h"
#include "app/shell/replace_file.h"

namespace tv {

namespace {

std::string utc_stamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Keeps an unparsable part for the user to recover before its default takes over.
void set_aside_broken(const std::filesystem::path& path, std::string_view reason) {
    std::filesystem::path aside = path;
    aside += ".bad-" + utc_stamp();
    std::error_code error;
    std::filesystem::copy_file(path, aside, std::filesystem::copy_options::overwrite_existing,
                               error);
    std::string message =
        "存储文件无法解析，已使用默认值: " + path.string() + ": " + std::string(reason);
    message += error ? "; 备份失败: " + error.message() : "; 备份为 " + aside.string();
    log_warn(message);
}

// The array under `key`, or the "不是数组" error.
Result<Json*> array_at(JsonStore& store, std::string_view key) {
    if (store.value.is_object()) {
        auto found = store.value.find(key);
        if (found != store.value.end() && found->is_array()) return &*found;
    }
    return AppError::storage("key '" + std::string(key) + "' 不是数组");
}

bool has_string_id(const Json& element, std::string_view id_key, std::string_view id) {
    if (!element.is_object()) return false;
    auto found = element.find(id_key);
    return found != element.end() && found->is_string() &&
           found->get_ref<const std::string&>() == id;
}

}  // namespace

JsonStore json_store_open(std::string_view part, const std::filesystem::path& folder,
                          const Json& fallback) {
    JsonStore store{folder / (std::string(part) + ".json"), fallback};
    std::error_code error;
    if (std::filesystem::symlink_status(store.path, error).type() !=
        std::filesystem::file_type::not_found) {
        auto text = read_text_file(store.path);
        if (!text) {
            log_warn("存储文件无法读取，已使用默认值: " + store.path.string() + ": " +
                     text.error().message);
        } else if (auto value = parse_json(*text)) {
            json_deep_merge(store.value, *value);
        } else {
            set_aside_broken(store.path, value.error().message);
        }
    }
    std::filesystem::create_directories(store.path.parent_path(), error);
    return store;
}

void json_deep_merge(Json& target, const Json& other) {
    if (!target.is_object() || !other.is_object()) {
        target = other;
        return;
    }
    for (const auto& [key, value] : other.items()) {
        auto found = target.find(key);
        if (found == target.end()) {
            target.emplace(key, value);
        } else {
            json_deep_merge(*found, value);
        }
    }
}

Result<void> json_store_save(const JsonStore& store) {
    std::string bytes;
    try {
        bytes = store.value.dump(2);
    } catch (const Json::exception& e) {
        return AppError::storage(std::string("序列化失败: ") + e.what());
    }
    if (auto written = replace_file(store.path, bytes); !written) {
        return AppError::storage("写入文件失败: " + written.error().message);
    }
    return {};
}

Result<void> json_store_set(JsonStore& store, std::string_view key, Json value) {
    if (!store.value.is_object()) {
        return AppError::storage("存储内容不是对象，无法设置 key '" + std::string(key) + "'");
    }
    store.value[std::string(key)] = std::move(value);
    return json_store_save(store);
}

Result<std::vector<Json>> json_array_replace(JsonStore& store, std::string_view key,
                                             std::vector<Json> items) {
    auto array = array_at(store, key);
    if (!array) return std::move(array).error();
    **array = Json(items);
    if (auto saved = json_store_save(store); !saved) return std::move(saved).error();
    return items;
}

Result<Json> json_array_insert(JsonStore& store, std::string_view key, Json record,
                               std::string_view id_key) {
    auto array = array_at(store, key);
    if (!array) return std::move(array).error();
    if (record.is_object()) {
        auto id = record.find(id_key);
        if (id == record.end()) {
            return AppError::bad_request("缺少 " + std::string(id_key) + " 字段");
        }
        if (id->is_string()) {
            const std::string& text = id->get_ref<const std::string&>();
            for (const Json& element : **array) {
                if (has_string_id(element, id_key, text)) {
                    return AppError::storage(std::string(id_key) + "=" + text + " 已存在");
                }
            }
        }
    }
    (*array)->push_back(record);
    if (auto saved = json_store_save(store); !saved) return std::move(saved).error();
    return record;
}

Result<bool> json_array_remove(JsonStore& store, std::string_view key, std::string_view id,
                               std::string_view id_key) {
    auto array = array_at(store, key);
    if (!array) return std::move(array).error();
    Json& elements = **array;
    std::size_t before = elements.size();
    Json kept = Json::array();
    for (Json& element : elements) {
        if (!has_string_id(element, id_key, id)) kept.push_back(std::move(element));
    }
    elements = std::move(kept);
    if (elements.size() == before) return false;
    if (auto saved = json_store_save(store); !saved) return std::move(saved).error();
    return true;
}

Result<std::optional<Json>> json_array_update(JsonStore& store, std::string_view key,
                                              std::string_view id, const Json& updates,
                                              std::string_view id_key) {
    auto array = array_at(store, key);
    if (!array) return std::move(array).error();
    for (Json& element : **array) {
        if (!has_string_id(element, id_key, id)) continue;
        if (updates.is_object()) {
            for (const auto& [field, value] : updates.items()) element[field] = value;
        }
        if (auto saved = json_store_save(store); !saved) return std::move(saved).error();
        return std::optional<Json>(element);
    }
    return std::optional<Json>();
}

}  // namespace tv
