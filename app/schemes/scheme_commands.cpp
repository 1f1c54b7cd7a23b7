#include "app/schemes/scheme_commands.h"

#include "app/schemes/scheme_list.h"
#include "app/schemes/scheme_presets.h"
#include "app/schemes/scheme_save.h"

namespace tv {

namespace {

// Hands the body the presets folder of the resource folder.
template <class Body>
Handler with_presets(Body body) {
    return [body](const CommandContext& context, const Args& args) -> Result<Json> {
        auto resources = app_resource_dir(context.app);
        if (!resources) return std::move(resources).error();
        return body(*resources / "presets" / "schemes", args);
    };
}

}  // namespace

void register_scheme_commands(Router& router, std::filesystem::path schemes) {
    router.handle("scheme_list", with_presets([schemes](const auto& presets, const Args&) {
                      auto list = list_schemes(schemes, presets);
                      if (!list) return Result<Json>(std::move(list).error());
                      return Result<Json>(Json(std::move(*list)));
                  }));
    router.handle("scheme_save", with_presets([schemes](const auto& presets, const Args& args) {
                      return save_scheme(schemes, presets, args.get<Json>("scheme"),
                                         args.find<std::string>("oldId"));
                  }));
    router.handle("scheme_delete",
                  with_presets([schemes](const auto& presets, const Args& args) -> Result<Json> {
                      auto deleted =
                          delete_scheme(schemes, presets, args.get<std::string>("schemeId"));
                      if (!deleted) return std::move(deleted).error();
                      return true;
                  }));
    router.handle("scheme_restore_builtin",
                  with_presets([schemes](const auto& presets, const Args&) -> Result<Json> {
                      auto count = restore_builtin_schemes(presets, schemes);
                      if (!count) return std::move(count).error();
                      return *count;
                  }));
}

}  // namespace tv
