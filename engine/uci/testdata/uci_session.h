#pragma once

// A conversation with the engine executable as a GUI holds it: lines sent one at a time, replies
// awaited by their beginning, with a deadline so that a hang fails the test instead of blocking it.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace jq_testing {

class UciSession {
  public:
    // `tier`, when not empty, is forced through DVX_TIER.
    explicit UciSession(const std::string& exe, const std::string& tier = "") {
        signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe(in) || pipe(out)) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            if (tier.empty()) {
                unsetenv("DVX_TIER");
            } else {
                setenv("DVX_TIER", tier.c_str(), 1);
            }
            unsetenv("DVX_DUALSTATS");
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~UciSession() {
        if (to_ >= 0) close(to_);
        close(from_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    UciSession(const UciSession&) = delete;
    UciSession& operator=(const UciSession&) = delete;

    void send(const std::string& line) {
        const std::string text = line + "\n";
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(to_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += std::size_t(n);
        }
    }

    // The first line from now on that begins with `prefix`, or "" after `timeout_ms`. Every line
    // read is kept in `lines`.
    std::string await(const std::string& prefix, int timeout_ms = 30000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            while (scanned_ < lines.size()) {
                const std::string& line = lines[scanned_++];
                if (line.rfind(prefix, 0) == 0) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(int(left.count()))) return "";
        }
    }

    // Closes the input and waits for the exit; returns the exit code, -1 when it did not exit.
    int finish() {
        close(to_);
        to_ = -1;
        while (read_some(30000)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // How many lines read so far begin with `prefix`.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
        return n;
    }

    std::vector<std::string> lines;

  private:
    bool read_some(int timeout_ms) {
        pollfd fd{from_, POLLIN, 0};
        if (poll(&fd, 1, timeout_ms) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(from_, buf, sizeof buf);
        if (n <= 0) return false;
        partial_.append(buf, std::size_t(n));
        for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
            lines.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    bool waited_ = false;
    std::size_t scanned_ = 0;
    std::string partial_;
};

}  // namespace jq_testing
