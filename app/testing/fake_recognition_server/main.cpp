// fake_recognition_server: the fake recognition service as a program of its own, for tests of
// the real program. It reads the boards it is sent (the fake game client's drawing) and prints
// first one JSON line that is the program's "vision.json" for it (baseUrl, key, caFile), then
// one line per request with its answer and wall-clock time; it ends when its standard input
// closes.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/net/testing/test_certificates.h"
#include "app/testing/fake_recognition_service.h"

int main() {
    tv::testdata::FakeRecognitionService service;
    service.read_boards();
    nlohmann::json settings = {{"baseUrl", service.base_url()},
                               {"key", service.key_hex()},
                               {"caFile", tv::testdata::test_certificates().ca_file}};
    std::printf("%s\n", settings.dump().c_str());
    std::fflush(stdout);
    std::atomic<bool> ended = false;
    std::thread input([&] {
        char buffer[256];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        ended = true;
    });
    for (std::size_t told = 0; !ended;) {
        auto requests = service.requests();
        for (; told < requests.size(); ++told) {
            auto now = std::chrono::system_clock::now().time_since_epoch();
            nlohmann::json line = {
                {"event", "request"},
                {"answer", nlohmann::json::parse(requests[told].answer, nullptr, false)},
                {"epoch_ms", std::chrono::duration_cast<std::chrono::milliseconds>(now).count()}};
            std::printf("%s\n", line.dump().c_str());
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    input.join();
}
