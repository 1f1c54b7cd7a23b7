#include "app/desktop/shell_services.h"

#include <cctype>

#include "app/desktop/clipboard_service.h"
#include "app/desktop/default_handler.h"
#include "app/desktop/dialog_service.h"
#include "app/desktop/os_service.h"
#include "app/desktop/window_service.h"
#include "app/shell/log.h"

namespace tv {
namespace {

using nlohmann::json;

// The name of the event target: a label, or {"kind", "label"}.
std::string target_label(const json* target) {
    if (!target) return {};
    if (target->is_string()) return target->get<std::string>();
    if (const json* label = arg(*target, "label"); label && label->is_string()) {
        return label->get<std::string>();
    }
    return {};
}

}  // namespace

bool is_openable_address(std::string_view address) {
    for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
        if (!address.starts_with(prefix)) continue;
        std::string_view rest = address.substr(prefix.size());
        auto c = rest.empty() ? '\0' : rest.front();
        return rest.size() >= 2 && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    }
    return false;
}

ShellServices::ShellServices(GtkWindow* window, WebKitWebView* view, EventHub& events,
                             AppIdentity identity, PathContext paths, Hooks hooks)
    : window_(window),
      view_(view),
      events_(events),
      identity_(std::move(identity)),
      paths_(paths),
      fs_(std::move(paths)),
      hooks_(std::move(hooks)) {}

void ShellServices::call(std::string_view key, const json& args, ServiceReply reply) {
    std::string_view rest = key.substr(key.find(':') + 1);
    std::string_view service = rest.substr(0, rest.find('|'));
    std::string_view command =
        rest.find('|') == std::string_view::npos ? "" : rest.substr(rest.find('|') + 1);

    if (service == "clipboard-manager") return call_clipboard_service(command, args, reply);
    if (service == "dialog") return call_dialog_service(window_, command, args, reply);
    if (service == "window") return reply(call_window_service(window_, command, args));
    if (service == "webview") return reply(call_webview_service(view_, command));
    if (service == "path") return reply(call_path_service(command, args, paths_));
    if (service == "os") return reply(call_os_service(command));
    if (service == "fs") return reply(fs_.call(command, args));
    if (service == "app") return reply(app(command));
    if (service == "event") return reply(event(command, args));
    if (service == "log") return reply(log(args));
    if (service == "process") return reply(process(command, args));
    if (service == "shell" && command == "open") return reply(open_external(args));
    if (service == "resources" && command == "close") {
        auto rid = id_arg(args, "rid");
        if (!rid) return reply(rid.error());
        if (!fs_.close(*rid)) return reply(AppError::bad_request("unknown resource id"));
        return reply(json(nullptr));
    }
    // Menus, tray icons and image resources have no counterpart in this shell.
    reply(unavailable(key));
}

ServiceResult ShellServices::app(std::string_view command) const {
    if (command == "identifier") return json(identity_.identifier);
    if (command == "name") return json(identity_.name);
    if (command == "version") return json(identity_.version);
    if (command == "shell_version") {
        return json(std::to_string(webkit_get_major_version()) + "." +
                    std::to_string(webkit_get_minor_version()) + "." +
                    std::to_string(webkit_get_micro_version()));
    }
    if (command == "bundle_type") return json(nullptr);
    if (command == "supports_multiple_windows") return json(false);
    return unavailable("plugin:app|" + std::string(command));
}

ServiceResult ShellServices::event(std::string_view command, const json& args) {
    auto name = string_arg(args, "event");
    if (!name) return name.error();
    if (command == "listen") {
        auto id = id_arg(args, "handler");
        if (!id) return id.error();
        events_.listen(*name, *id);
        return json(*id);
    }
    if (command == "unlisten") {
        auto id = id_arg(args, "eventId");
        if (!id) return id.error();
        events_.unlisten(*name, *id);
        return json(nullptr);
    }
    const json* payload = arg(args, "payload");
    json value = payload ? *payload : json(nullptr);
    if (command == "emit") {
        events_.emit(*name, value);
        return json(nullptr);
    }
    if (command == "emit_to") {
        std::string label = target_label(arg(args, "target"));
        if (label.empty() || label == "main") events_.emit(*name, value);
        return json(nullptr);
    }
    return unavailable("plugin:event|" + std::string(command));
}

ServiceResult ShellServices::log(const json& args) const {
    auto message = string_arg(args, "message");
    if (!message) return message.error();
    const json* level = arg(args, "level");
    int n = level && level->is_number_integer() ? level->get<int>() : 3;
    constexpr LogLevel kLevels[] = {LogLevel::Trace, LogLevel::Debug, LogLevel::Info,
                                    LogLevel::Warn, LogLevel::Error};
    LogLevel chosen = kLevels[std::clamp(n, 1, 5) - 1];
    std::string text = "[webview] " + *message;
    if (const json* location = arg(args, "location"); location && location->is_string()) {
        text += " (" + location->get<std::string>() + ")";
    }
    log_at(chosen, text);
    return json(nullptr);
}

ServiceResult ShellServices::process(std::string_view command, const json& args) const {
    if (command == "exit") {
        const json* code = arg(args, "code");
        hooks_.exit(code && code->is_number_integer() ? code->get<int>() : 0);
        return json(nullptr);
    }
    if (command == "restart") {
        hooks_.restart();
        return json(nullptr);
    }
    return unavailable("plugin:process|" + std::string(command));
}

ServiceResult ShellServices::open_external(const json& args) const {
    auto path = string_arg(args, "path");
    if (!path) return path.error();
    if (!is_openable_address(*path)) return AppError::bad_request("scope not allowed: " + *path);
    if (auto opened = open_with_default_handler(*path); !opened) {
        return AppError::io("打开链接失败: " + opened.error().text());
    }
    return json(nullptr);
}

}  // namespace tv
