#include "app/automation/window_icons.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/platform/window_icon.h"
#include "app/shell/base64.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace tv {

namespace {

// "No such file or directory (0x00000002)": the system's text and its code.
std::string system_error_text(int code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", unsigned(code));
    return std::string(std::strerror(code)) + " (0x" + hex + ")";
}

void append_bytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

}  // namespace

void apply_icon_mask(std::vector<std::uint8_t>& rgba, const std::vector<bool>& transparent) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 0) return;
    }
    for (std::size_t i = 0; i * 4 + 3 < rgba.size(); ++i) {
        rgba[i * 4 + 3] = i < transparent.size() && transparent[i] ? 0 : 255;
    }
}

Result<std::string> window_icon_base64(platform::WindowHandle window) {
    if (!platform::window_exists(window)) return AppError::automation("目标窗口已关闭");
    auto pid = platform::window_process(window);
    if (!pid) return AppError::automation("获取窗口进程失败");
    std::string folder = "/proc/" + std::to_string(*pid);
    int process = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (process < 0) return AppError::automation("打开进程失败: " + system_error_text(errno));
    char path[1024];
    ssize_t length = readlinkat(process, "exe", path, sizeof path);
    close(process);
    if (length <= 0) return AppError::automation("获取进程路径失败");

    auto icon = platform::window_icon(window);
    if (!icon) return std::string();
    apply_icon_mask(icon->rgba, icon->transparent);
    std::string png;
    if (!stbi_write_png_to_func(append_bytes, &png, int(icon->width), int(icon->height), 4,
                                icon->rgba.data(), int(icon->width) * 4)) {
        return std::string();
    }
    return base64_encode(png);
}

Json collect_window_icons(std::span<const platform::WindowHandle> windows) {
    Json icons = Json::object();
    for (platform::WindowHandle window : windows) {
        std::string key = std::to_string(window);
        if (icons.contains(key)) continue;
        auto text = window_icon_base64(window);
        icons[key] = text ? *text : std::string();
    }
    return icons;
}

}  // namespace tv
