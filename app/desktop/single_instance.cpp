#include "app/desktop/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "app/shell/compact_json.h"

namespace tv {
namespace {

constexpr std::size_t kMaxLaunchBytes = 1 << 20;
constexpr int kIoTimeoutMs = 5000;
constexpr char kAck = '\n';

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

std::string os_error(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno) + " (os error " + std::to_string(errno) +
           ")";
}

bool wait_for(int fd, short events) {
    pollfd p{fd, events, 0};
    int r;
    do r = ::poll(&p, 1, kIoTimeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        if (!wait_for(fd, POLLOUT)) return false;
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads until the peer shuts its side down; nothing on a time-out or an oversized message.
std::optional<std::string> read_to_end(int fd) {
    std::string data;
    char buffer[4096];
    for (;;) {
        if (!wait_for(fd, POLLIN)) return std::nullopt;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return data;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > kMaxLaunchBytes) return std::nullopt;
    }
}

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.empty() || text.size() >= sizeof addr.sun_path) return std::nullopt;
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return addr;
}

// Launches cross only between processes of the same user, whichever side is a stranger's.
bool peer_is_same_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

enum class Connect { Forwarded, NoListener, Failed };

Connect forward(const sockaddr_un& addr, const LaunchRequest& launch, std::string* error) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        *error = os_error("socket");
        return Connect::Failed;
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == ECONNREFUSED || errno == ENOENT) return Connect::NoListener;
        *error = os_error("connect");
        return Connect::Failed;
    }
    if (!peer_is_same_user(fd.get())) {
        *error =
            "the single-instance socket " + std::string(addr.sun_path) + " is held by another user";
        return Connect::Failed;
    }
    if (!write_all(fd.get(), encode_launch(launch))) {
        *error = os_error("send");
        return Connect::Failed;
    }
    ::shutdown(fd.get(), SHUT_WR);
    auto ack = read_to_end(fd.get());
    if (!ack || ack->empty()) {
        *error = "the running instance did not confirm the hand-over";
        return Connect::Failed;
    }
    return Connect::Forwarded;
}

}  // namespace

std::string encode_launch(const LaunchRequest& launch) {
    nlohmann::json doc{{"args", launch.args}, {"cwd", launch.cwd}};
    return compact_json(doc);
}

std::optional<LaunchRequest> decode_launch(std::string_view text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    auto args = doc.find("args");
    auto cwd = doc.find("cwd");
    if (args == doc.end() || !args->is_array() || cwd == doc.end() || !cwd->is_string()) {
        return std::nullopt;
    }
    LaunchRequest launch;
    for (const auto& a : *args) {
        if (!a.is_string()) return std::nullopt;
        launch.args.push_back(a.get<std::string>());
    }
    launch.cwd = cwd->get<std::string>();
    return launch;
}

std::filesystem::path single_instance_socket_path(std::string_view app_id) {
    std::string name(app_id);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        return std::filesystem::path(runtime) / (name + ".sock");
    }
    return std::filesystem::path("/tmp") / (name + "-" + std::to_string(::getuid()) + ".sock");
}

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& socket,
                                            const LaunchRequest& launch) {
    auto addr = socket_address(socket);
    if (!addr) return AppError::io("single-instance socket path too long: " + socket.string());
    // Launches claim one after another, so two first launches cannot both end up listening.
    Fd lock(::open((socket.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                   0600));
    if (lock.get() < 0) return AppError::io(os_error("open " + socket.string() + ".lock"));
    if (::flock(lock.get(), LOCK_EX) != 0) return AppError::io(os_error("flock"));

    std::string error;
    switch (forward(*addr, launch, &error)) {
        case Connect::Forwarded:
            return InstanceClaim{-1, true};
        case Connect::Failed:
            return AppError::io(error);
        case Connect::NoListener:
            break;
    }
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return AppError::io(os_error("socket"));
    // A socket file without a listener is left over from an instance that died.
    ::unlink(addr->sun_path);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
        return AppError::io(os_error("bind " + socket.string()));
    }
    ::chmod(addr->sun_path, 0600);
    if (::listen(fd.get(), 8) != 0) return AppError::io(os_error("listen"));
    return InstanceClaim{fd.release(), false};
}

std::optional<LaunchRequest> accept_launch(int listen_fd) {
    Fd fd(::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (fd.get() < 0 || !peer_is_same_user(fd.get())) return std::nullopt;
    auto text = read_to_end(fd.get());
    if (!text) return std::nullopt;
    auto launch = decode_launch(*text);
    if (launch) write_all(fd.get(), std::string_view(&kAck, 1));
    return launch;
}

}  // namespace tv
