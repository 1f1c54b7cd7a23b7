#include "app/desktop/web_view.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <iterator>

#include "app/desktop/bridge_scripts.h"
#include "app/desktop/call_message.h"
#include "app/desktop/reload_budget.h"
#include "app/desktop/shell_services.h"
#include "app/shell/log.h"

namespace tv {
namespace {

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& serve = *static_cast<SchemeServer*>(data);
    WebResponse response = serve(webkit_uri_scheme_request_get_uri(request));
    auto* body = new Bytes(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<Bytes*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* reply =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
            webkit_uri_scheme_response_set_content_type(reply, value.c_str());
        }
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reply, headers);
    webkit_uri_scheme_request_finish_with_response(request, reply);
    g_object_unref(reply);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

GtkWidget* on_automation_create_view(WebKitAutomationSession*, gpointer view) {
    return GTK_WIDGET(view);
}

void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, g_get_prgname());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    auto* view = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(context), "tv-main-view"));
    if (view) {
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), view);
    }
}

void open_in_system_browser(const char* uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        log_warn(std::string("打开链接失败: ") + (error ? error->message : uri));
        g_clear_error(&error);
    }
}

// Only what the user clicked goes to the browser: a frame or a script that loads a web page on
// its own opens nothing.
void open_if_user_asked(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && is_openable_address(uri) && webkit_navigation_action_is_user_gesture(action)) {
        open_in_system_browser(uri);
    }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view target = uri ? uri : "";
    bool app_page =
        is_app_scheme(target) || target == "about:blank" || target.starts_with("about:srcdoc");
    if (app_page && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    open_if_user_asked(action);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// A new window that a page script opens: there is no second view, only the system browser.
GtkWidget* on_create_view(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    open_if_user_asked(action);
    return nullptr;
}

gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                             gpointer) {
    return TRUE;
}

// Hidden or covered by the game client, the page keeps its timers and animations at full rate:
// the board bridge runs while the user plays in the other window.
void keep_running_when_hidden(WebKitSettings* settings) {
    constexpr std::string_view kThrottling[] = {
        "HiddenPageDOMTimerThrottling", "DOMTimersThrottling", "HiddenPageCSSAnimationSuspension",
        "PageVisibilityBasedProcessSuppression"};
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0, n = webkit_feature_list_get_length(features); i < n; ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        std::string_view id = webkit_feature_get_identifier(feature);
        if (std::find(std::begin(kThrottling), std::end(kThrottling), id) !=
            std::end(kThrottling)) {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
}

// The window shows the page's own background wherever the page has not painted yet.
void paint_window_background(GtkWindow* window) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window { background-color: rgb(245, 245, 245); }", -1,
                                    nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                   GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) (*static_cast<std::function<void()>*>(data))();
}

struct PageReload {
    std::string page;
    ReloadBudget budget{3, std::chrono::minutes(1)};
};

std::string_view termination_reason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "exceeded memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "terminated by API";
    }
    return "unknown";
}

// Without a web process the window stays blank: the page is loaded again in a new one, unless
// it keeps ending its process.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    auto& reload = *static_cast<PageReload*>(data);
    std::string what = "网页进程已结束 (" + std::string(termination_reason(reason)) + ")";
    if (!reload.budget.take(ReloadBudget::Clock::now())) {
        log_error(what + "，一分钟内已重新加载多次，不再重新加载");
        return;
    }
    log_warn(what + "，重新加载界面");
    webkit_web_view_load_uri(view, reload.page.c_str());
}

}  // namespace

WebKitWebContext* create_web_context(WebContextSpec spec) {
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", spec.data_dir.c_str(),
                                        "base-cache-directory", spec.cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    std::string scheme(kAppScheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), serve_scheme_request, new SchemeServer(std::move(spec.serve)),
        [](gpointer p) { delete static_cast<SchemeServer*>(p); });

    // The interface is Chinese; under the C locale the view would report "C" as its language,
    // which no Intl formatter of the page accepts.
    const gchar* languages[] = {"zh-CN", nullptr};
    webkit_web_context_set_preferred_languages(context, languages);

    if (spec.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
    return context;
}

WebKitUserContentManager* create_content_manager() {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string world(kBridgeWorld);
    auto add = [&](const char* source, const char* in_world) {
        auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
        auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
        WebKitUserScript* script =
            in_world
                ? webkit_user_script_new_for_world(source, frames, time, in_world, nullptr, nullptr)
                : webkit_user_script_new(source, frames, time, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    };
    add(kSuppressDefaultsScript, nullptr);
    add(kPageBridgeScript, nullptr);
    add(kRelayScript, world.c_str());
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, std::string(kBridgeHandler).c_str(), world.c_str());
    return content;
}

MainWindow create_main_window(WebKitWebContext* context, WebKitUserContentManager* content,
                              const MainWindowSpec& spec, std::function<void()> on_page_replaced) {
    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, spec.title.c_str());
    gtk_window_set_decorated(window, FALSE);
    paint_window_background(window);
    gtk_window_set_default_size(window, spec.width, spec.height);
    GdkGeometry limits{};
    limits.min_width = spec.min_width;
    limits.min_height = spec.min_height;
    limits.max_width = spec.max_width;
    limits.max_height = spec.max_height;
    gtk_window_set_geometry_hints(window, nullptr, &limits,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));

    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                     "is-controlled-by-automation", spec.automation ? TRUE : FALSE, nullptr));
    g_object_set_data(G_OBJECT(context), "tv-main-view", view);
    const GdkRGBA background{245 / 255.0, 245 / 255.0, 245 / 255.0, 1.0};
    webkit_web_view_set_background_color(view, &background);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    keep_running_when_hidden(settings);

    g_signal_connect(view, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create_view), nullptr);
    g_signal_connect_data(
        view, "load-changed", G_CALLBACK(on_load_changed),
        new std::function<void()>(std::move(on_page_replaced)),
        [](gpointer p, GClosure*) { delete static_cast<std::function<void()>*>(p); },
        GConnectFlags(0));
    g_signal_connect_data(
        view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
        new PageReload{spec.page},
        [](gpointer p, GClosure*) { delete static_cast<PageReload*>(p); }, GConnectFlags(0));

    // A page or an automation session that closes the view closes the window with it.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    webkit_web_view_load_uri(view, spec.page.c_str());
    return MainWindow{window, view};
}

void deliver_event(WebKitWebView* view, const std::string& event, const nlohmann::json& payload,
                   std::optional<std::uint64_t> listener) {
    std::string script = event_delivery_script(event, payload, listener);
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        std::string(kBridgeWorld).c_str(), nullptr, nullptr,
                                        nullptr, nullptr);
}

}  // namespace tv
