#include "app/shell/crash_log.h"

#include <csignal>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

TEST(CrashEntry, HasTheLocalTimeToTheMillisecondAndTheMessage) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(crash_entry(t, 42, "boom"), "[2026-01-05 07:08:09.042] PANIC: boom\n");
    EXPECT_EQ(crash_entry(t, 999, "unknown panic"),
              "[2026-01-05 07:08:09.999] PANIC: unknown panic\n");
}

// The part of each entry after its time stamp.
std::vector<std::string> entry_messages(const std::string& log) {
    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        std::string line = log.substr(start, end - start);
        EXPECT_EQ(line.size() > 26 ? line.substr(0, 1) + line.substr(24, 2) : line, "[] ") << line;
        messages.push_back(line.size() > 26 ? line.substr(26) : line);
        start = end + 1;
    }
    return messages;
}

TEST(CrashHookDeathTest, AppendsOneEntryPerFatalFailure) {
    // Forked, so the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    std::filesystem::path logs = folder.path() / "logs";
    write_file(logs / "crash.log", "[2025-01-01 00:00:00.000] PANIC: earlier run\n");
    EXPECT_DEATH(
        {
            install_crash_hook(logs);
            std::thread([] { throw std::runtime_error("数据损坏"); }).join();
        },
        "PANIC: 数据损坏");
    EXPECT_DEATH(
        {
            install_crash_hook(logs);
            std::thread([] { throw 42; }).join();
        },
        "PANIC: unknown panic");
    EXPECT_DEATH(
        {
            install_crash_hook(logs);
            std::raise(SIGSEGV);
        },
        "PANIC: fatal signal SIGSEGV");
    EXPECT_EQ(
        entry_messages(read_file(logs / "crash.log")),
        (std::vector<std::string>{"PANIC: earlier run", "PANIC: 数据损坏", "PANIC: unknown panic",
                                  "PANIC: fatal signal SIGSEGV (invalid memory access)"}));
}

}  // namespace
}  // namespace tv
