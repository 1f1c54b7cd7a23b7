#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/desktop/desktop_app.h"
#include "app/shell/log.h"

namespace tv {
namespace {

// Ends the process through the terminate handler, which the crash hook owns once set-up has
// installed it; before that the message reaches standard error only.
[[noreturn]] void fatal(const std::string& message) {
    std::cerr << message << std::endl;
    try {
        throw std::runtime_error(message);
    } catch (...) {
        std::terminate();
    }
}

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

BuiltinConfig configuration() {
    try {
        return build_app_context();
    } catch (const std::exception& e) {
        std::cerr << "the generated configuration failed during creation: " << e.what()
                  << std::endl;
        std::exit(101);
    }
}

}  // namespace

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
    if (!gtk_init_check(&argc, &argv)) fatal("cannot open the display");

    DesktopApp app(std::move(launch), configuration(), claim->listen_fd);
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
