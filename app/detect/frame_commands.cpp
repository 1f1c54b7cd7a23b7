#include "app/detect/frame_commands.h"

#include "app/automation/target_window.h"
#include "app/capture/capture_chain.h"
#include "app/detect/cell_features.h"
#include "app/detect/detect_task.h"
#include "app/detect/frame_fingerprint.h"
#include "app/shell/lenient_json.h"

namespace tv {

namespace {

// ⌊(size + 4) / n⌋ for a positive size, without overflow.
std::int64_t nearest_cell(std::int64_t size, std::int64_t n) {
    return size / n + (size % n + 4) / n;
}

}  // namespace

const FrameSource& system_frame_source() {
    static const FrameSource source{latest_window_frame, client_offset_in_frame};
    return source;
}

Result<Json> capture_frame_service(DetectState& state, WindowHandle window,
                                   const FrameSource& source) {
    std::optional<BoardRectEntry> entry = board_rect_entry(state, window);
    auto captured = pool_step("截屏任务失败: ", [&] { return source.capture(window); });
    if (!captured) return std::move(captured).error();
    const Frame& frame = **captured;
    std::optional<std::string> features;
    if (entry) features = cell_feature_hashes(frame.pixels, frame.width, frame.height, entry->rect);
    std::string fingerprint = features ? std::move(*features)
                                       : frame_fingerprint(frame.pixels, frame.width, frame.height);
    cache_frame(state, *captured, fingerprint);
    auto size = cached_frame_size(state);
    if (!size) return std::move(size).error();
    auto origin = source.client_point(window, 0, 0);
    if (!origin) return std::move(origin).error();
    return Json{{"clientOffsetX", origin->x},
                {"clientOffsetY", origin->y},
                {"fingerprint", std::move(fingerprint)},
                {"frameHeight", size->height},
                {"frameWidth", size->width}};
}

Result<BoardRect> read_board_rect(const Json& params) {
    if (!params.is_object() || !params.contains("rect")) {
        return AppError::bad_request("缺少 rect");
    }
    const Json& rect = params["rect"];
    std::int64_t width = lenient_int64(rect, "width", 0);
    std::int64_t height = lenient_int64(rect, "height", 0);
    if (width <= 0 || height <= 0) return AppError::bad_request("棋盘矩形无效");
    std::int64_t grid_width = lenient_int64(rect, "gridWidth", 0);
    std::int64_t grid_height = lenient_int64(rect, "gridHeight", 0);
    return BoardRect{lenient_int64(rect, "left", 0),
                     lenient_int64(rect, "top", 0),
                     width,
                     height,
                     grid_width > 0 ? grid_width : nearest_cell(width, 8),
                     grid_height > 0 ? grid_height : nearest_cell(height, 9)};
}

Result<Json> detect_cell_features_service(const DetectState& state, WindowHandle window,
                                          const std::string& fingerprint,
                                          const std::vector<std::int64_t>& cells) {
    auto frame = cached_frame_matching(state, fingerprint);
    if (!frame) return std::move(frame).error();
    std::optional<BoardRectEntry> entry = board_rect_entry(state, window);
    if (!entry) return AppError::detect("棋盘区域未定标，无法取格细节");
    if (entry->rect.cellW <= 0 || entry->rect.cellH <= 0) {
        return AppError::detect("格细节特征计算失败");
    }
    const Frame& image = **frame;
    return Json{{"features",
                 cell_detail_blocks(image.pixels, image.width, image.height, entry->rect, cells)}};
}

Result<std::string> fingerprint_param(const Json& params) {
    auto fingerprint = params.find("fingerprint");
    if (fingerprint == params.end() || !fingerprint->is_string()) {
        return AppError::bad_request("缺少 fingerprint");
    }
    return fingerprint->get<std::string>();
}

std::optional<Json> options_param(const Json& params) {
    auto options = params.find("options");
    if (options == params.end()) return std::nullopt;
    return *options;
}

void register_frame_commands(Router& router, const FrameSource& source) {
    router.handle_async("detect_capture_frame",
                        [&source](const CommandContext& context, Args args, Done done) {
                            auto window = resolve_target_window(args.get<Json>("params"));
                            if (!window) return done(std::move(window).error());
                            with_detect_state(
                                context,
                                [&source, window = *window](DetectState& state) {
                                    return capture_frame_service(state, window, source);
                                },
                                std::move(done));
                        });
    router.handle_async(
        "detect_set_board_rect", [](const CommandContext& context, Args args, Done done) {
            const Json& params = args.get<Json>("params");
            auto window = resolve_target_window(params);
            if (!window) return done(std::move(window).error());
            auto rect = read_board_rect(params);
            if (!rect) return done(std::move(rect).error());
            with_detect_state(
                context,
                [window = *window, rect = *rect](DetectState& state) -> Result<Json> {
                    set_board_rect(state, window, rect);
                    return Json(nullptr);
                },
                std::move(done));
        });
    router.handle_async("detect_cell_features", [](const CommandContext& context, Args args,
                                                   Done done) {
        const Json& params = args.get<Json>("params");
        auto window = resolve_target_window(params);
        if (!window) return done(std::move(window).error());
        auto fingerprint = fingerprint_param(params);
        if (!fingerprint) return done(std::move(fingerprint).error());
        std::vector<std::int64_t> cells = read_cell_indices(params.value("cells", Json(nullptr)));
        with_detect_state(
            context,
            [window = *window, fingerprint = std::move(*fingerprint),
             cells = std::move(cells)](DetectState& state) {
                return detect_cell_features_service(state, window, fingerprint, cells);
            },
            std::move(done));
    });
}

}  // namespace tv
