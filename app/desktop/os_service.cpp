#include "app/desktop/os_service.h"

#include <glib.h>
#include <sys/utsname.h>

namespace tv {

std::optional<std::string> bcp47_locale(std::string_view posix) {
    posix = posix.substr(0, posix.find_first_of(".@"));
    if (posix.empty() || posix == "C" || posix == "POSIX") return std::nullopt;
    std::string tag(posix);
    for (char& c : tag) {
        if (c == '_') c = '-';
    }
    return tag;
}

ServiceResult call_os_service(std::string_view command) {
    if (command == "platform" || command == "os_type") return nlohmann::json("linux");
    if (command == "family") return nlohmann::json("unix");
    if (command == "exe_extension") return nlohmann::json("");
    if (command == "arch" || command == "version") {
        utsname name{};
        if (::uname(&name) != 0) return AppError::io("uname failed");
        return nlohmann::json(command == "arch" ? name.machine : name.release);
    }
    if (command == "locale") {
        const char* const* names = g_get_language_names();
        auto tag = bcp47_locale(names && names[0] ? names[0] : "");
        return tag ? nlohmann::json(*tag) : nlohmann::json(nullptr);
    }
    return unavailable("plugin:os|" + std::string(command));
}

}  // namespace tv
