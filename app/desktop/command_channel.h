// The command channel: each call that the relay posts is answered once, on the main thread.
// Names beginning "plugin:" go to the shell's services after the permission check; all others
// go to the router, and only for the main window's own page at tvweb://localhost.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "app/desktop/shell_services.h"
#include "app/shell/router.h"

namespace tv {

struct PendingReply;

class CommandChannel {
  public:
    CommandChannel(WebKitUserContentManager* content, WebKitWebView* view, GtkWindow* window,
                   Router& router, ShellServices& services);
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

  private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    void handle(const std::string& text, const std::shared_ptr<PendingReply>& reply);

    WebKitWebView* view_;
    GtkWindow* window_;
    Router& router_;
    ShellServices& services_;
};

}  // namespace tv
