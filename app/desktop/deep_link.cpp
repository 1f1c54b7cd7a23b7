#include "app/desktop/deep_link.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace tv {

std::string desktop_exec_quote(std::string_view arg) {
    // Inside the quotes '"', '`', '$' and '\' take a backslash; the key's value then doubles
    // every backslash once more, and '%' is written "%%" so no field code is read from it.
    std::string quoted = "\"";
    for (char c : arg) {
        switch (c) {
            case '"':
            case '`':
            case '$':
                quoted += "\\\\";
                quoted += c;
                break;
            case '\\':
                quoted += "\\\\\\\\";
                break;
            case '%':
                quoted += "%%";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

std::string deep_link_desktop_entry(const std::filesystem::path& exe, std::string_view name,
                                    const std::vector<std::string>& schemes) {
    std::ostringstream out;
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << "\n"
        << "Exec=" << desktop_exec_quote(exe.string()) << " %u\n"
        << "Terminal=false\n"
        << "NoDisplay=true\n"
        << "MimeType=";
    for (const auto& scheme : schemes) out << "x-scheme-handler/" << scheme << ";";
    out << "\n";
    return out.str();
}

std::filesystem::path desktop_entry_folder() {
    return std::filesystem::path(g_get_user_data_dir()) / "applications";
}

Result<void> register_deep_link_handler(std::string_view app_id, std::string_view name,
                                        const std::vector<std::string>& schemes) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return AppError::io("无法获取程序路径: " + ec.message());
    auto folder = desktop_entry_folder();
    std::filesystem::create_directories(folder, ec);
    if (ec) return AppError::io("创建目录失败: " + ec.message());
    auto file = folder / (std::string(app_id) + ".desktop");
    std::string entry = deep_link_desktop_entry(exe, name, schemes);

    std::ifstream in(file, std::ios::binary);
    std::string current((std::istreambuf_iterator<char>(in)), {});
    if (current != entry) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << entry;
        if (!out.flush()) return AppError::io("写入文件失败: " + file.string());
    }

    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
    if (!info) return AppError::io("无法读取桌面入口: " + file.string());
    Result<void> result;
    for (const auto& scheme : schemes) {
        GError* error = nullptr;
        std::string type = "x-scheme-handler/" + scheme;
        if (!g_app_info_set_as_default_for_type(G_APP_INFO(info), type.c_str(), &error)) {
            result = AppError::io("注册链接处理程序失败: " + std::string(error->message));
            g_error_free(error);
            break;
        }
    }
    g_object_unref(info);
    return result;
}

}  // namespace tv
