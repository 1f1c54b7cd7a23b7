#include "app/engine_host/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "app/engine_host/engine_log.h"

namespace tv {

namespace {

using Clock = std::chrono::steady_clock;

// Runs closures on one thread that lives as long as the program: the parent-death signal of a
// child follows the thread that forked it, and that thread must not end before the program.
class Spawner {
  public:
    static Spawner& instance() {
        static Spawner* spawner = new Spawner;  // never destroyed: its thread must outlive exit
        return *spawner;
    }

    template <class T>
    T run(std::function<T()> fn) {
        std::packaged_task<T()> task(std::move(fn));
        std::future<T> outcome = task.get_future();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back([&task] { task(); });
        }
        wake_.notify_one();
        return outcome.get();
    }

  private:
    Spawner() {
        // An engine that stops reading must give its writer an error, never end the program.
        ::signal(SIGPIPE, SIG_IGN);
        std::thread([this] { serve(); }).detach();
    }
    [[noreturn]] void serve() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
};

struct Pipe {
    UniqueFd read, write;
};

Result<Pipe> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return AppError::engine(os_error_text(errno));
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

struct Spawned {
    pid_t pid;
    UniqueFd in, out, err;
};

// Only async-signal-safe calls between fork and exec. Reports a failure's errno on `report`.
[[noreturn]] void exec_child(const char* path, char* const* argv, const char* folder, int nice,
                             pid_t parent, int in, int out, int err, int report) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::setpriority(PRIO_PROCESS, 0, nice);  // a refused raise of priority is no failure
    // Above the standard numbers first, so no pipe end is overwritten by another.
    int high[3] = {::fcntl(in, F_DUPFD_CLOEXEC, 3), ::fcntl(out, F_DUPFD_CLOEXEC, 3),
                   ::fcntl(err, F_DUPFD_CLOEXEC, 3)};
    int code = 0;
    for (int target = 0; target < 3 && code == 0; ++target) {
        if (high[target] < 0 || ::dup2(high[target], target) < 0) code = errno;
    }
    if (code == 0 && ::chdir(folder) != 0) code = errno;
    if (code == 0) {
        ::execv(path, argv);
        code = errno;
    }
    ssize_t ignored = ::write(report, &code, sizeof code);
    (void)ignored;
    ::_exit(127);
}

Result<Spawned> spawn(const std::filesystem::path& path, const std::vector<std::string>& args,
                      int nice) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    std::string program = absolute.string();
    std::string folder = absolute.has_parent_path() ? absolute.parent_path().string() : ".";
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    auto in = make_pipe(), out = make_pipe(), err = make_pipe(), report = make_pipe();
    for (auto* pipe : {&in, &out, &err, &report}) {
        if (!*pipe) return std::move(*pipe).error();
    }
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) return AppError::engine(os_error_text(errno));
    if (pid == 0) {
        exec_child(program.c_str(), argv.data(), folder.c_str(), nice, parent, in->read.get(),
                   out->write.get(), err->write.get(), report->write.get());
    }
    report->write.reset();
    int code = 0;
    ssize_t n;
    do {
        n = ::read(report->read.get(), &code, sizeof code);
    } while (n < 0 && errno == EINTR);
    if (n == sizeof code) {
        ::waitpid(pid, nullptr, 0);
        return AppError::engine(os_error_text(code));
    }
    ::fcntl(in->write.get(), F_SETFL, O_NONBLOCK);
    return Spawned{pid, std::move(in->write), std::move(out->read), std::move(err->read)};
}

long long elapsed_ms(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void wait_for_end(pid_t pid) {
    siginfo_t info;
    while (::waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

}  // namespace

EngineProcess::~EngineProcess() {
    stdin_pipe.reset();
    if (job) {
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return;
    }
    // Left to end by itself; only its exit status is collected.
    pid_t child = pid;
    std::thread([child] {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

Result<void> job_object_for_engine(pid_t pid) {
    // The child made its own group before exec; once it has run its file only this test is left.
    if (::getpgid(pid) == pid) return {};
    if (::setpgid(pid, pid) == 0) return {};
    return AppError::engine(os_error_text(errno));
}

Result<std::shared_ptr<EngineProcess>> launch_engine_process(const std::filesystem::path& path,
                                                             const std::vector<std::string>& args,
                                                             int nice,
                                                             std::shared_ptr<EngineOutputSink> sink,
                                                             std::string protocol) {
    auto spawned = Spawner::instance().run<Result<Spawned>>(
        [&path, &args, nice] { return spawn(path, args, nice); });
    if (!spawned) return AppError::engine("启动引擎进程失败: " + spawned.error().text());
    bool job = true;
    if (auto bound = job_object_for_engine(spawned->pid); !bound) {
        engine_log("JOB: 绑定失败 " + bound.error().text());
        job = false;
    }
    auto process = std::make_shared<EngineProcess>(spawned->pid, job, std::move(protocol),
                                                   std::move(spawned->in));
    start_engine_readers(std::move(spawned->out), std::move(spawned->err), std::move(sink));
    return process;
}

Result<void> write_engine_line(EngineProcess& process, std::string_view bytes,
                               Clock::time_point deadline) {
    auto failed = [](std::string text) { return AppError::engine("写入命令失败: " + text); };
    while (!bytes.empty()) {
        ssize_t n = ::write(process.stdin_pipe.get(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return failed(os_error_text(errno));
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return failed("the engine took no input for " +
                          std::to_string(kEngineWriteLimit.count()) + " ms");
        }
        pollfd ready{process.stdin_pipe.get(), POLLOUT, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
    }
    return {};
}

Result<void> engine_handshake(EngineProcess& process) {
    auto opened = write_engine_line(process, process.protocol == "ucci" ? "ucci\n" : "uci\n");
    if (!opened) return opened;
    return write_engine_line(process, "isready\n");
}

ProcessState engine_process_state(const EngineProcess& process) {
    siginfo_t info{};
    int r;
    do {
        r = ::waitid(P_PID, process.pid, &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r != 0 && errno == EINTR);
    if (r != 0) return ProcessState::Unknown;
    return info.si_pid == 0 ? ProcessState::Running : ProcessState::Ended;
}

void stop_engine_process(EngineProcess& process, int timeout_ms) {
    // The writes share the stop's time limit: an engine that reads nothing must not hold it.
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + std::chrono::milliseconds(timeout_ms);
    (void)write_engine_line(process, "stop\n", deadline);
    (void)write_engine_line(process, "quit\n", deadline);
    for (;;) {
        switch (engine_process_state(process)) {
            case ProcessState::Ended:
                return;
            case ProcessState::Unknown:
                ::kill(process.pid, SIGKILL);
                return;
            case ProcessState::Running:
                break;
        }
        if (elapsed_ms(start) > timeout_ms) {
            ::kill(process.pid, SIGKILL);
            wait_for_end(process.pid);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace tv
