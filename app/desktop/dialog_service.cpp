#include "app/desktop/dialog_service.h"

#include <filesystem>
#include <memory>

namespace tv {
namespace {

using nlohmann::json;

struct PendingDialog {
    GtkFileChooserNative* dialog;
    bool multiple;
    ServiceReply reply;
};

bool option_flag(const json& options, std::string_view key) {
    const json* v = arg(options, key);
    return v && v->is_boolean() && v->get<bool>();
}

void add_filters(GtkFileChooser* chooser, const json& options) {
    const json* filters = arg(options, "filters");
    if (!filters || !filters->is_array()) return;
    for (const auto& f : *filters) {
        const json* extensions = arg(f, "extensions");
        if (!extensions || !extensions->is_array()) continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        const json* name = arg(f, "name");
        if (name && name->is_string())
            gtk_file_filter_set_name(filter, name->get_ref<const std::string&>().c_str());
        for (const auto& ext : *extensions) {
            if (!ext.is_string()) continue;
            const auto& e = ext.get_ref<const std::string&>();
            std::string pattern = e == "*" ? "*" : "*." + e;
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

void apply_default_path(GtkFileChooser* chooser, const json& options, bool saving) {
    const json* v = arg(options, "defaultPath");
    if (!v || !v->is_string()) return;
    std::filesystem::path path(v->get<std::string>());
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), ec)) {
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
    if (saving && path.has_filename()) {
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    }
}

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
    std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
    json result = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
        json paths = json::array();
        for (GSList* f = files; f; f = f->next) {
            paths.push_back(static_cast<const char*>(f->data));
        }
        g_slist_free_full(files, g_free);
        if (pending->multiple) {
            result = paths;
        } else if (!paths.empty()) {
            result = paths.front();
        }
    }
    g_object_unref(pending->dialog);
    pending->reply(result);
}

}  // namespace

void call_dialog_service(GtkWindow* parent, std::string_view command, const json& args,
                         ServiceReply reply) {
    if (command != "open" && command != "save") {
        return reply(unavailable("plugin:dialog|" + std::string(command)));
    }
    const json* found = arg(args, "options");
    const json options = found && found->is_object() ? *found : json::object();
    bool saving = command == "save";
    bool folders = !saving && option_flag(options, "directory");
    bool multiple = !saving && option_flag(options, "multiple");
    const json* title = arg(options, "title");

    GtkFileChooserAction action = saving    ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title && title->is_string() ? title->get_ref<const std::string&>().c_str() : nullptr,
        parent, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
    add_filters(chooser, options);
    apply_default_path(chooser, options, saving);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);

    auto* pending = new PendingDialog{dialog, multiple, std::move(reply)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace tv
