#include "app/updates/package_handover.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <memory>

namespace tv {

namespace {

class GioDefaultApps : public DefaultApps {
  public:
    std::optional<std::string> find(std::string_view mime_type) override {
        GAppInfo* app = g_app_info_get_default_for_type(std::string(mime_type).c_str(), FALSE);
        if (!app) return std::nullopt;
        const char* id = g_app_info_get_id(app);
        std::optional<std::string> found;
        if (id) found = id;
        g_object_unref(app);
        return found;
    }

    Result<void> launch(const std::string& app, const std::filesystem::path& file) override {
        GDesktopAppInfo* info = g_desktop_app_info_new(app.c_str());
        if (!info) return AppError::io("no application for Debian packages");
        GFile* target = g_file_new_for_path(file.c_str());
        GList files = {target, nullptr, nullptr};
        GError* error = nullptr;
        gboolean started = g_app_info_launch(G_APP_INFO(info), &files, nullptr, &error);
        Result<void> outcome;
        if (!started) outcome = AppError::io(error ? error->message : "the launch failed");
        if (error) g_error_free(error);
        g_object_unref(target);
        g_object_unref(info);
        return outcome;
    }
};

// Reads up to `size` bytes from the start of the file.
std::string file_head(const std::filesystem::path& file, std::size_t size) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string head(size, '\0');
    ssize_t got = ::pread(fd, head.data(), size, 0);
    ::close(fd);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return head;
}

}  // namespace

std::shared_ptr<DefaultApps> gio_default_apps() {
    return std::make_shared<GioDefaultApps>();
}

bool is_debian_package(const std::filesystem::path& file) {
    // "!<arch>\n", then a 60-byte member header (name 16, dates and ids 32, size 10, "`\n").
    std::string head = file_head(file, 8 + 60 + 4);
    if (head.size() < 8 + 60 + 3 || !head.starts_with("!<arch>\n")) return false;
    std::string_view member(head.data() + 8, 60);
    std::string_view name = member.substr(0, 16);
    bool named = name.starts_with("debian-binary") &&
                 name.substr(13).find_first_not_of(" /") == std::string_view::npos;
    return named && member.substr(58, 2) == "`\n" && head.substr(68, 3) == "2.0";
}

Result<void> hand_over_package(const std::filesystem::path& file, DefaultApps& apps) {
    if (!is_debian_package(file)) return AppError::io("not a Debian package");
    auto app = apps.find(kDebianPackageType);
    if (!app) return AppError::io("no application for Debian packages");
    return apps.launch(*app, file);
}

}  // namespace tv
