// One engine child process: its launch from the spawner thread, its process group (the job that
// ends it), the lines written to its standard input, the stop sequence and the end of its record.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine_host/engine_output.h"
#include "app/engine_host/unique_fd.h"
#include "app/shell/app_error.h"

namespace tv {

// The time a write to an engine's standard input may take before it fails.
inline constexpr std::chrono::milliseconds kEngineWriteLimit{3000};

// Everything held of one engine process. Releasing it closes the engine's standard input; with a
// job it also ends the whole process group and reaps the process.
struct EngineProcess {
    EngineProcess(pid_t pid, bool job, std::string protocol, UniqueFd stdin_pipe)
        : pid(pid), job(job), protocol(std::move(protocol)), stdin_pipe(std::move(stdin_pipe)) {}
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    const pid_t pid;
    const bool job;  // the process leads its own process group
    const std::string protocol;
    UniqueFd stdin_pipe;  // the write end, non-blocking
};

enum class ProcessState { Running, Ended, Unknown };

// Launches `path` with `args` at priority `nice`, its streams on three new pipes and its working
// folder the one that holds it; the readers deliver to `sink`. The fork happens on one
// long-lived thread, so the engine's parent-death signal fires only when the program ends. Fails
// with "启动引擎进程失败: <system text>" when the process cannot be made or cannot run the file.
Result<std::shared_ptr<EngineProcess>> launch_engine_process(const std::filesystem::path& path,
                                                             const std::vector<std::string>& args,
                                                             int nice,
                                                             std::shared_ptr<EngineOutputSink> sink,
                                                             std::string protocol);

// Makes sure the process leads its own group, the job that ends it; the system text otherwise.
Result<void> job_object_for_engine(pid_t pid);

// Writes all of `bytes`; "写入命令失败: <text>" when the pipe refuses or does not take them
// before `deadline`.
Result<void> write_engine_line(EngineProcess& process, std::string_view bytes,
                               std::chrono::steady_clock::time_point deadline =
                                   std::chrono::steady_clock::now() + kEngineWriteLimit);

// "ucci" then "isready" for the protocol "ucci", else "uci" then "isready".
Result<void> engine_handshake(EngineProcess& process);

// Asks without waiting whether the process has ended; the process stays reapable.
ProcessState engine_process_state(const EngineProcess& process);

// "stop" and "quit", then up to `timeout_ms` for the process to end, then SIGKILL and a wait.
// Never fails; the record stays the caller's.
void stop_engine_process(EngineProcess& process, int timeout_ms);

}  // namespace tv
