#include "app/detect/board_picker.h"

#include <algorithm>
#include <cmath>

#include "app/automation/target_window.h"
#include "app/capture/capture_chain.h"
#include "app/capture/jpeg.h"
#include "app/capture/scale.h"
#include "app/detect/detect_task.h"
#include "app/detect/frame_commands.h"
#include "app/detect/remote_detect.h"
#include "app/detect/saturating.h"
#include "app/shell/base64.h"
#include "app/shell/lenient_json.h"
#include "app/shell/log.h"

namespace tv {

namespace {

std::string thumbnail(const Frame& frame, const PickerCrop& crop) {
    if (!crop.usable) return "";
    Frame cut = crop_rgba(frame.pixels, frame.width, frame.height, crop.x0, crop.y0,
                          std::uint32_t(crop.width), std::uint32_t(crop.height));
    if (cut.width == 0 || cut.height == 0) return "";
    if (cut.height > kThumbnailHeight) {
        double width = std::round(double(cut.width) * kThumbnailHeight / cut.height);
        cut = scale_rgba_triangle(cut, std::max<std::uint32_t>(1, std::uint32_t(width)),
                                  kThumbnailHeight);
    }
    auto jpeg = encode_jpeg(cut.pixels, cut.width, cut.height);
    if (!jpeg) {
        log_warn("选盘缩略图编码失败: " + jpeg.error().message);
        return "";
    }
    return base64_encode(
        std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
}

// The service's answer to a JPEG of the window, asked under the record's mutex.
Result<Json> ask_service(AppState& app, const std::vector<std::uint8_t>& jpeg,
                         const std::optional<Json>& options) {
    auto guard = app.detect.lock.lock_blocking();
    if (!guard) return std::move(guard).error();
    if (!app.detect.state) return AppError::detect("识别服务未配置");
    return detect_board_remote(
        *app.detect.state,
        std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()),
        options ? &*options : nullptr);
}

// The command's body on the blocking pool, for the target window of `params`.
void on_target_window(
    const CommandContext& context, const Args& args, Done done,
    std::function<Result<Json>(AppState&, WindowHandle, const std::optional<Json>&)> work) {
    const Json& params = args.get<Json>("params");
    auto window = resolve_target_window(params);
    if (!window) return done(std::move(window).error());
    on_blocking_pool(
        context,
        [state = context.state, window = *window, options = options_param(params),
         work = std::move(work)] { return work(*state, window, options); },
        std::move(done));
}

}  // namespace

PickerCrop picker_crop(const Json& candidate, std::uint32_t width, std::uint32_t height) {
    std::int64_t w = lenient_int64(candidate, "width", 0);
    std::int64_t h = lenient_int64(candidate, "height", 0);
    std::int64_t cell_w = lenient_int64(candidate, "cellW", 0);
    std::int64_t cell_h = lenient_int64(candidate, "cellH", 0);
    if (cell_w < 1) cell_w = w / 8;
    if (cell_h < 1) cell_h = h / 9;
    std::int64_t margin = std::max<std::int64_t>(1, sat_add(cell_w, cell_h) / 4);
    std::int64_t grown_w = sat_add(w, sat_mul(2, margin));
    std::int64_t grown_h = sat_add(h, sat_mul(2, margin));
    std::int64_t x0 =
        std::clamp<std::int64_t>(sat_sub(lenient_int64(candidate, "left", 0), margin), 0,
                                 std::max<std::int64_t>(0, sat_sub(width, grown_w)));
    std::int64_t y0 =
        std::clamp<std::int64_t>(sat_sub(lenient_int64(candidate, "top", 0), margin), 0,
                                 std::max<std::int64_t>(0, sat_sub(height, grown_h)));
    PickerCrop crop{x0, y0, std::min<std::int64_t>(width - x0, grown_w),
                    std::min<std::int64_t>(height - y0, grown_h), false};
    crop.usable = w >= 1 && h >= 1 && crop.width >= 1 && crop.height >= 1;
    return crop;
}

Json board_picker_thumbnails(const Frame& frame, const Json& boards) {
    Json out = Json::array();
    if (!boards.is_array()) return out;
    for (const Json& candidate : boards) {
        if (!candidate.is_object()) {
            out.push_back(candidate);
            continue;
        }
        Json with_thumb = candidate;
        with_thumb["thumb"] = thumbnail(frame, picker_crop(candidate, frame.width, frame.height));
        out.push_back(std::move(with_thumb));
    }
    return out;
}

void register_board_picker_commands(Router& router) {
    router.handle_async(
        "detect_board_picker", [](const CommandContext& context, Args args, Done done) {
            on_target_window(context, args, std::move(done),
                             [](AppState& app, WindowHandle window,
                                const std::optional<Json>& options) -> Result<Json> {
                                 auto captured = pool_step("截屏任务失败: ", [&] {
                                     return capture_frame_with_jpeg(window);
                                 });
                                 if (!captured) return std::move(captured).error();
                                 auto answer = ask_service(app, captured->second, options);
                                 if (!answer) return std::move(answer).error();
                                 Json boards = Json::array();
                                 if (answer->is_object() && answer->contains("boards")) {
                                     boards = (*answer)["boards"];
                                 }
                                 auto thumbs = pool_step("缩略图任务失败: ", [&]() -> Result<Json> {
                                     return board_picker_thumbnails(captured->first, boards);
                                 });
                                 if (!thumbs) return std::move(thumbs).error();
                                 return Json{{"boards", std::move(*thumbs)}};
                             });
        });
    router.handle_async(
        "detect_board_probe", [](const CommandContext& context, Args args, Done done) {
            on_target_window(context, args, std::move(done),
                             [](AppState& app, WindowHandle window,
                                const std::optional<Json>& options) -> Result<Json> {
                                 auto jpeg = pool_step("截屏任务失败: ",
                                                       [&] { return capture_window_jpeg(window); });
                                 if (!jpeg) return std::move(jpeg).error();
                                 auto answer = ask_service(app, *jpeg, options);
                                 if (!answer) return std::move(answer).error();
                                 auto detected = answer->find("boardDetected");
                                 return Json(detected != answer->end() && detected->is_boolean() &&
                                             detected->get<bool>());
                             });
        });
}

}  // namespace tv
