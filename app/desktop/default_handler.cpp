#include "app/desktop/default_handler.h"

#include <gio/gio.h>

#include <string>

namespace tv {

Result<void> open_with_default_handler(std::string_view target) {
    std::string text(target);
    std::string uri = text;
    if (!g_uri_peek_scheme(text.c_str())) {
        GFile* file = g_file_new_for_path(text.c_str());
        char* file_uri = g_file_get_uri(file);
        uri = file_uri;
        g_free(file_uri);
        g_object_unref(file);
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string reason = error ? error->message : "no application can open " + uri;
        g_clear_error(&error);
        return AppError::io(reason);
    }
    return {};
}

}  // namespace tv
