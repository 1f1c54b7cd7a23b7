#include "app/updates/installer_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "app/config/builtin_config.h"
#include "app/updates/package_handover.h"

namespace tv {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr std::uint32_t kNoPercent = UINT32_MAX;

std::string mebibytes(std::uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    return text;
}

std::uint32_t percent_of(std::uint64_t written, std::uint64_t total) {
    return static_cast<std::uint32_t>(static_cast<unsigned __int128>(written) * 100 / total);
}

// The size of a regular file, 0 when there is none or it cannot be read.
std::uint64_t regular_file_size(const fs::path& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

// The total after the last '/' of a Content-Range value of visible ASCII and tabs: an optional
// '+' and decimal digits fitting in 64 bits, white space around them trimmed.
std::optional<std::uint64_t> content_range_total(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    for (char c : *value) {
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
    }
    std::string_view text = *value;
    if (auto slash = text.rfind('/'); slash != std::string_view::npos)
        text.remove_prefix(slash + 1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t total = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (total > (UINT64_MAX - digit) / 10) return std::nullopt;
        total = total * 10 + digit;
    }
    return total;
}

// Makes the update folder and its missing parents for the user alone; an existing one must be a
// folder, not a link to one.
Result<fs::path> make_update_folder(const fs::path& folder) {
    if (folder.empty()) return AppError::io("无法获取更新目录");
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            return AppError::io(os_error_text(errno));
        }
    }
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0) return AppError::io(os_error_text(errno));
    if (!S_ISDIR(info.st_mode)) return AppError::io(os_error_text(ENOTDIR));
    return folder;
}

// One call's transfer state and the events it sends.
class InstallerTransfer {
  public:
    InstallerTransfer(const WebBundleHost& host, AppHandle& app, HttpUrl url, fs::path partial)
        : host_(host), app_(app), url_(std::move(url)), partial_(std::move(partial)) {
        downloaded_ = regular_file_size(partial_);
        resume_ = downloaded_ != 0;
    }
    ~InstallerTransfer() { close_partial(); }

    // The two attempts; afterwards the partial file should hold `total` bytes.
    Result<void> run() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto outcome = attempt_once();
            if (!outcome) return outcome;
            if (done_) return {};
        }
        return {};
    }

    std::uint64_t total() const { return total_; }

  private:
    Result<void> attempt_once() {
        HttpGet request = update_request(url_, host_.updates, host_.updates.installer_timeout);
        if (resume_) request.range = "bytes=" + std::to_string(downloaded_) + "-";
        retry_ = false;
        failure_.reset();
        HttpExchange exchange = http_get(
            request, [this](const HttpHead& head) { return on_head(head); },
            [this](std::string_view chunk) { return on_chunk(chunk); });
        close_partial();
        if (failure_) return *failure_;
        if (retry_) return {};
        if (!exchange.head) {
            return AppError::io("下载安装包失败: " + exchange.failure.value_or(""));
        }
        if (exchange.failure) return AppError::io("下载中断: " + *exchange.failure);
        if (!done_) {
            // A 416: the partial file is the whole installer.
            if (auto begun = begin(); !begun) return begun;
            done_ = true;
        }
        return {};
    }

    BodyAction on_head(const HttpHead& head) {
        if (head.status == 416) {
            total_ = downloaded_;
            return BodyAction::Stop;
        }
        if (head.status < 200 || head.status > 299) {
            failure_ = AppError::io("下载安装包失败: HTTP " + http_status_text(head.status));
            return BodyAction::Stop;
        }
        std::uint64_t length = head.content_length.value_or(0);
        bool continuing = head.status == 206 && resume_;
        total_ = continuing ? length + downloaded_ : length;
        if (auto range_total = content_range_total(head.content_range)) total_ = *range_total;
        if (continuing && total_ != 0 && downloaded_ >= total_) {
            // A stale partial file: the next attempt asks for the whole file.
            discard_partial();
            retry_ = true;
            return BodyAction::Stop;
        }
        if (!continuing && downloaded_ != 0) discard_partial();
        done_ = true;
        if (auto begun = begin(); !begun) {
            failure_ = begun.error();
            return BodyAction::Stop;
        }
        int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (continuing ? O_APPEND : O_TRUNC);
        fd_ = ::open(partial_.c_str(), flags, 0600);
        if (fd_ < 0) {
            failure_ = AppError::io(os_error_text(errno));
            return BodyAction::Stop;
        }
        return BodyAction::Read;
    }

    bool on_chunk(std::string_view chunk) {
        if (chunk.size() > total_ - written_) {
            // Never more than the announced size: a longer answer is not the offered package.
            failure_ = AppError::io("下载中断: the answer is longer than its announced size");
            close_partial();
            ::unlink(partial_.c_str());
            return false;
        }
        for (std::string_view rest = chunk; !rest.empty();) {
            ssize_t put = ::write(fd_, rest.data(), rest.size());
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                failure_ = AppError::io(os_error_text(errno));
                return false;
            }
            rest.remove_prefix(static_cast<std::size_t>(put));
        }
        written_ += chunk.size();
        std::uint32_t percent = percent_of(written_, total_);
        if (percent != last_percent_) {
            last_percent_ = percent;
            send_progress();
        }
        return true;
    }

    // No size known is the end; otherwise the first progress event.
    Result<void> begin() {
        if (total_ == 0) return AppError::io("下载失败: 无法获取文件大小");
        written_ = downloaded_;
        send_progress();
        last_percent_ = kNoPercent;
        return {};
    }

    void send_progress() {
        (void)app_.emit("app_updater", Json{{"status", 3},
                                            {"desc", "正在下载更新..."},
                                            {"percentNumber", percent_of(written_, total_)},
                                            {"transferredSize", mebibytes(written_)},
                                            {"totalSize", mebibytes(total_)}});
    }

    void discard_partial() {
        ::unlink(partial_.c_str());
        downloaded_ = 0;
        resume_ = false;
    }

    void close_partial() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    const WebBundleHost& host_;
    AppHandle& app_;
    HttpUrl url_;
    fs::path partial_;
    std::uint64_t downloaded_ = 0;
    bool resume_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t written_ = 0;
    std::uint32_t last_percent_ = kNoPercent;
    bool retry_ = false;
    bool done_ = false;
    std::optional<AppError> failure_;
    int fd_ = -1;
};

