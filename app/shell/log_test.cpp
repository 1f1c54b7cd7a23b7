#include "app/shell/log.h"

#include <sstream>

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
    EXPECT_EQ(log.error().text().rfind("app.log 初始化失败: ", 0), 0u) << log.error().text();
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
