// Net files as users hand them to the engine, raw or compressed: each is installed or refused
// with a reason, within the loader's size limits.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/fuzz/long_net_input.h"
#include "engine/net/net_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (needlessly_long(data, size)) return 0;
    // A file in memory: the loader reads it by name as it reads any net file.
    static const int fd = ::memfd_create("net", 0);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    std::string error;
    if (!jq::load_net("/proc/self/fd/" + std::to_string(fd), &error) && error.empty())
        __builtin_trap();  // a refusal always says why
    return 0;
}
