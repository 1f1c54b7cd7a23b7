#include "app/shell/log.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <system_error>

#include "app/shell/exe_dir.h"

namespace tv {

namespace {

std::atomic<std::shared_ptr<AppLog>> g_log;

std::tm utc_time(std::chrono::system_clock::time_point time) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return parts;
}

// "app/shell/router" for ".../app/shell/router.cpp": the module path of the logging code.
std::string target_of(const char* file_name) {
    std::string_view path = file_name;
    std::size_t start = path.rfind("/app/");
    start = start == std::string_view::npos ? path.rfind('/') + 1 : start + 1;
    std::string_view rest = path.substr(start);
    return std::string(rest.substr(0, rest.rfind('.')));
}

std::string format_line(std::chrono::system_clock::time_point time, LogLevel level,
                        std::string_view target, std::string_view message) {
    std::tm parts = utc_time(time);
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count() %
        1'000'000;
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ",
                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec, static_cast<long long>(micros));
    char level_text[8];
    std::snprintf(level_text, sizeof level_text, "%5.*s",
                  static_cast<int>(log_level_name(level).size()), log_level_name(level).data());
    std::string line = stamp;
    line += ' ';
    line += level_text;
    line += ' ';
    line += target;
    line += ": ";
    line += message;
    line += '\n';
    return line;
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Trace:
            return "TRACE";
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Error:
            return "ERROR";
    }
    return "ERROR";
}

std::string log_file_name(std::chrono::system_clock::time_point time) {
    std::tm parts = utc_time(time);
    char name[64];
    std::snprintf(name, sizeof name, "app.%04d-%02d-%02d.log", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday);
    return name;
}

AppLog::AppLog(std::filesystem::path folder, Clock clock, std::ostream* console)
    : folder_(std::move(folder)), clock_(std::move(clock)), console_(console) {}

Result<std::unique_ptr<AppLog>> AppLog::open(std::filesystem::path folder, Clock clock,
                                             std::ostream* console) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::unique_ptr<AppLog> log(new AppLog(std::move(folder), std::move(clock), console));
    std::string error;
    if (!log->open_file_for(log->clock_(), &error)) {
        return AppError::io("app.log 初始化失败: " + error);
    }
    log->writer_ = std::thread([raw = log.get()] { raw->run_writer(); });
    return log;
}

AppLog::~AppLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
}

bool AppLog::open_file_for(std::chrono::system_clock::time_point time, std::string* error) {
    std::string name = log_file_name(time);
    if (name == file_name_ && file_.is_open()) return true;
    file_.close();
    file_.clear();
    file_.open(folder_ / name, std::ios::app | std::ios::binary);
    if (!file_.is_open()) {
        if (error) *error = std::error_code(errno, std::generic_category()).message();
        file_name_.clear();
        return false;
    }
    file_name_ = name;
    return true;
}

void AppLog::write(LogLevel level, std::string_view target, std::string_view message) {
    if (level < LogLevel::Info) return;
    auto time = clock_();
    std::string line = format_line(time, level, target, message);
    {
        std::lock_guard lock(console_mutex_);
        std::ostream& out = console_ ? *console_ : std::cout;
        out << line;
        out.flush();
    }
    if (level < LogLevel::Warn) return;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= kQueueLines) {
            ++dropped_;
            ++unreported_;
            return;
        }
        // Lines lost to a full queue are said in the file as soon as there is room again.
        if (unreported_ > 0) {
            queue_.push_back(
                {time, format_line(time, LogLevel::Warn, "app/shell/log",
                                   "日志队列已满，已丢弃 " + std::to_string(unreported_) + " 行")});
            unreported_ = 0;
        }
        queue_.push_back({time, std::move(line)});
    }
    wake_.notify_one();
}

void AppLog::run_writer() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        std::deque<Line> batch;
        batch.swap(queue_);
        in_flight_ = batch.size();
        lock.unlock();
        for (const Line& line : batch) {
            // A day whose file cannot be opened loses its lines; the next record tries again.
            if (open_file_for(line.time, nullptr)) file_ << line.text;
        }
        file_.flush();
        lock.lock();
        in_flight_ = 0;
        drained_.notify_all();
    }
}

void AppLog::flush() {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [&] { return queue_.empty() && in_flight_ == 0; });
}

std::size_t AppLog::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void install_app_log(std::unique_ptr<AppLog> log) {
    std::shared_ptr<AppLog> previous = g_log.exchange(std::shared_ptr<AppLog>(std::move(log)));
    if (previous) previous->flush();
}

Result<void> init_app_log() {
    auto log = AppLog::open(exe_dir() / "logs");
    if (!log) return std::move(log).error();
    install_app_log(std::move(log).value());
    return {};
}

void log_at(LogLevel level, std::string_view message, std::source_location where) {
    if (std::shared_ptr<AppLog> log = g_log.load()) {
        log->write(level, target_of(where.file_name()), message);
    }
}

}  // namespace tv
