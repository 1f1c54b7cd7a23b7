#include "app/shell/crash_log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include "app/shell/app_error.h"

namespace tv {

namespace {

// The hooks run when the process may already be broken: a fixed buffer for the path and no
// allocation on the signal path.
char g_crash_path[4096];

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Lets the installing thread record a stack overflow, which leaves no stack for the handler.
alignas(16) char g_signal_stack[64 * 1024];

std::size_t format_entry(char* out, std::size_t size, const std::tm& t, int millis,
                         const char* message) {
    int n = std::snprintf(out, size, "[%04d-%02d-%02d %02d:%02d:%02d.%03d] PANIC: %s\n",
                          t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                          millis, message);
    if (n < 0) return 0;
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void record_crash(const char* message) {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm local{};
    time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    char entry[2048];
    std::size_t size =
        format_entry(entry, sizeof entry, local, static_cast<int>(now.tv_usec / 1000), message);
    int fd = ::open(g_crash_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        write_all(fd, entry, size);
        ::close(fd);
    }
    write_all(STDERR_FILENO, entry, size);
    write_all(STDERR_FILENO, "\n", 1);
}

const char* signal_message(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "fatal signal SIGSEGV (invalid memory access)";
        case SIGBUS:
            return "fatal signal SIGBUS (bus error)";
        case SIGFPE:
            return "fatal signal SIGFPE (arithmetic fault)";
        case SIGILL:
            return "fatal signal SIGILL (illegal instruction)";
        case SIGABRT:
            return "fatal signal SIGABRT (abort)";
    }
    return "unknown panic";
}

void on_fatal_signal(int signal) {
    record_crash(signal_message(signal));
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void on_terminate() {
    std::exception_ptr failure = std::current_exception();
    std::string message =
        failure ? failure_message(failure).value_or("unknown panic") : "unknown panic";
    record_crash(message.c_str());
    // The abort below is this failure's own end, not a second one.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

std::string crash_entry(const std::tm& local_time, int milliseconds, std::string_view message) {
    std::string text(message);
    std::string entry(text.size() + 64, '\0');
    entry.resize(format_entry(entry.data(), entry.size(), local_time, milliseconds, text.c_str()));
    return entry;
}

void install_crash_hook(const std::filesystem::path& log_folder) {
    std::error_code error;
    std::filesystem::create_directories(log_folder, error);
    if (error) std::fprintf(stderr, "创建日志目录失败: %s\n", error.message().c_str());
    std::string path = (log_folder / "crash.log").string();
    std::snprintf(g_crash_path, sizeof g_crash_path, "%s", path.c_str());
    std::set_terminate(on_terminate);
    stack_t stack{};
    stack.ss_sp = g_signal_stack;
    stack.ss_size = sizeof g_signal_stack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

}  // namespace tv
