// The shell's own services behind the admitted "plugin:<service>|<command>" keys. The permission
// check happens before; here each key is carried out on the main window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "app/desktop/event_hub.h"
#include "app/desktop/fs_service.h"
#include "app/desktop/path_service.h"
#include "app/desktop/service_args.h"

namespace tv {

struct AppIdentity {
    std::string identifier;
    std::string name;
    std::string version;
};

class ShellServices {
  public:
    struct Hooks {
        std::function<void(int code)> exit;
        std::function<void()> restart;
    };

    ShellServices(GtkWindow* window, WebKitWebView* view, EventHub& events, AppIdentity identity,
                  PathContext paths, Hooks hooks);

    // Runs on the main thread; `reply` is called once, now or later.
    void call(std::string_view key, const nlohmann::json& args, ServiceReply reply);

  private:
    ServiceResult app(std::string_view command) const;
    ServiceResult event(std::string_view command, const nlohmann::json& args);
    ServiceResult log(const nlohmann::json& args) const;
    ServiceResult process(std::string_view command, const nlohmann::json& args) const;
    ServiceResult open_external(const nlohmann::json& args) const;

    GtkWindow* window_;
    WebKitWebView* view_;
    EventHub& events_;
    AppIdentity identity_;
    PathContext paths_;
    FsService fs_;
    Hooks hooks_;
};

// The addresses the shell's open service hands to the system: "http://", "https://", "mailto:"
// and "tel:" followed by a word character and more.
bool is_openable_address(std::string_view address);

}  // namespace tv
