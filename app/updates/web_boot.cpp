#include "app/updates/web_boot.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <thread>

#include "app/config/builtin_config.h"
#include "app/shell/log.h"
#include "app/updates/bundle_format.h"
#include "app/updates/installer_download.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

void spawn_detached(std::function<void()> job) {
    try {
        std::thread(std::move(job)).detach();
    } catch (const std::system_error&) {
        std::fputs("failed to spawn thread\n", stderr);
        std::abort();
    }
}

void remove_tree(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Everything in the web folder but the state file and its temporary file, which the selection
// writes at the same moment.
void remove_web_folder_contents(const fs::path& web_dir) {
    std::error_code error;
    for (fs::directory_iterator it(web_dir, error), end; !error && it != end; it.increment(error)) {
        fs::path name = it->path().filename();
        if (name == kWebStateFile || name == kWebStateTempFile) continue;
        remove_tree(it->path());
    }
}

void start_removal(const WebBundleHost& host, const RemovalJob& job) {
    switch (job.kind) {
        case RemovalJob::Kind::Nothing:
            return;
        case RemovalJob::Kind::BundleFolder:
            if (auto folder = web_bundle_version_valid(host.app_data_folder, job.version)) {
                host.spawn([folder = *folder] { remove_tree(folder); });
            }
            return;
        case RemovalJob::Kind::WebFolderContents:
            if (auto web_dir = web_bundle_dir(host.app_data_folder)) {
                host.spawn([web_dir = *web_dir] { remove_web_folder_contents(web_dir); });
            }
            return;
    }
}

bool bundle_usable(const WebBundleHost& host, const std::string& version) {
    auto folder = web_bundle_version_valid(host.app_data_folder, version);
    return folder && web_bundle_folder_ready(*folder, version);
}

void confirm_web_bundle_after_boot(const WebBundles& bundles, const std::string& version) {
    const WebBundleHost& host = bundles.host();
    host.sleep(kBootConfirmDelay);
    if (bundles.ready()) return;
    host.warn("前端热更包 " + version + " 首屏 " + std::to_string(kBootConfirmDelay.count()) +
              " 秒未就绪，回滚并重启");
    WebState state = web_state_load(host.app_data_folder);
    state.attempts = 2;
    (void)web_state_save(host.app_data_folder, state);
    host.restart_application();
}

}  // namespace

WebBundleHost program_web_bundle_host(AppDataFolder app_data_folder,
                                      std::function<void()> restart_application) {
    WebBundleHost host;
    host.app_data_folder = std::move(app_data_folder);
    host.app_version = std::string(kAppVersion);
    host.product_name = std::string(kProductName);
    host.spawn = spawn_detached;
    host.sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    host.restart_application = std::move(restart_application);
    host.warn = [](const std::string& message) { log_warn(message); };
    host.updates = program_update_settings();
    host.installer_folder = program_update_folder();
    host.default_apps = gio_default_apps();
    return host;
}

std::optional<std::string> WebBundles::booted_version() const {
    if (!booted_set_.load(std::memory_order_acquire)) return std::nullopt;
    return booted_;
}

void WebBundles::set_booted_version(std::optional<std::string> version) {
    std::call_once(booted_once_, [&] {
        booted_ = std::move(version);
        booted_set_.store(true, std::memory_order_release);
    });
}

BootPlan plan_boot(WebState found, const std::string& identity,
                   const std::function<bool(const std::string&)>& usable) {
    BootPlan plan;
    if (found.native_version != identity) {
        plan.state.native_version = identity;
        plan.removal.kind = RemovalJob::Kind::WebFolderContents;
        return plan;
    }
    WebState& state = plan.state = std::move(found);
    if (state.attempts < std::numeric_limits<std::uint32_t>::max()) ++state.attempts;

    if (state.attempts >= 2) {
        // The last start was never confirmed: fall back to the bundle before it.
        if (state.pending) plan.removal = {RemovalJob::Kind::BundleFolder, *state.pending};
        state.pending.reset();
        state.current = std::move(state.prev);
        state.prev.reset();
    } else if (state.pending) {
        std::string version = std::move(*state.pending);
        state.pending.reset();
        if (usable(version)) {
            state.prev = std::move(state.current);
            state.current = std::move(version);
        } else {
            plan.removal = {RemovalJob::Kind::BundleFolder, std::move(version)};
        }
    }
    if (state.current && !usable(*state.current)) state.current.reset();
    return plan;
}

std::optional<std::string> select_boot_web_bundle(WebBundles& bundles) {
    const WebBundleHost& host = bundles.host();
    std::string identity = native_version_id(host.app_version, host.executable);
    BootPlan plan =
        plan_boot(web_state_load(host.app_data_folder), identity,
                  [&](const std::string& version) { return bundle_usable(host, version); });
    start_removal(host, plan.removal);
    (void)web_state_save(host.app_data_folder, plan.state);
    bundles.set_booted_version(plan.state.current);
    return plan.state.current;
}

void spawn_web_bundle_boot_confirm(std::shared_ptr<WebBundles> bundles) {
    auto version = bundles->booted_version();
    if (!version) return;
    const WebBundleHost& host = bundles->host();
    host.spawn([bundles = std::move(bundles), version = std::move(*version)] {
        confirm_web_bundle_after_boot(*bundles, version);
    });
}

Result<void> confirm_web_bundle(WebBundles& bundles) {
    const WebBundleHost& host = bundles.host();
    bundles.set_ready();
    WebState state = web_state_load(host.app_data_folder);
    state.attempts = 0;
    std::optional<std::string> previous = std::move(state.prev);
    state.prev.reset();
    if (previous && previous != state.current) {
        if (auto folder = web_bundle_version_valid(host.app_data_folder, *previous))
            remove_tree(*folder);
    }
    return web_state_save(host.app_data_folder, state);
}

}  // namespace tv
