// The window and web-view services of the pages, on the main window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "app/desktop/service_args.h"

namespace tv {

// `command` is the part after "plugin:window|". Runs on the main thread.
ServiceResult call_window_service(GtkWindow* window, std::string_view command,
                                  const nlohmann::json& args);

// `command` is the part after "plugin:webview|". Runs on the main thread.
ServiceResult call_webview_service(WebKitWebView* view, std::string_view command);

// Whether the window manager keeps the window above others.
bool kept_above(GtkWindow* window);

// Starts moving the window with the pointer, as a press on the page's title bar asks.
void begin_window_drag(GtkWindow* window);

}  // namespace tv
