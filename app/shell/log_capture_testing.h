// Catches what the application log says while it lives, for tests that check warnings.
#pragma once

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/shell/log.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {

class LogCapture {
  public:
    LogCapture() {
        auto log = AppLog::open(folder_.path(), std::chrono::system_clock::now, &console_);
        EXPECT_TRUE(log.ok());
        if (log) install_app_log(std::move(log).value());
    }
    ~LogCapture() { install_app_log(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far, one record a line.
    std::string text() const { return console_.str(); }
    bool has(const std::string& part) const { return text().find(part) != std::string::npos; }
    int count(const std::string& part) const {
        int n = 0;
        std::string all = text();
        for (auto at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
        return n;
    }

  private:
    TempFolder folder_;
    std::ostringstream console_;
};

}  // namespace tv
