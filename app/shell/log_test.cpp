#include "app/shell/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

using std::chrono::system_clock;

system_clock::time_point utc(int year, unsigned month, unsigned day, int hour, int minute,
                             int second) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} +
           seconds{second};
}

TEST(LogFileName, IsTheUtcDayOfTheRecord) {
    EXPECT_EQ(log_file_name(utc(2026, 12, 25, 0, 0, 0)), "app.2026-12-25.log");
    EXPECT_EQ(log_file_name(utc(2026, 12, 31, 23, 59, 59)), "app.2026-12-31.log");
    EXPECT_EQ(log_file_name(utc(2027, 1, 1, 0, 0, 0)), "app.2027-01-01.log");
}

TEST(AppLog, RecordsAcrossUtcMidnightGoToTwoFiles) {
    TempFolder folder;
    system_clock::time_point now = utc(2026, 12, 31, 23, 59, 59);
    std::ostringstream console;
    auto log = AppLog::open(
        folder.path() / "logs", [&] { return now; }, &console);
    ASSERT_TRUE(log.ok()) << log.error().text();
    (*log)->write(LogLevel::Warn, "app/shell/test", "before");
    (*log)->flush();
    now = utc(2027, 1, 1, 0, 0, 1);
    (*log)->write(LogLevel::Error, "app/shell/test", "after");
    (*log)->flush();
    std::string old_day = read_file(folder.path() / "logs" / "app.2026-12-31.log");
    std::string new_day = read_file(folder.path() / "logs" / "app.2027-01-01.log");
    EXPECT_EQ(old_day, "2026-12-31T23:59:59.000000Z  WARN app/shell/test: before\n");
    EXPECT_EQ(new_day, "2027-01-01T00:00:01.000000Z ERROR app/shell/test: after\n");
}

// A writer held up by a file that does not take its lines: the queue fills, further lines are
// dropped, and once there is room again the file is told how many.
TEST(AppLog, AFullQueueDropsLinesAndSaysSo) {
    TempFolder folder;
    std::atomic<system_clock::time_point> now = utc(2026, 12, 31, 12, 0, 0);
    std::ostringstream console;
    auto log = AppLog::open(
        folder.path(), [&] { return now.load(); }, &console);
    ASSERT_TRUE(log.ok());
    // The next day's file is a FIFO: the writer waits in its open until a reader comes.
    const auto next_day = folder.path() / "app.2027-01-01.log";
    ASSERT_EQ(::mkfifo(next_day.c_str(), 0600), 0);
    now = utc(2027, 1, 1, 0, 0, 0);
    (*log)->write(LogLevel::Warn, "t", "held");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the writer takes it and waits
    for (std::size_t i = 0; i < AppLog::kQueueLines + 7; ++i)
        (*log)->write(LogLevel::Warn, "t", "x");
    EXPECT_EQ((*log)->dropped(), 7u);

    std::string received;
    std::thread reader([&] {
        int fd = ::open(next_day.c_str(), O_RDONLY);
        char buffer[65536];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, got);
        ::close(fd);
    });
    (*log)->flush();
    (*log)->write(LogLevel::Warn, "t", "after");
    (*log)->flush();
    log->reset();  // closes the file: the reader sees its end
    reader.join();
    const std::string tail =
        "2027-01-01T00:00:00.000000Z  WARN app/shell/log: 日志队列已满，已丢弃 7 行\n"
        "2027-01-01T00:00:00.000000Z  WARN t: after\n";
    ASSERT_GE(received.size(), tail.size());
    EXPECT_EQ(received.substr(received.size() - tail.size()), tail);
    EXPECT_EQ(received.rfind("2027-01-01T00:00:00.000000Z  WARN t: held\n", 0), 0u);
}

TEST(AppLog, InfoGoesToTheConsoleOnlyAndWarnToBoth) {
    TempFolder folder;
    std::ostringstream console;
    auto now = utc(2026, 12, 25, 8, 0, 0);
    auto log = AppLog::open(
        folder.path(), [&] { return now; }, &console);
    ASSERT_TRUE(log.ok());
    struct Case {
        LogLevel level;
        const char* message;
        bool console;
        bool file;
    };
    const Case cases[] = {
        {LogLevel::Debug, "debug line", false, false},
        {LogLevel::Info, "info line", true, false},
        {LogLevel::Warn, "warn line", true, true},
        {LogLevel::Error, "error line", true, true},
    };
    for (const Case& c : cases) (*log)->write(c.level, "t", c.message);
    (*log)->flush();
    std::string file = read_file(folder.path() / "app.2026-12-25.log");
    for (const Case& c : cases) {
        EXPECT_EQ(console.str().find(c.message) != std::string::npos, c.console) << c.message;
        EXPECT_EQ(file.find(c.message) != std::string::npos, c.file) << c.message;
    }
}

TEST(AppLog, AFolderThatCannotBeCreatedFailsTheStart) {
    TempFolder folder;
    write_file(folder.path() / "file", "x");
    auto log = AppLog::open(folder.path() / "file" / "logs");
    ASSERT_FALSE(log.ok());
    EXPECT_EQ(log.error().text(), "app.log 初始化失败: Not a directory");
}

TEST(AppLog, TheInstalledLogNamesTheCallersModule) {
    TempFolder folder;
    std::ostringstream console;
    auto log = AppLog::open(folder.path(), system_clock::now, &console);
    ASSERT_TRUE(log.ok());
    install_app_log(std::move(log).value());
    log_warn("through the pipeline");
    install_app_log(nullptr);
    EXPECT_NE(console.str().find(" WARN app/shell/log_test: through the pipeline\n"),
              std::string::npos)
        << console.str();
}

}  // namespace
}  // namespace tv
