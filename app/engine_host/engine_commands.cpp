#include "app/engine_host/engine_commands.h"

#include <exception>
#include <functional>
#include <utility>

#include "app/engine_host/engine_config.h"
#include "app/engine_host/engine_log.h"
#include "app/engine_host/engine_process.h"
#include "app/shell/unicode_space.h"

namespace tv {

namespace {

constexpr std::string_view kDestroyLine = "DESTROY: 前端调用销毁, 引擎即将退出";

EngineStartResult start_failed(std::string message) {
    return {false, std::move(message), std::nullopt};
}

// Takes the engine out of the slot, logs its end, stops it and lets it go.
void end_held_engine(EngineSlot& slot) {
    std::shared_ptr<EngineProcess> process = std::exchange(slot.process, nullptr);
    if (!process) return;
    engine_log(kDestroyLine);
    stop_engine_process(*process, kStopMs);
}

void stop_at_release(EngineProcess& process) {
    stop_engine_process(process, kStopAtReleaseMs);
}

// Runs `body` on the blocking pool with the slot locked. A task that fails, the state missing
// included, answers `label` followed by its failure text.
void with_slot_blocking(const CommandContext& context, std::string label,
                        std::function<Json(EngineSlot&, AppHandle&)> body, Done done) {
    AppHandle* app = context.app;
    std::uint64_t id = next_task_id();
    context.runtime.spawn_blocking(
        [app, id, label = std::move(label), body = std::move(body), done = std::move(done)] {
            try {
                if (!app) throw std::runtime_error("application handle missing");
                std::shared_ptr<AppState> state = app->state();
                if (!state) throw std::runtime_error("state() called before manage() for AppState");
                auto guard = state->engine.lock.lock_blocking();
                if (!guard) throw std::runtime_error(guard.error().text());
                done(body(state->engine, *app));
            } catch (...) {
                done(AppError::engine(label + task_failure_text(id, std::current_exception())));
            }
        });
}

// Runs `body` on a worker once the slot is this call's.
void with_slot_async(const CommandContext& context, std::function<Result<Json>(EngineSlot&)> body,
                     Done done) {
    std::shared_ptr<AppState> state = context.state;
    state->engine.lock.lock_async(
        [state, body = std::move(body), done = std::move(done)](Result<AsyncMutex::Guard> guard) {
            if (!guard) return done(std::move(guard).error());
            done(body(state->engine));
        });
}

}  // namespace

Json engine_start_json(const EngineStartResult& result) {
    auto text = [](const std::optional<std::string>& value) {
        return value ? Json(*value) : Json(nullptr);
    };
    return Json{{"detectedProtocol", text(result.detected_protocol)},
                {"message", text(result.message)},
                {"ok", result.ok}};
}

EngineStartResult start_engine(EngineSlot& slot, const Json& config, AppHandle& app) {
    if (slot.process) engine_log("START: 已有引擎, 先销毁旧实例");
    end_held_engine(slot);

    EngineConfig engine = read_engine_config(config);
    engine_log("START: 启动引擎 " + engine.path);
    if (!engine_file_exists(engine.path)) return start_failed("引擎文件不存在: " + engine.path);
    auto launched = launch_engine_process(engine.path, engine.args, engine.nice,
                                          std::make_shared<EngineRelaySink>(app), engine.protocol);
    if (!launched) return start_failed("启动引擎失败: " + launched.error().text());
    std::shared_ptr<EngineProcess> process = std::move(launched).value();
    if (auto greeted = engine_handshake(*process); !greeted) {
        return start_failed("引擎初始化失败: " + greeted.error().text());
    }
    slot.process = std::move(process);
    slot.stop_at_release = stop_at_release;
    return {true, std::nullopt, engine.protocol};
}

Result<void> send_engine_command(EngineSlot& slot, std::string_view command) {
    if (!slot.process) return AppError::engine("引擎未运行");
    std::string line(command);
    if (!line.ends_with('\n')) line.push_back('\n');
    std::string_view sent = trim_unicode_space_end(line);
    if (sent == "go" || sent.starts_with("go ") || sent == "stop") {
        engine_log("SEND: " + std::string(sent));
    }
    auto written = write_engine_line(*slot.process, line);
    if (written) return written;
    engine_log("SEND_FAIL: " + std::string(trim_unicode_space(command)) + " (" +
               written.error().text() + ")");
    if (engine_process_state(*slot.process) != ProcessState::Running) slot.process.reset();
    return written;
}

void destroy_engine(EngineSlot& slot) {
    end_held_engine(slot);
}

bool engine_is_alive(EngineSlot& slot) {
    if (!slot.process) return false;
    if (engine_process_state(*slot.process) == ProcessState::Running) return true;
    slot.process.reset();
    return false;
}

void register_engine_process_commands(Router& router) {
    router.handle_async("engine_start", [](const CommandContext& context, Args args, Done done) {
        with_slot_blocking(
            context, "引擎启动任务失败: ",
            [config = args.get<Json>("engineConfig")](EngineSlot& slot, AppHandle& app) {
                return engine_start_json(start_engine(slot, config, app));
            },
            std::move(done));
    });

    router.handle_async("engine_destroy", [](const CommandContext& context, Args, Done done) {
        with_slot_blocking(
            context, "引擎销毁任务失败: ",
            [](EngineSlot& slot, AppHandle&) {
                destroy_engine(slot);
                return Json{{"ok", true}};
            },
            std::move(done));
    });

    router.handle_async("engine_send", [](const CommandContext& context, Args args, Done done) {
        with_slot_async(
            context,
            [command = args.get<std::string>("command")](EngineSlot& slot) -> Result<Json> {
                auto sent = send_engine_command(slot, command);
                if (!sent) return std::move(sent).error();
                return Json{{"ok", true}};
            },
            std::move(done));
    });

    router.handle_async("engine_is_alive", [](const CommandContext& context, Args, Done done) {
        with_slot_async(
            context, [](EngineSlot& slot) -> Result<Json> { return engine_is_alive(slot); },
            std::move(done));
    });
}

}  // namespace tv
