#include "app/engine_host/engine_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace tv {

std::filesystem::path engine_log_path() {
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path folder = tmp && *tmp ? tmp : "/tmp";
    return folder / "tolvane-chess-engine.log";
}

void engine_log(std::string_view text) {
    using namespace std::chrono;
    long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::string line(1, '[');
    line.append(std::to_string(ms < 0 ? 0 : ms)).append("] ").append(text);
    line.push_back('\n');
    // Non-blocking, so a planted FIFO cannot hold the caller; only a regular file is written.
    int fd = ::open(engine_log_path().c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        ssize_t ignored = ::write(fd, line.data(), line.size());
        (void)ignored;
    }
    ::close(fd);
}

}  // namespace tv
