#include "app/desktop/command_channel.h"

#include <memory>

#include "app/config/permissions.h"
#include "app/desktop/bridge_scripts.h"
#include "app/desktop/call_message.h"
#include "app/desktop/main_thread.h"
#include "app/desktop/window_service.h"
#include "app/shell/compact_json.h"

namespace tv {

// A call's reply and the script context its message came in; the answer is made in that context.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

namespace {

bool on_main_thread() {
    return g_main_context_is_owner(g_main_context_default());
}

using ReplyPtr = std::shared_ptr<PendingReply>;

// A command's worker may hold the last reference to the reply once the answer went out on the
// main thread; WebKit's objects are released only there, or its heap is corrupted.
ReplyPtr hold(WebKitScriptMessageReply* reply, JSCContext* context) {
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                     JSC_CONTEXT(g_object_ref(context))};
    return ReplyPtr(pending, [](PendingReply* held) {
        auto release = [held] {
            webkit_script_message_reply_unref(held->reply);
            g_object_unref(held->context);
            delete held;
        };
        if (on_main_thread()) return release();
        run_on_main_thread(release);
    });
}

// Replies carry the result's JSON text; the relay hands it to the page as it is.
void resolve(const ReplyPtr& reply, const std::string& json_text) {
    JSCValue* value = jsc_value_new_string(reply->context, json_text.c_str());
    webkit_script_message_reply_return_value(reply->reply, value);
    g_object_unref(value);
}

void reject(const ReplyPtr& reply, const std::string& message) {
    webkit_script_message_reply_return_error_message(reply->reply, message.c_str());
}

void answer(const ReplyPtr& reply, const Reply& outcome) {
    if (outcome.ok) return resolve(reply, outcome.json);
    // A failure is a JSON string; the page receives the text it holds.
    auto text = nlohmann::json::parse(outcome.json, nullptr, false);
    reject(reply, text.is_string() ? text.get<std::string>() : outcome.json);
}

}  // namespace

CommandChannel::CommandChannel(WebKitUserContentManager* content, WebKitWebView* view,
                               GtkWindow* window, Router& router, ShellServices& services)
    : view_(view), window_(window), router_(router), services_(services) {
    std::string signal = "script-message-with-reply-received::" + std::string(kBridgeHandler);
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), this);
}

gboolean CommandChannel::on_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self) {
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    static_cast<CommandChannel*>(self)->handle(text ? text : "",
                                               hold(reply, jsc_value_get_context(value)));
    g_free(text);
    return TRUE;
}

void CommandChannel::handle(const std::string& text, const std::shared_ptr<PendingReply>& reply) {
    auto call = parse_call_message(text);
    if (!call) return reject(reply, "malformed call");

    // The handler is reachable only from the top frame's bridge world, so the view's address is
    // the caller's; the relay's own view of it must agree.
    const char* view_uri = webkit_web_view_get_uri(view_);
    bool app_page = view_uri && is_app_origin(view_uri) && is_app_origin(call->page);

    if (call->name == "internal:start_dragging") {
        if (app_page) begin_window_drag(window_);
        return resolve(reply, "null");
    }
    if (is_service_key(call->name)) {
        if (auto refusal = check_service_call(call->name, {"main", app_page})) {
            return reject(reply, *refusal);
        }
        services_.call(call->name, call->args, [reply](ServiceResult result) {
            auto finish = [reply, result = std::move(result)] {
                if (result) {
                    resolve(reply, compact_json(*result));
                } else {
                    reject(reply, result.error().text());
                }
            };
            if (on_main_thread()) return finish();
            run_on_main_thread(std::move(finish));
        });
        return;
    }
    if (!app_page) return reject(reply, "Command " + call->name + " is not allowed on this page");
    router_.invoke(call->name, CallBody(std::move(call->args)), [reply](Reply outcome) {
        if (on_main_thread()) return answer(reply, outcome);
        run_on_main_thread([reply, outcome = std::move(outcome)] { answer(reply, outcome); });
    });
}

}  // namespace tv
