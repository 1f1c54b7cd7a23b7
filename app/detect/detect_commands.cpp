#include "app/detect/detect_commands.h"

#include "app/detect/remote_detect.h"
#include "app/shell/json_reader.h"
#include "app/shell/log.h"

namespace tv {

namespace {

using Json = nlohmann::json;

// Takes the record's lock without holding a thread, then runs the exchange on the blocking pool.
void with_detect_state(const CommandContext& context,
                       std::function<Result<Json>(DetectState&)> work, Done done) {
    std::shared_ptr<AppState> state = context.state;
    Runtime* runtime = &context.runtime;
    state->detect.lock.lock_async(
        [state, runtime, work = std::move(work), done](Result<AsyncMutex::Guard> guard) {
            if (!guard) return done(std::move(guard).error());
            auto held = std::make_shared<AsyncMutex::Guard>(std::move(*guard));
            runtime->spawn_blocking([state, work, done, held]() mutable {
                std::uint64_t id = next_task_id();
                Result<Json> outcome = AppError::detect("识别服务未配置");
                try {
                    if (state->detect.state) outcome = work(*state->detect.state);
                } catch (...) {
                    outcome = AppError::internal(task_failure_text(id, std::current_exception()));
                }
                held.reset();
                done(std::move(outcome));
            });
        });
}

std::optional<Json> options_of(const Args& args) {
    return args.find<Json>("options");
}

VisionSettings read_settings(const std::filesystem::path& file) {
    std::string warning;
    VisionSettings settings = read_vision_settings(file, warning);
    if (!warning.empty()) log_warn(warning);
    return settings;
}

}  // namespace

Result<void> build_detect_state(AppState& state, const std::filesystem::path& storage) {
    std::filesystem::path file = storage / "vision.json";
    auto built = build_vision_client(read_settings(file));
    if (!built) return std::move(built).error();
    built->settings_file = file;
    state.detect.state = std::make_shared<DetectState>(std::move(*built));
    return {};
}

void register_detect_commands(Router& router) {
    router.handle_async("detect_set_server", [](const CommandContext& context, Args args,
                                                Done done) {
        with_detect_state(
            context,
            [mode = args.get<std::string>("mode")](DetectState& detect) -> Result<Json> {
                detect.vision_base = read_settings(detect.settings_file).base_url;
                log_info("切换识别服务环境: " + mode + " -> " + detect.vision_base.value_or(""));
                return Json(nullptr);
            },
            std::move(done));
    });
    router.handle_async(
        "detect_detect_board", [](const CommandContext& context, Args args, Done done) {
            const Bytes& bytes = args.get<Bytes>("image");
            std::string image(bytes.begin(), bytes.end());
            with_detect_state(
                context,
                [image, options = options_of(args)](DetectState& detect) {
                    return detect_board_remote(detect, image, options ? &*options : nullptr);
                },
                std::move(done));
        });
    router.handle_async(
        "detect_detect_board_file", [](const CommandContext& context, Args args, Done done) {
            // Read before the lock: a missing file never waits for another request.
            auto image = read_text_file(args.get<std::string>("path"));
            if (!image) return done(AppError::io(image.error().message));
            with_detect_state(
                context,
                [image = std::move(*image), options = options_of(args)](DetectState& detect) {
                    return detect_board_remote(detect, image, options ? &*options : nullptr);
                },
                std::move(done));
        });
}

}  // namespace tv
