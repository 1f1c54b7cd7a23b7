#include "app/desktop/show_in_folder.h"

#include <gio/gio.h>

#include <memory>

namespace tv {

namespace {

constexpr int kCallTimeoutMs = 5000;

template <class T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

struct GFree {
    void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFree>;

// A connection of its own to the session bus of this moment's environment, so a bus that was
// gone or changed at an earlier call does not linger.
GObjectPtr<GDBusConnection> session_bus() {
    GText address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!address) return nullptr;
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    return GObjectPtr<GDBusConnection>(
        g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, nullptr));
}

bool file_manager_shows(const std::string& uri) {
    auto bus = session_bus();
    if (!bus) return false;
    const char* uris[] = {uri.c_str(), nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace

std::string file_uri_for_path(const std::string& path) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GText uri(g_file_get_uri(file.get()));
    return uri.get();
}

Result<void> show_item_in_folder(
    const std::string& path, const std::function<Result<void>(const std::string&)>& open_folder) {
    if (file_manager_shows(file_uri_for_path(path))) return {};
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GObjectPtr<GFile> parent(g_file_get_parent(file.get()));
    GText folder(g_file_get_path(parent ? parent.get() : file.get()));
    return open_folder(folder ? folder.get() : path);
}

}  // namespace tv
