// The probe of an engine executable: which handshake it answers ("uci", then "ucci"), and the
// name, author and options it declares on the way.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/engine_host/engine_output.h"
#include "app/shell/app_error.h"
#include "app/shell/json_store.h"
#include "app/shell/router.h"

namespace tv {

// The lines kept for parsing, and their bytes; every later line is still tested for the
// acknowledgement, so an executable that prints without end cannot exhaust memory.
inline constexpr std::size_t kProbeLineCap = 10000;
inline constexpr std::size_t kProbeByteCap = 16 << 20;

struct ProbeTimings {
    std::chrono::milliseconds wait{20000};  // for the acknowledgement, per attempt
    std::chrono::milliseconds poll{50};
};

// The sink of one attempt: both streams' lines in arrival order, behind the sink's mutex.
class ProbeLineBuffer : public EngineOutputSink {
  public:
    explicit ProbeLineBuffer(std::string token) : token_(std::move(token)) {}
    void deliver(std::string line) override { push_engine_line(std::move(line)); }

    // These run with `mutex` held.
    void push_engine_line(std::string line);
    // Whether a line, trimmed of white space, was the acknowledgement.
    bool acknowledged() const { return acknowledged_; }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::string token_;
    bool acknowledged_ = false;
    std::vector<std::string> lines_;
    std::size_t kept_bytes_ = 0;
};

// One attempt with `protocol`: the result object, or nothing whatever went wrong.
std::optional<Json> probe_engine(const std::string& protocol, const std::filesystem::path& path,
                                 const ProbeTimings& timings = {});

// The whole probe: "引擎文件不存在: <path>" before anything starts, "无法识别引擎协议" when neither
// handshake is answered.
Result<Json> probe_engine_protocol(const std::string& path, const ProbeTimings& timings = {});

// engine_probe.
void register_engine_probe_command(Router& router);

}  // namespace tv
