#include "app/testing/fake_client.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tv::testdata {

const char* fake_game_client_path() {
    return TV_FAKE_GAME_CLIENT;
}

FakeClient::FakeClient(std::vector<std::string> args) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0) return;
    if (pipe2(from_child, O_CLOEXEC) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return;
    }
    args.insert(args.begin(), fake_game_client_path());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    if (pid_ < 0) {
        close(from_child[0]);
        return;
    }
    reader_ = std::thread([this, fd = from_child[0]] { read_output(fd); });
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, 10s, [&] {
        for (auto& event : events_) {
            if (event.contains("ready")) return true;
        }
        return closed_;
    });
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->contains("ready")) {
            window_ = (*it)["window"].get<std::int64_t>();
            events_.erase(it);
            break;
        }
    }
}

FakeClient::~FakeClient() {
    kill();
    if (input_ >= 0) close(input_);
    if (reader_.joinable()) reader_.join();
}

void FakeClient::read_output(int fd) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        pending.append(buffer, got);
        std::lock_guard lock(mutex_);
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.front() == '{') {
                events_.push_back(nlohmann::json::parse(line, nullptr, false));
            } else {
                answers_.push_back(line);
            }
        }
        arrived_.notify_all();
    }
    close(fd);
    std::lock_guard lock(mutex_);
    closed_ = true;
    arrived_.notify_all();
}

std::string FakeClient::command(std::string_view line) {
    std::string text = std::string(line) + "\n";
    if (input_ < 0 || write(input_, text.data(), text.size()) != ssize_t(text.size())) return "";
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, 10s, [&] { return !answers_.empty() || closed_; }) ||
        answers_.empty()) {
        return "";
    }
    std::string answer = answers_.front();
    answers_.pop_front();
    return answer;
}

nlohmann::json FakeClient::wait_event(std::string_view name,
                                      std::function<bool(const nlohmann::json&)> match,
                                      std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    nlohmann::json found;
    arrived_.wait_for(lock, limit, [&] {
        for (auto it = events_.begin(); it != events_.end(); ++it) {
            if (it->value("event", "") == name && (!match || match(*it))) {
                found = *it;
                events_.erase(it);
                return true;
            }
        }
        return closed_;
    });
    return found;
}

std::vector<nlohmann::json> FakeClient::take_events(std::string_view name) {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> taken;
    for (auto it = events_.begin(); it != events_.end();) {
        if (it->value("event", "") == name) {
            taken.push_back(*it);
            it = events_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void FakeClient::kill() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
}

bool FakeClient::wait_exit(std::chrono::milliseconds limit) {
    if (pid_ <= 0 || reaped_) return true;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            reaped_ = true;
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

}  // namespace tv::testdata
