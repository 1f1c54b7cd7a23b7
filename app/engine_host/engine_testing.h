// Test support for the engine host: a private temporary folder per test (so the engine log can be
// read back), fake engines with their behaviour written into a launcher script, and an
// application handle that records the events it is asked to send.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/app_handle_fake.h"
#include "app/shell/app_state.h"
#include "app/shell/temp_folder_testing.h"

namespace tv::testdata {

using namespace std::chrono_literals;

// Points TMPDIR at a fresh folder for the life of the object.
class PrivateTmp {
  public:
    PrivateTmp() : old_(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") {
        ::setenv("TMPDIR", folder_.path().c_str(), 1);
    }
    ~PrivateTmp() {
        if (old_.empty()) {
            ::unsetenv("TMPDIR");
        } else {
            ::setenv("TMPDIR", old_.c_str(), 1);
        }
    }
    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path log_path() const { return path() / "tolvane-chess-engine.log"; }

    // The texts of the engine log's lines, without their time stamps.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::istringstream in(read_file(log_path()));
        for (std::string line; std::getline(in, line);) {
            auto blank = line.find("] ");
            lines.push_back(blank == std::string::npos ? line : line.substr(blank + 2));
        }
        return lines;
    }

  private:
    std::string old_;
    TempFolder folder_;
};

// Writes an executable script `name` in `folder` that runs the fake engine with `env`.
inline std::filesystem::path write_fake_engine(const std::filesystem::path& folder,
                                               const std::string& name,
                                               const std::map<std::string, std::string>& env) {
    std::string script = "#!/bin/sh\n";
    for (const auto& [key, value] : env) script += "export " + key + "='" + value + "'\n";
    script += std::string("exec '") + TV_FAKE_UCI_ENGINE + "' \"$@\"\n";
    std::filesystem::path path = folder / name;
    write_file(path, script);
    ::chmod(path.c_str(), 0755);
    return path;
}

// The lines a fake engine's record file holds.
inline std::vector<std::string> record_lines(const std::filesystem::path& record) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(record));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Polls `done` until it holds or `limit` has passed.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

inline bool process_gone(int pid) {
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

// Gone, or ended and waiting to be reaped.
inline bool process_ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && line.find(" Z ", close) == close + 1;
}

// An application handle that records every event and waits for engine lines.
class RecordingApp : public FakeAppHandle {
  public:
    // The `line`s of the "engine-output" events so far.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex);
        std::vector<std::string> lines;
        for (const auto& [name, payload] : events) {
            if (name == "engine-output") lines.push_back(payload.at("line"));
        }
        return lines;
    }
    bool wait_for_line(const std::string& line, std::chrono::milliseconds limit = 5s) {
        return eventually(
            [&] {
                auto all = lines();
                return std::find(all.begin(), all.end(), line) != all.end();
            },
            limit);
    }
};

}  // namespace tv::testdata
