// The tests' handle on one fake game client: started with its options, awaited to its ready
// line, driven by commands and watched through its events; killed by pid when dropped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace tv::testdata {

using namespace std::chrono_literals;

class FakeClient {
  public:
    // Starts the client on $DISPLAY with `args` (its command-line options) and waits up to 10 s
    // for its ready line.
    explicit FakeClient(std::vector<std::string> args = {});
    ~FakeClient();
    FakeClient(const FakeClient&) = delete;
    FakeClient& operator=(const FakeClient&) = delete;

    bool ready() const { return window_ != 0; }
    std::int64_t window() const { return window_; }
    pid_t pid() const { return pid_; }

    // Sends one command line and returns its answer ("ok", "error ..."); "" when none comes
    // within 10 s.
    std::string command(std::string_view line);

    // The first event named `name` not taken yet that `match` accepts; null when none comes in
    // time. Events before it stay for later calls.
    nlohmann::json wait_event(std::string_view name,
                              std::function<bool(const nlohmann::json&)> match = {},
                              std::chrono::milliseconds limit = 10s);
    // Every event named `name` that has come so far, taken.
    std::vector<nlohmann::json> take_events(std::string_view name);

    // Ends the client (SIGKILL) and reaps it.
    void kill();
    // Waits up to `limit` for the client to end by itself.
    bool wait_exit(std::chrono::milliseconds limit = 10s);

  private:
    void read_output(int fd);

    pid_t pid_ = -1;
    int input_ = -1;
    std::int64_t window_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<nlohmann::json> events_;
    std::deque<std::string> answers_;
    bool closed_ = false;
    bool reaped_ = false;
};

// The path of the fake game client program.
const char* fake_game_client_path();

}  // namespace tv::testdata
