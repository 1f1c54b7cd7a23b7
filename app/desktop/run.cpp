#include <gtk/gtk.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "app/desktop/desktop_app.h"
#include "app/shell/log.h"

namespace tv {
namespace {

LaunchOptions launch_options(int argc, char** argv) {
    LaunchOptions options;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (i > 0 && arg == "--automation") {
            options.automation = true;
            continue;
        }
        options.args.push_back(std::move(arg));
    }
    return options;
}

}  // namespace

void fatal(const std::string& message) {
    std::cerr << message << std::endl;
    try {
        throw std::runtime_error(message);
    } catch (...) {
        std::terminate();
    }
}

int run(int argc, char** argv) {
    if (auto opened = init_app_log(); !opened) fatal(opened.error().text());

    LaunchOptions launch = launch_options(argc, argv);
    std::error_code ec;
    LaunchRequest request{launch.args, std::filesystem::current_path(ec).string()};
    auto claim = claim_single_instance(single_instance_socket_path(kAppIdentifier), request);
    if (!claim) fatal("single instance: " + claim.error().text());
    if (claim->forwarded) return 0;

    // Global shortcuts and window discovery speak X11.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv))
        fatal("failed to run the application: cannot open the display");

    DesktopApp app(std::move(launch), build_app_context(), claim->listen_fd);
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            if (auto ready = static_cast<DesktopApp*>(data)->setup_app(); !ready) {
                fatal("Failed to setup app: " + ready.error().text());
            }
            return G_SOURCE_REMOVE;
        },
        &app, nullptr);
    gtk_main();
    return app.exit_code();
}

}  // namespace tv
