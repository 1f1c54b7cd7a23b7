// A scriptable UCI/UCCI engine for the engine host's tests. Its behaviour comes from environment
// variables, since a probe passes no arguments:
// - FAKE_UCI_PROTOCOL: "uci" (default) or "ucci", the handshake it answers; the other is ignored.
// - FAKE_UCI_NAME, FAKE_UCI_AUTHOR: the "id name" and "id author" lines of the handshake.
// - FAKE_UCI_OPTIONS: a file whose lines follow the id lines.
// - FAKE_UCI_TOKEN: the acknowledgement as printed (default "uciok" or "ucciok").
// - FAKE_UCI_TOKEN_STDERR: "1", the acknowledgement goes to standard error.
// - FAKE_UCI_IGNORE_QUIT: "1", "quit" is ignored.
// - FAKE_UCI_EXIT_AT_ONCE: "1", ends before reading anything.
// - FAKE_UCI_EXIT_AFTER: N, ends once it has read N lines, answering none of them.
// - FAKE_UCI_FLOOD: "1", prints "flood N" lines without end and reads nothing.
// - FAKE_UCI_STOP_READING: N, reads N lines, then nothing more.
// - FAKE_UCI_RECORD: a file that gets "argv I TEXT", "cwd PATH", "nice N", then "line TEXT" for
//   every line read.
// Test commands besides the protocol's: "echo TEXT" and "err TEXT" print TEXT on standard output
// or error, "crlf TEXT" ends it with CR LF, "gbk" prints a line in a legacy code page, "exit" ends.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <utility>

namespace {

std::string env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

bool flag(const char* name) {
    return env(name) == "1";
}

void out(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void err(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

class Record {
  public:
    explicit Record(std::string path) : file_(std::move(path)) {}
    void write(const std::string& line) {
        if (file_.empty()) return;
        std::ofstream(file_, std::ios::app) << line << '\n';
    }

  private:
    std::string file_;
};

void handshake(const std::string& protocol) {
    if (!env("FAKE_UCI_NAME").empty()) out("id name " + env("FAKE_UCI_NAME"));
    if (!env("FAKE_UCI_AUTHOR").empty()) out("id author " + env("FAKE_UCI_AUTHOR"));
    if (std::string options = env("FAKE_UCI_OPTIONS"); !options.empty()) {
        std::ifstream file(options);
        for (std::string line; std::getline(file, line);) out(line);
    }
    std::string token = env("FAKE_UCI_TOKEN", protocol == "ucci" ? "ucciok" : "uciok");
    if (flag("FAKE_UCI_TOKEN_STDERR")) {
        err(token);
    } else {
        out(token);
    }
}

[[noreturn]] void idle_forever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

int main(int argc, char** argv) {
    if (flag("FAKE_UCI_EXIT_AT_ONCE")) return 0;
    if (flag("FAKE_UCI_FLOOD")) {
        for (unsigned long long n = 0;; ++n) out("flood " + std::to_string(n));
    }
    Record record(env("FAKE_UCI_RECORD"));
    for (int i = 1; i < argc; ++i) record.write("argv " + std::to_string(i) + " " + argv[i]);
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) record.write(std::string("cwd ") + cwd);
    record.write("nice " + std::to_string(::getpriority(PRIO_PROCESS, 0)));

    const std::string protocol = env("FAKE_UCI_PROTOCOL", "uci");
    const long stop_reading = std::atol(env("FAKE_UCI_STOP_READING", "-1").c_str());
    const long exit_after = std::atol(env("FAKE_UCI_EXIT_AFTER", "-1").c_str());
    long lines = 0;
    for (std::string line; std::getline(std::cin, line);) {
        record.write("line " + line);
        if (++lines == stop_reading) idle_forever();
        if (exit_after >= 0) {
            if (lines == exit_after) return 0;
            continue;
        }
        if (line == protocol) {
            handshake(protocol);
        } else if (line == "isready") {
            out("readyok");
        } else if (line == "go" || line.starts_with("go ")) {
            out("info depth 1 score cp 12 pv h2e2");
            out("bestmove h2e2");
        } else if (line == "quit") {
            if (!flag("FAKE_UCI_IGNORE_QUIT")) return 0;
        } else if (line == "exit") {
            return 0;
        } else if (line.starts_with("echo ")) {
            out(line.substr(5));
        } else if (line.starts_with("err ")) {
            err(line.substr(4));
        } else if (line.starts_with("crlf ")) {
            out(line.substr(5) + "\r");
        } else if (line == "gbk") {
            out("\xc4\xe3\xba\xc3 gbk");  // "你好" in GBK
        }
    }
    if (flag("FAKE_UCI_IGNORE_QUIT")) idle_forever();
    return 0;
}
