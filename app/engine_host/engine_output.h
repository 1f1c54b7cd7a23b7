// The lines an engine prints: the two reader threads of one process, the sink they share, and the
// relay of a started engine's lines to the interface.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/engine_host/unique_fd.h"
#include "app/shell/app_handle.h"

namespace tv {

inline constexpr std::string_view kStderrPrefix = "[stderr] ";
inline constexpr std::string_view kOutputClosedLine = "[stderr] 引擎输出流已关闭, 进程已退出";
// A line longer than this is relayed in pieces of at most this many bytes, so an engine that
// never ends its line cannot exhaust memory.
inline constexpr std::size_t kMaxEngineLine = 1 << 20;

// Where the readers of one engine process deliver its lines, one at a time under `mutex`.
class EngineOutputSink {
  public:
    virtual ~EngineOutputSink() = default;
    // Called with `mutex` held.
    virtual void deliver(std::string line) = 0;

    std::mutex mutex;
};

// Cuts a byte stream into lines: at each line feed, without it and one carriage return before
// it; a line over kMaxEngineLine bytes in pieces cut between characters; invalid UTF-8 replaced
// by U+FFFD.
class EngineLineSplitter {
  public:
    explicit EngineLineSplitter(std::function<void(std::string)> line) : line_(std::move(line)) {}
    void push(std::string_view bytes);
    // The end of the stream: a last line without a line feed is still a line.
    void finish();

  private:
    std::function<void(std::string)> line_;
    std::string pending_;
};

// The reader threads: plain detached threads that read their pipe (8192 bytes at a time) to its
// end. The stderr reader puts kStderrPrefix before each line; the stdout reader ends with
// kOutputClosedLine.
void engine_stdout_reader(UniqueFd pipe, std::shared_ptr<EngineOutputSink> sink);
void engine_stderr_reader(UniqueFd pipe, std::shared_ptr<EngineOutputSink> sink);
void start_engine_readers(UniqueFd out, UniqueFd err, std::shared_ptr<EngineOutputSink> sink);

// Logs the line as "OUT <line>" unless it begins "info ", then sends "engine-output" {line}.
void emit_engine_output(AppHandle& app, const std::string& line);

// The sink of a started engine: every line goes to emit_engine_output.
class EngineRelaySink : public EngineOutputSink {
  public:
    explicit EngineRelaySink(AppHandle& app) : app_(app) {}
    void deliver(std::string line) override { emit_engine_output(app_, line); }

  private:
    AppHandle& app_;
};

}  // namespace tv
