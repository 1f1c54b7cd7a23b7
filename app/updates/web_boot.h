// The choice of the interface bundle at start-up (promotion, rollback, reset), the watchdog that
// rolls back and restarts when the interface does not confirm in time, and the confirmation
// (`web_ready`) that clears the count and removes the previous bundle.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/shell/app_error.h"
#include "app/shell/async_mutex.h"
#include "app/updates/package_handover.h"
#include "app/updates/update_url.h"
#include "app/updates/web_state.h"

namespace tv {

inline constexpr std::chrono::seconds kBootConfirmDelay{20};

// Everything the bundle code asks of its surroundings; tests replace any of it.
struct WebBundleHost {
    AppDataFolder app_data_folder;
    std::string app_version;
    std::optional<std::string> product_name;
    std::filesystem::path executable = "/proc/self/exe";
    // Runs a job on a thread of its own that is never joined (removal jobs, the watchdog).
    std::function<void(std::function<void()>)> spawn;
    std::function<void(std::chrono::milliseconds)> sleep;
    // Ends the application and starts it again; does not return in the program.
    std::function<void()> restart_application;
    std::function<void(const std::string&)> warn;
    // The update service's hosts, transport and time limits.
    UpdateSettings updates;
    // Where an application update is downloaded to, and who installs it.
    std::filesystem::path installer_folder;
    std::shared_ptr<DefaultApps> default_apps;
};

// The host of the program: the built-in version and product name, detached threads, real sleep,
// warnings to the application log, the configured update hosts. The shell supplies the data folder
// and the restart.
WebBundleHost program_web_bundle_host(AppDataFolder app_data_folder,
                                      std::function<void()> restart_application);

// The interface-bundle side of one run: its host, the booted version (set once at start-up) and
// the ready flag (set by `web_ready`, never cleared).
class WebBundles {
  public:
    explicit WebBundles(WebBundleHost host) : host_(std::move(host)) {}

    const WebBundleHost& host() const { return host_; }

    // Nothing until start-up chose; then the chosen version for the rest of the run.
    std::optional<std::string> booted_version() const;
    // Only the first call has an effect.
    void set_booted_version(std::optional<std::string> version);

    bool ready() const { return ready_.load(); }
    void set_ready() { ready_.store(true); }

    // Held by a bundle download from start to end.
    AsyncMutex& download_lock() { return download_lock_; }
    // Set while an installer download runs; the first to set it runs.
    std::atomic<bool>& installer_busy() { return installer_busy_; }

  private:
    WebBundleHost host_;
    std::once_flag booted_once_;
    std::atomic<bool> booted_set_{false};
    std::optional<std::string> booted_;
    std::atomic<bool> ready_{false};
    AsyncMutex download_lock_;
    std::atomic<bool> installer_busy_{false};
};

// What a start removes in the background.
struct RemovalJob {
    enum class Kind { Nothing, BundleFolder, WebFolderContents };
    Kind kind = Kind::Nothing;
    std::string version;  // for BundleFolder

    bool operator==(const RemovalJob&) const = default;
};

struct BootPlan {
    WebState state;
    RemovalJob removal;
};

// The start-up transition of the record found, for the running build's identity; `usable` tells
// whether a version's bundle folder is valid and ready.
BootPlan plan_boot(WebState found, const std::string& identity,
                   const std::function<bool(const std::string&)>& usable);

// Loads the record, applies plan_boot, starts the removal job, saves (a failure is ignored), sets
// the booted version and returns the version to serve; nothing means the embedded files.
std::optional<std::string> select_boot_web_bundle(WebBundles& bundles);

// When a bundle was booted, starts the watchdog: after kBootConfirmDelay without `web_ready` it
// logs a warning, records attempts 2 and restarts the application.
void spawn_web_bundle_boot_confirm(std::shared_ptr<WebBundles> bundles);

// The body of `web_ready`: sets the ready flag, resets the count, removes the previous bundle's
// folder and saves the record; the result is the save's.
Result<void> confirm_web_bundle(WebBundles& bundles);

}  // namespace tv
