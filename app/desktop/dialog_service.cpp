#include "app/desktop/dialog_service.h"

#include <cctype>
#include <memory>

namespace tv {
namespace {

using nlohmann::json;

struct PendingDialog {
    GtkFileChooserNative* dialog;
    std::function<void(FileDialogAnswer)> answered;
};

// "pgn" becomes "*.[pP][gG][nN]", so a file named in capitals is offered too.
std::string any_case_pattern(std::string_view extension) {
    if (extension == "*") return "*";
    std::string pattern = "*.";
    for (char c : extension) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            pattern += {'[', static_cast<char>(std::tolower(u)), static_cast<char>(std::toupper(u)),
                        ']'};
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            pattern += {'[', c, ']'};
        } else {
            pattern += c;
        }
    }
    return pattern;
}

GtkFileChooserAction action_of(FileDialogKind kind) {
    switch (kind) {
        case FileDialogKind::SaveFile:
            return GTK_FILE_CHOOSER_ACTION_SAVE;
        case FileDialogKind::PickFolder:
            return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        default:
            return GTK_FILE_CHOOSER_ACTION_OPEN;
    }
}

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
    std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
    FileDialogAnswer paths;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
        for (GSList* f = files; f; f = f->next) paths.emplace_back(static_cast<const char*>(f->data));
        g_slist_free_full(files, g_free);
    }
    g_object_unref(pending->dialog);
    pending->answered(std::move(paths));
}

bool option_flag(const json& options, std::string_view key) {
    const json* v = arg(options, key);
    return v && v->is_boolean() && v->get<bool>();
}

// The page's filters: every object with an `extensions` array, its name optional.
std::vector<FileFilter> page_filters(const json& options) {
    std::vector<FileFilter> out;
    const json* filters = arg(options, "filters");
    if (!filters || !filters->is_array()) return out;
    for (const auto& f : *filters) {
        const json* extensions = arg(f, "extensions");
        if (!extensions || !extensions->is_array()) continue;
        const json* name = arg(f, "name");
        FileFilter filter{name && name->is_string() ? name->get<std::string>() : "", {}};
        for (const auto& ext : *extensions) {
            if (ext.is_string()) filter.extensions.push_back(ext.get<std::string>());
        }
        out.push_back(std::move(filter));
    }
    return out;
}

}  // namespace

void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      const std::optional<std::filesystem::path>& start_folder,
                      std::function<void(FileDialogAnswer)> answered) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title ? request.title->c_str() : nullptr, parent, action_of(request.kind), nullptr,
        nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    bool saving = request.kind == FileDialogKind::SaveFile;
    gtk_file_chooser_set_select_multiple(chooser, request.kind == FileDialogKind::OpenFiles);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
    for (const FileFilter& f : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        if (!f.name.empty()) gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& extension : f.extensions) {
            gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
    if (start_folder) gtk_file_chooser_set_current_folder(chooser, start_folder->c_str());
    if (saving && request.initial_name) {
        gtk_file_chooser_set_current_name(chooser, request.initial_name->c_str());
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), parent != nullptr);

    auto* pending = new PendingDialog{dialog, std::move(answered)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void call_dialog_service(GtkWindow* parent, std::string_view command, const json& args,
                         ServiceReply reply) {
    if (command != "open" && command != "save") {
        return reply(unavailable("plugin:dialog|" + std::string(command)));
    }
    const json* found = arg(args, "options");
    const json options = found && found->is_object() ? *found : json::object();
    bool saving = command == "save";
    bool multiple = !saving && option_flag(options, "multiple");

    FileDialogRequest request;
    request.kind = saving                                 ? FileDialogKind::SaveFile
                   : option_flag(options, "directory") ? FileDialogKind::PickFolder
                   : multiple                             ? FileDialogKind::OpenFiles
                                                          : FileDialogKind::OpenFile;
    if (const json* title = arg(options, "title"); title && title->is_string()) {
        request.title = title->get<std::string>();
    }
    request.filters = page_filters(options);

    // A default path that names a folder starts there; one that names a file starts in its
    // folder and, when saving, with its name.
    std::optional<std::filesystem::path> start;
    if (const json* v = arg(options, "defaultPath"); v && v->is_string()) {
        std::filesystem::path path(v->get<std::string>());
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            start = path;
        } else {
            if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), ec)) {
                start = path.parent_path();
            }
            if (saving && path.has_filename()) request.initial_name = path.filename().string();
        }
    }
    show_file_dialog(parent, request, start,
                     [multiple, reply = std::move(reply)](FileDialogAnswer paths) {
                         if (multiple) return reply(json(paths));
                         reply(paths.empty() ? json(nullptr) : json(paths.front()));
                     });
}

}  // namespace tv
