#pragma once

// Runs a program as a child process for the tests: feeds it an input text, collects its standard
// output and standard error and its exit code.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace jq_testing {

struct ProgramRun {
    std::string out;
    std::string err;
    int exit_code = -1;  // -1 when the child did not exit normally
};

using Environment = std::map<std::string, std::optional<std::string>>;

// env: variables to set (a value of nullopt removes the variable); DVX_TIER and DVX_DUALSTATS are
// removed unless given. cwd: the child's working folder, when not empty.
inline ProgramRun run_program(const std::string& path, const std::vector<std::string>& args,
                              const std::string& input, Environment env = {},
                              const std::string& cwd = "") {
    for (const char* inherited : {"DVX_TIER", "DVX_DUALSTATS"}) env.try_emplace(inherited);
    signal(SIGPIPE, SIG_IGN);  // a child that exits early must not end the test
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : env) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    std::thread writer([fd = in[1], &input] {
        for (size_t done = 0; done < input.size();) {
            const ssize_t n = write(fd, input.data() + done, input.size() - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += n;
        }
        close(fd);
    });
    ProgramRun run;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, n);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    writer.join();
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    return run;
}

}  // namespace jq_testing
