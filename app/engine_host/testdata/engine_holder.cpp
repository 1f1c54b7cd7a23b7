// Starts the engine named by its argument as the application does, prints the engine's pid and
// waits to be killed: the engine must not outlive it.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "app/engine_host/engine_process.h"

namespace {

class DropLines : public tv::EngineOutputSink {
  public:
    void deliver(std::string) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    auto process = tv::launch_engine_process(argv[1], {}, 10, std::make_shared<DropLines>(), "uci");
    if (!process) {
        std::printf("error %s\n", process.error().text().c_str());
        return 1;
    }
    std::printf("%d\n", static_cast<int>((*process)->pid));
    std::fflush(stdout);
    for (;;) ::pause();
}
