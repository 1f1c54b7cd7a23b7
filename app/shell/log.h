// The application log: one file per UTC day under "logs" beside the executable (WARN and above),
// standard output (INFO and above). Logging never blocks on the file: a writer thread drains a
// bounded queue and lines beyond its capacity are dropped, their number logged once there is room.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <source_location>
#include <string>
#include <string_view>
#include <thread>

#include "app/shell/app_error.h"

namespace tv {

enum class LogLevel { Trace, Debug, Info, Warn, Error };

std::string_view log_level_name(LogLevel level);

// Writes one record through the process-wide log; the target is the source file of the caller.
// Without an installed log the record is dropped.
void log_at(LogLevel level, std::string_view message,
            std::source_location where = std::source_location::current());

inline void log_debug(std::string_view message,
                      std::source_location where = std::source_location::current()) {
    log_at(LogLevel::Debug, message, where);
}
inline void log_info(std::string_view message,
                     std::source_location where = std::source_location::current()) {
    log_at(LogLevel::Info, message, where);
}
inline void log_warn(std::string_view message,
                     std::source_location where = std::source_location::current()) {
    log_at(LogLevel::Warn, message, where);
}
inline void log_error(std::string_view message,
                      std::source_location where = std::source_location::current()) {
    log_at(LogLevel::Error, message, where);
}

// "app." + UTC date + ".log": the file that receives the records of that UTC day.
std::string log_file_name(std::chrono::system_clock::time_point time);

class AppLog {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr std::size_t kQueueLines = 128'000;

    // Opens the file of the current day in `folder` (created with its parents). The error text is
    // "app.log 初始化失败: " and the cause.
    static Result<std::unique_ptr<AppLog>> open(std::filesystem::path folder,
                                                Clock clock = std::chrono::system_clock::now,
                                                std::ostream* console = nullptr);
    ~AppLog();
    AppLog(const AppLog&) = delete;
    AppLog& operator=(const AppLog&) = delete;

    void write(LogLevel level, std::string_view target, std::string_view message);
    // Waits until every queued line is in the file.
    void flush();
    // Lines dropped so far because the queue was full.
    std::size_t dropped() const;

  private:
    struct Line {
        std::chrono::system_clock::time_point time;
        std::string text;
    };

    AppLog(std::filesystem::path folder, Clock clock, std::ostream* console);
    bool open_file_for(std::chrono::system_clock::time_point time, std::string* error);
    void run_writer();

    std::filesystem::path folder_;
    Clock clock_;
    std::ostream* console_;
    std::mutex console_mutex_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<Line> queue_;
    std::size_t in_flight_ = 0;
    std::size_t dropped_ = 0;
    std::size_t unreported_ = 0;  // dropped lines the file has not been told of yet
    bool stopping_ = false;

    std::string file_name_;  // touched by the writer thread only, once running
    std::ofstream file_;
    std::thread writer_;
};

// Makes `log` the process-wide log (replacing and flushing an earlier one); null uninstalls.
void install_app_log(std::unique_ptr<AppLog> log);

// Opens the log in exe_dir()/"logs" and installs it.
Result<void> init_app_log();

}  // namespace tv
