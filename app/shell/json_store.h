// One part of the JSON store: a document kept in memory and written back whole, pretty-printed,
// after every change. Every operation runs under the caller's lock of the part.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shell/app_error.h"

namespace tv {

// Objects keep their keys in ascending byte order, the order of writes and merges.
using Json = nlohmann::json;

struct JsonStore {
    std::filesystem::path path;
    Json value;
};

// Reads "<folder>/<part>.json" merged over `fallback`, with the strict reader and its nesting
// limit. A missing file gives the fallback; so does one that cannot be read or is not a regular
// file (logged, never waited on); an unparsable one is first copied aside as
// "<file>.bad-<UTC time>" and logged. Never writes the part's file and never fails.
JsonStore json_store_open(std::string_view part, const std::filesystem::path& folder,
                          const Json& fallback);

// Writes the whole value (two-space indent, no final line break) through a temporary file renamed
// over the part's file. Errors: "序列化失败: ..." and "写入文件失败: ...".
Result<void> json_store_save(const JsonStore& store);

// Merges `other` into `target`: objects key by key, anything else replaced whole.
void json_deep_merge(Json& target, const Json& other);

// Sets one top-level key (replacing its value whole) and saves. A document that is not an object
// is refused with a Storage error and left as it is.
Result<void> json_store_set(JsonStore& store, std::string_view key, Json value);

// The array operations fail with "key '<key>' 不是数组" unless the value is an object holding an
// array under `key`; they change nothing then.

// Replaces the array's contents by `items` and saves; gives the items back.
Result<std::vector<Json>> json_array_replace(JsonStore& store, std::string_view key,
                                             std::vector<Json> items);

// Appends `record` and saves. An object record must hold `id_key` ("缺少 <id_key> 字段", a
// BadRequest) and, when that identifier is a string, must not repeat one already in the array
// ("<id_key>=<id> 已存在"). Gives the record back.
Result<Json> json_array_insert(JsonStore& store, std::string_view key, Json record,
                               std::string_view id_key);

// Removes every object whose `id_key` holds the string `id`; saves only when one was removed.
Result<bool> json_array_remove(JsonStore& store, std::string_view key, std::string_view id,
                               std::string_view id_key);

// Sets the top-level fields of `updates` (when a non-empty object) on the first object whose
// `id_key` holds `id`, saves, and gives a copy of it; nullopt, without saving, when none matches.
Result<std::optional<Json>> json_array_update(JsonStore& store, std::string_view key,
                                              std::string_view id, const Json& updates,
                                              std::string_view id_key);

}  // namespace tv
