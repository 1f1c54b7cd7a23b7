#include "app/automation/message_box_commands.h"

#include "app/automation/message_box.h"

namespace tv {

void register_message_box_commands(Router& router) {
    router.handle(
        "automation_has_message_box", [](const CommandContext&, const Args& args) -> Result<Json> {
            return find_message_box(read_message_box_request(args.get<Json>("options"))).ok();
        });
    router.handle(
        "automation_find_message_box", [](const CommandContext&, const Args& args) -> Result<Json> {
            auto box = find_message_box(read_message_box_request(args.get<Json>("options")));
            if (!box) return std::move(box).error();
            return Json{{"hwnd", *box}};
        });
    router.handle("automation_click_message_box_button",
                  [](const CommandContext&, const Args& args) -> Result<Json> {
                      const Json& options = args.get<Json>("options");
                      if (!options.is_object() || options.empty() || !options.contains("button") ||
                          !options["button"].is_string()) {
                          return AppError::bad_request("缺少 button 参数");
                      }
                      auto box = find_message_box(read_message_box_request(options));
                      if (!box) return std::move(box).error();
                      auto clicked =
                          click_message_box_button(*box, options["button"].get<std::string>());
                      if (!clicked) return std::move(clicked).error();
                      return Json{{"clicked", true}};
                  });
}

}  // namespace tv
