#include "app/detect/detect_commands.h"

#include "app/detect/board_picker.h"
#include "app/detect/detect_task.h"
#include "app/detect/frame_commands.h"
#include "app/detect/frame_recognition.h"
#include "app/detect/remote_detect.h"
#include "app/shell/json_reader.h"
#include "app/shell/log.h"

namespace tv {

namespace {

using Json = nlohmann::json;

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
    register_frame_commands(router);
    register_recognition_commands(router);
    register_board_picker_commands(router);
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
