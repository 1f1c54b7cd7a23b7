// Game records ("manuals"): opaque JSON records in the "manual" part of the store, found by their
// "manualId" string.
#include "app/books/manual_commands.h"

namespace tv {

namespace {

constexpr const char* kManuals = "manuals";
constexpr const char* kManualId = "manualId";

// The stored list, or an empty one when the part does not hold an array under "manuals".
Json manual_list(const JsonStore& store) {
    if (store.value.is_object()) {
        auto list = store.value.find(kManuals);
        if (list != store.value.end() && list->is_array()) return *list;
    }
    return Json::array();
}

// Runs `body` on the manual part under its lock.
template <class Body>
Handler with_manuals(Body body) {
    return [body](const CommandContext& context, const Args& args) -> Result<Json> {
        auto store = context.state->manual_store.lock();
        if (!store) return std::move(store).error();
        return body(**store, args);
    };
}

}  // namespace

void register_manual_commands(Router& router) {
    router.handle("manual_list", with_manuals([](JsonStore& store, const Args&) -> Result<Json> {
                      return manual_list(store);
                  }));

    router.handle("manual_get",
                  with_manuals([](JsonStore& store, const Args& args) -> Result<Json> {
                      const std::string& id = args.get<std::string>("id");
                      for (const Json& record : manual_list(store)) {
                          auto found = record.is_object() ? record.find(kManualId) : record.end();
                          if (record.is_object() && found != record.end() && *found == id) {
                              return record;
                          }
                      }
                      return nullptr;
                  }));

    router.handle(
        "manual_create", with_manuals([](JsonStore& store, const Args& args) -> Result<Json> {
            return json_array_insert(store, kManuals, args.get<Json>("manual"), kManualId);
        }));

    router.handle("manual_update",
                  with_manuals([](JsonStore& store, const Args& args) -> Result<Json> {
                      auto updated = json_array_update(store, kManuals, args.get<std::string>("id"),
                                                       args.get<Json>("updates"), kManualId);
                      if (!updated) return std::move(updated).error();
                      return updated->value_or(nullptr);
                  }));

    router.handle(
        "manual_delete", with_manuals([](JsonStore& store, const Args& args) -> Result<Json> {
            auto removed =
                json_array_remove(store, kManuals, args.get<std::string>("id"), kManualId);
            if (!removed) return std::move(removed).error();
            return *removed;
        }));

    router.handle(
        "manual_batch_create", with_manuals([](JsonStore& store, const Args& args) -> Result<Json> {
            auto stored =
                json_array_replace(store, kManuals, args.get<std::vector<Json>>("manuals"));
            if (!stored) return std::move(stored).error();
            return Json(std::move(stored).value());
        }));

    // Removals made for earlier identifiers stay when a later one fails.
    router.handle("manual_batch_delete",
                  with_manuals([](JsonStore& store, const Args& args) -> Result<Json> {
                      for (const std::string& id : args.get<std::vector<std::string>>("ids")) {
                          auto removed = json_array_remove(store, kManuals, id, kManualId);
                          if (!removed) return std::move(removed).error();
                      }
                      return true;
                  }));
}

}  // namespace tv
