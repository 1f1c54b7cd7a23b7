#include "app/system/file_commands.h"

#include <utility>

#include "app/system/file_content.h"
#include "app/system/file_paths.h"
#include "app/system/file_tree.h"

namespace tv {

namespace {

using PathCommand = Result<Json> (*)(const std::string&);

Handler on_path(PathCommand command) {
    return [command](const CommandContext&, const Args& args) {
        return command(args.get<std::string>("path"));
    };
}

// Hands the path to the desktop, never before it is known to hold no NUL.
Handler hand_over(std::function<Result<void>(const std::string&)> opener) {
    return [opener = std::move(opener)](const CommandContext&, const Args& args) -> Result<Json> {
        const std::string& path = args.get<std::string>("path");
        if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
        if (auto opened = opener(path); !opened) return std::move(opened).error();
        return Json(true);
    };
}

}  // namespace

void register_file_commands(Router& router, DesktopOpeners openers) {
    router.handle("file_read_binary_file", on_path(file_read_binary_file));
    router.handle("file_read_json_file", on_path(file_read_json_file));
    router.handle("file_read_directory", on_path(file_read_directory));
    router.handle("file_create_directory", on_path(file_create_directory));
    router.handle("file_delete_file", on_path(file_delete_file));
    router.handle("file_delete_directory", on_path(file_delete_directory));
    router.handle("file_write_binary_file", [](const CommandContext&, const Args& args) {
        return file_write_binary_file(args.get<std::string>("path"),
                                      args.get<std::string>("base64Data"));
    });
    router.handle("file_write_json_file", [](const CommandContext&, const Args& args) {
        return file_write_json_file(args.get<std::string>("path"), args.get<Json>("data"));
    });
    router.handle("file_write_text_file", [](const CommandContext&, const Args& args) {
        return file_write_text_file(args.get<std::string>("path"),
                                    args.get<std::string>("content"));
    });
    router.handle("file_copy_file", [](const CommandContext&, const Args& args) {
        return file_copy_file(args.get<std::string>("src"), args.get<std::string>("dest"));
    });
    router.handle_json_text("file_get_stats", [](const CommandContext&, const Args& args) {
        return file_get_stats(args.get<std::string>("path"));
    });
    router.handle("file_exists", [](const CommandContext&, const Args& args) -> Result<Json> {
        return file_exists(args.get<std::string>("path"));
    });
    router.handle("file_get_file_name",
                  [](const CommandContext&, const Args& args) -> Result<Json> {
                      return file_get_file_name(args.get<std::string>("path"));
                  });
    router.handle("file_join_path", [](const CommandContext&, const Args& args) -> Result<Json> {
        return file_join_path(args.get<std::string>("base"), args.get<std::string>("relative"));
    });
    router.handle("file_open_path", hand_over(std::move(openers.open_path)));
    router.handle("file_show_item_in_folder", hand_over(std::move(openers.show_item_in_folder)));
}

}  // namespace tv