// The body of the removal thread: the started installer goes once it has had time to open it.
void remove_file_after_delay(const std::function<void(std::chrono::milliseconds)>& sleep,
                             const fs::path& path) {
    sleep(kInstallerRemovalDelay);
    ::unlink(path.c_str());
}

// Never joined: the application may end before the delay has passed. The thread holds its own
// copies, as the host may be gone by then.
void spawn_delayed_file_removal(const WebBundleHost& host, fs::path path) {
    host.spawn(
        [sleep = host.sleep, path = std::move(path)] { remove_file_after_delay(sleep, path); });
}

}  // namespace

fs::path program_update_folder() {
    fs::path cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute()) {
        cache = xdg;
    } else if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute()) {
        cache = fs::path(home) / ".cache";
    } else {
        return {};
    }
    return cache / kAppIdentifier / "updates";
}

void remove_stale_update_files(const fs::path& folder, std::string_view keep1,
                               std::string_view keep2) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        bool update_file = name.starts_with(kUpdateFilePrefix) &&
                           (name.ends_with(".deb") || name.ends_with(".part"));
        if (update_file && name != keep1 && name != keep2) ::unlink(it->path().c_str());
    }
}

Result<Json> download_update_installer(const WebBundleHost& host, AppHandle& app,
                                       std::string_view url, std::string_view version) {
    auto allowed = update_url_allowed(url, host.updates);
    if (!allowed) return std::move(allowed).error();
    if (version.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
        return AppError::bad_request("更新版本号不合法");
    }
    auto folder = make_update_folder(host.installer_folder);
    if (!folder) return std::move(folder).error();
    std::string installer_name = std::string(kUpdateFilePrefix) + std::string(version) + ".deb";
    std::string partial_name = installer_name + ".part";
    remove_stale_update_files(*folder, installer_name, partial_name);
    fs::path installer = *folder / installer_name;
    fs::path partial = *folder / partial_name;

    InstallerTransfer transfer(host, app, std::move(*allowed), partial);
    if (auto fetched = transfer.run(); !fetched) return std::move(fetched).error();

    if (regular_file_size(partial) != transfer.total()) {
        return AppError::io("下载中断，已保留进度，下次自动续传");
    }
    ::unlink(installer.c_str());
    if (::rename(partial.c_str(), installer.c_str()) != 0) {
        return AppError::io(os_error_text(errno));
    }
    if (regular_file_size(installer) == 0) return AppError::io("下载文件为空");
    if (auto handed = hand_over_package(installer, *host.default_apps); !handed) {
        return AppError::io("启动安装程序失败: " + handed.error().message);
    }
    spawn_delayed_file_removal(host, installer);
    (void)app.emit(
        "app_updater",
        Json{{"status", 4}, {"desc", "下载完成，正在打开安装程序..."}, {"percentNumber", 100}});
    app.exit(0);
    return Json{{"ok", true}, {"path", installer.string()}};
}

}  // namespace tv
