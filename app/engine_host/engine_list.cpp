#include "app/engine_host/engine_list.h"

#include <set>
#include <string>
#include <utility>

#include "app/engine_host/engine_config.h"
#include "app/engine_host/engine_discovery.h"

namespace tv {

namespace {

constexpr std::string_view kEngines = "engines";

const Json* member(const Json& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const Json* text_member(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    return value && value->is_string() ? value : nullptr;
}

// A copy of the array under "engines"; none when the value holds no array there.
std::vector<Json> stored_engines(const JsonStore& store) {
    if (!store.value.is_object()) return {};
    const Json* engines = member(store.value, kEngines);
    if (!engines || !engines->is_array()) return {};
    return engines->get<std::vector<Json>>();
}

// Merges `scanned` into the stored list and saves it, under the caller's lock.
Result<std::vector<Json>> merge_and_save(JsonStore& store, const std::vector<Json>& scanned) {
    std::vector<Json> merged = filter_engine_list(stored_engines(store), scanned);
    return json_array_replace(store, kEngines, merged);
}

}  // namespace

std::vector<Json> filter_engine_list(const std::vector<Json>& stored,
                                     const std::vector<Json>& scanned) {
    std::vector<Json> merged;
    std::set<std::string> known;
    for (const Json& record : stored) {
        if (!record.is_object()) continue;
        const Json* path = text_member(record, "path");
        if (!path || !engine_file_exists(path->get<std::string>())) continue;
        merged.push_back(record);
        if (const Json* id = text_member(record, "engineId")) known.insert(id->get<std::string>());
    }
    for (const Json& record : scanned) {
        if (!record.is_object()) continue;
        const Json* id = text_member(record, "engineId");
        if (id && !known.contains(id->get<std::string>())) merged.push_back(record);
    }
    return merged;
}

bool fill_engine_defaults(std::vector<Json>& list) {
    bool changed = false;
    for (Json& record : list) {
        if (record.is_null()) record = Json::object();
        if (!record.is_object()) continue;
        if (!text_member(record, "comm")) {
            record["comm"] = "process";
            changed = true;
        }
        const Json* id = text_member(record, "engineId");
        if (id && !id->get_ref<const std::string&>().empty()) continue;
        if (const Json* path = text_member(record, "path")) {
            record["engineId"] = engine_id_for_path(path->get<std::string>());
            changed = true;
        }
    }
    return changed;
}

Result<Json> refresh_engine_list(AppState& state, const std::filesystem::path& base_dir,
                                 AppHandle& app) {
    auto scanned = scan_engines(base_dir);
    if (!scanned) return std::move(scanned).error();
    auto store = state.engine_store.lock();
    if (!store) return std::move(store).error();
    auto merged = merge_and_save(**store, *scanned);
    if (!merged) return std::move(merged).error();
    Json list = std::move(merged).value();
    (void)app.emit("engine-scanned", list);
    return list;
}

void merge_engine_list_at_startup(AppState& state, const std::filesystem::path& base_dir) {
    auto scanned = scan_engines(base_dir);
    auto store = state.engine_store.lock();
    if (!store) return;
    (void)merge_and_save(**store, scanned ? *scanned : std::vector<Json>{});
}

void register_engine_list_commands(Router& router) {
    router.handle("engine_refresh", [](const CommandContext& context, const Args&) -> Result<Json> {
        auto base_dir = context.app->resource_dir();
        if (!base_dir) return AppError::io("获取资源目录失败: " + base_dir.error().text());
        return refresh_engine_list(*context.state, *base_dir, *context.app);
    });

    router.handle(
        "engine_save_batch", [](const CommandContext& context, const Args& args) -> Result<Json> {
            auto store = context.state->engine_store.lock();
            if (!store) return std::move(store).error();
            auto saved =
                json_array_replace(**store, kEngines, args.get<std::vector<Json>>("engines"));
            if (!saved) return std::move(saved).error();
            return Json(std::move(saved).value());
        });

    router.handle("engine_list", [](const CommandContext& context, const Args&) -> Result<Json> {
        auto store = context.state->engine_store.lock();
        if (!store) return std::move(store).error();
        std::vector<Json> list = stored_engines(**store);
        if (fill_engine_defaults(list)) {
            auto saved = json_array_replace(**store, kEngines, list);
            if (!saved) return std::move(saved).error();
        }
        return Json(std::move(list));
    });
}

}  // namespace tv
