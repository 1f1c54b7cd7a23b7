#include "app/system/dialog_commands.h"

#include <string_view>

namespace tv {

namespace {

const FileFilter kAllFiles{"所有文件", {"*"}};

const Json* member(const Json& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::vector<FileFilter> filters_of(const Json& filters) {
    std::vector<FileFilter> out;
    for (const Json& entry : filters) {
        if (!entry.is_object()) continue;
        const Json* name = member(entry, "name");
        const Json* extensions = member(entry, "extensions");
        if (!name || !name->is_string() || !extensions || !extensions->is_array()) continue;
        FileFilter filter{name->get<std::string>(), {}};
        for (const Json& extension : *extensions) {
            if (extension.is_string()) filter.extensions.push_back(extension.get<std::string>());
        }
        out.push_back(std::move(filter));
    }
    return out;
}

Json path_or_null(const FileDialogAnswer& answer) {
    return answer.empty() ? Json(nullptr) : Json(answer.front());
}

// Runs the dialog on the blocking pool and turns its answer into the command's result; a task
// that fails gets the command's own prefix.
Result<Json> run_dialog(const CommandContext& context, const FileDialogRequest& request,
                        std::string_view failure_prefix, Json (*answer)(const FileDialogAnswer&)) {
    if (!context.app) return AppError::internal("the application handle is not set");
    AppHandle& app = *context.app;
    auto chosen = context.runtime.run_blocking([&app, &request] { return app.run_file_dialog(request); });
    if (!chosen) return AppError::io(std::string(failure_prefix) + chosen.error().text());
    return answer(*chosen);
}

Handler dialog_command(FileDialogRequest request, std::string_view failure_prefix,
                       Json (*answer)(const FileDialogAnswer&) = path_or_null) {
    return [request, failure_prefix, answer](const CommandContext& context, const Args&) {
        return run_dialog(context, request, failure_prefix, answer);
    };
}

constexpr std::string_view kFileTaskFailed = "选择文件任务失败: ";
constexpr std::string_view kSaveTaskFailed = "保存文件对话框任务失败: ";

}  // namespace

FileDialogRequest save_dialog_request(const Json* options) {
    FileDialogRequest request{FileDialogKind::SaveFile, "保存文件", std::nullopt, {}};
    if (!options || !options->is_object()) return request;
    if (const Json* title = member(*options, "title"); title && title->is_string()) {
        request.title = title->get<std::string>();
    }
    if (const Json* name = member(*options, "defaultPath"); name && name->is_string()) {
        request.initial_name = name->get<std::string>();
    }
    if (const Json* filters = member(*options, "filters"); filters && filters->is_array()) {
        request.filters = filters_of(*filters);
    }
    return request;
}

void register_dialog_commands(Router& router) {
    router.handle("effect_select_file",
                  dialog_command({FileDialogKind::OpenFile, {}, {}, {kAllFiles}}, kFileTaskFailed));
    router.handle("effect_select_files",
                  dialog_command({FileDialogKind::OpenFiles, {}, {}, {kAllFiles}}, kFileTaskFailed,
                                 [](const FileDialogAnswer& paths) { return Json(paths); }));
    router.handle("effect_select_directory",
                  dialog_command({FileDialogKind::PickFolder, {}, {}, {}}, "选择目录任务失败: "));
    router.handle("effect_select_save_file",
                  dialog_command({FileDialogKind::SaveFile, {}, {}, {}}, kSaveTaskFailed));
    router.handle("dialog_show_save_dialog", [](const CommandContext& context, const Args& args) {
        auto options = args.find<Json>("options");
        return run_dialog(context, save_dialog_request(options ? &*options : nullptr),
                          kSaveTaskFailed, path_or_null);
    });
}

}  // namespace tv
