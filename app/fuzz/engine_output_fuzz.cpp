// What an engine prints, in any pieces: every relayed line is valid UTF-8, holds no line feed
// and is at most the longest line the relay passes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/engine_host/engine_output.h"
#include "app/shell/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto check = [](const std::string& line) {
        if (line.size() > tv::kMaxEngineLine || line.find('\n') != std::string::npos ||
            !tv::valid_utf8(line))
            __builtin_trap();
    };
    tv::EngineLineSplitter splitter(check);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte chooses the size of the pieces the pipe hands over.
    const std::size_t piece = size ? 1 + data[0] % 64 : 1;
    while (!bytes.empty()) {
        splitter.push(bytes.substr(0, piece));
        bytes.remove_prefix(std::min(piece, bytes.size()));
    }
    splitter.finish();
    return 0;
}
