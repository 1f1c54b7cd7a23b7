// The interface's settings: one free-form object in the "setting" part of the store.
#include "app/system/setting_commands.h"

namespace tv {

void register_setting_commands(Router& router) {
    router.handle("setting_get", [](const CommandContext& context, const Args&) -> Result<Json> {
        auto store = context.state->setting_store.lock();
        if (!store) return std::move(store).error();
        return (*store)->value;
    });

    // Each key is written as it is set, so a failed write keeps the keys before it on disk.
    router.handle("setting_update",
                  [](const CommandContext& context, const Args& args) -> Result<Json> {
                      auto store = context.state->setting_store.lock();
                      if (!store) return std::move(store).error();
                      const Json& data = args.get<Json>("data");
                      if (!data.is_object()) return true;
                      for (const auto& [key, value] : data.items()) {
                          auto saved = json_store_set(**store, key, value);
                          if (!saved) return std::move(saved).error();
                      }
                      return true;
                  });
}

}  // namespace tv
