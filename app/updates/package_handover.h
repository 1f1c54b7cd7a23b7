// The hand-over of a downloaded update to the desktop's package installer: the file must be a
// Debian package, and the default application for that type gets it by argv. The application
// never executes a download itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/app_error.h"

namespace tv {

inline constexpr std::string_view kDebianPackageType = "application/vnd.debian.binary-package";

// The desktop's default applications.
class DefaultApps {
  public:
    virtual ~DefaultApps() = default;
    // The desktop entry of the default application for files of the type, if there is one.
    virtual std::optional<std::string> find(std::string_view mime_type) = 0;
    // Starts the application with the file, not waited for; Io with the launcher's text.
    virtual Result<void> launch(const std::string& app, const std::filesystem::path& file) = 0;
};

// GIO's view of the desktop (mimeapps.list and the desktop entries of the XDG folders).
std::shared_ptr<DefaultApps> gio_default_apps();

// Whether the file begins as a Debian package does: the ar signature, then the member
// "debian-binary" holding "2.0".
bool is_debian_package(const std::filesystem::path& file);

// Checks the package and starts the default application for Debian packages with it. Io with
// "not a Debian package", "no application for Debian packages" or the launcher's text.
Result<void> hand_over_package(const std::filesystem::path& file, DefaultApps& apps);

}  // namespace tv
