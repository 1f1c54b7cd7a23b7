// The web side of the main window: the web context with the `tvweb` scheme, the content manager
// with the injected scripts, and the window that holds the web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/updates/web_serve.h"

namespace tv {

// Answers one `tvweb` request from its URI; called on the main thread.
using SchemeServer = std::function<WebResponse(std::string_view uri)>;

struct WebContextSpec {
    std::filesystem::path data_dir;  // the web view's own storage
    std::filesystem::path cache_dir;
    bool automation = false;  // lets a WebDriver session drive the main view
    SchemeServer serve;
};

// The context lives for the whole process.
WebKitWebContext* create_web_context(WebContextSpec spec);

// The content manager with the bridge, relay and suppression scripts and the message handler
// registered in the bridge world.
WebKitUserContentManager* create_content_manager();

struct MainWindowSpec {
    std::string title;
    std::string page;
    int width = 0, height = 0;
    int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
    bool automation = false;
};

struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
};

// Builds the undecorated, still hidden main window with its web view loading `spec.page`. The
// view shows no context menu, refuses to leave the tvweb scheme and opens web links in the
// system browser. `on_page_replaced` runs whenever a new page is committed.
MainWindow create_main_window(WebKitWebContext* context, WebKitUserContentManager* content,
                              const MainWindowSpec& spec, std::function<void()> on_page_replaced);

// Hands one event to the page's listeners (to `listener` alone when given). Main thread only.
void deliver_event(WebKitWebView* view, const std::string& event, const nlohmann::json& payload,
                   std::optional<std::uint64_t> listener);

}  // namespace tv
