#include "app/detect/frame_recognition.h"

#include <algorithm>
#include <limits>

#include "app/automation/target_window.h"
#include "app/capture/jpeg.h"
#include "app/detect/board_tracking.h"
#include "app/detect/cell_features.h"
#include "app/detect/detect_task.h"
#include "app/detect/recognition_answer.h"
#include "app/detect/remote_detect.h"
#include "app/detect/saturating.h"

namespace tv {

namespace {

std::int32_t clamp32(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

Result<std::vector<std::uint8_t>> encode_area(const Frame& frame, const RecognitionCrop& crop) {
    if (crop.whole) return encode_jpeg(frame.pixels, frame.width, frame.height);
    Frame cut = crop_rgba(frame.pixels, frame.width, frame.height, crop.x0, crop.y0, crop.width,
                          crop.height);
    return encode_jpeg(cut.pixels, cut.width, cut.height);
}

// The board found at `found` (frame pixels) taken into the window's entry; the rectangle in use.
BoardRect follow_board(DetectState& state, WindowHandle window, const BoardRect& found) {
    return state.board_rects.write([&](std::map<WindowHandle, BoardRectEntry>& rects) {
        auto at = rects.find(window);
        std::optional<BoardRectEntry> entry;
        if (at != rects.end()) entry = at->second;
        TrackedBoard tracked = track_board(entry, found);
        rects.insert_or_assign(window, tracked.entry);
        return tracked.in_use;
    });
}

void forget_board(DetectState& state, WindowHandle window) {
    state.board_rects.write([&](std::map<WindowHandle, BoardRectEntry>& rects) {
        auto at = rects.find(window);
        if (at != rects.end() && !at->second.manual) rects.erase(at);
    });
}

}  // namespace

Result<Json> recognize_frame_service(DetectState& state, WindowHandle window,
                                     const std::string& fingerprint,
                                     const std::optional<Json>& options,
                                     const FrameSource& source) {
    auto cached = cached_frame_matching(state, fingerprint);
    if (!cached) return std::move(cached).error();
    const Frame& frame = **cached;
    RecognitionCrop crop =
        recognition_crop(board_rect_entry(state, window), frame.width, frame.height);
    auto jpeg = pool_step("编码任务失败: ", [&] { return encode_area(frame, crop); });
    if (!jpeg) return std::move(jpeg).error();
    auto remote = detect_board_remote(
        state, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()),
        options ? &*options : nullptr);
    if (!remote) return std::move(remote).error();
    RecognitionAnswer answer = read_recognition_answer(*remote);

    Json board;
    Json features(nullptr);
    if (answer.detected) {
        BoardRect found = answer.board;
        found.left = sat_add(found.left, crop.x0);
        found.top = sat_add(found.top, crop.y0);
        BoardRect in_use = follow_board(state, window, found);
        if (auto text = cell_feature_hashes(frame.pixels, frame.width, frame.height, in_use)) {
            features = std::move(*text);
        }
        auto client = source.client_point(window, clamp32(in_use.left), clamp32(in_use.top));
        if (!client) return std::move(client).error();
        board = {{"left", client->x},         {"top", client->y},
                 {"width", in_use.width},     {"height", in_use.height},
                 {"gridWidth", in_use.cellW}, {"gridHeight", in_use.cellH}};
    } else {
        forget_board(state, window);
        board = {{"left", 0},
                 {"top", 0},
                 {"width", answer.board.width},
                 {"height", answer.board.height},
                 {"gridWidth", answer.board.cellW},
                 {"gridHeight", answer.board.cellH}};
    }
    board["radius"] = answer.radius;
    return Json{{"board", std::move(board)},
                {"boardDetected", answer.detected},
                {"fen", answer.fen},
                {"fingerprint", std::move(features)}};
}

void register_recognition_commands(Router& router, const FrameSource& source) {
    router.handle_async(
        "detect_recognize_frame", [&source](const CommandContext& context, Args args, Done done) {
            const Json& params = args.get<Json>("params");
            auto window = resolve_target_window(params);
            if (!window) return done(std::move(window).error());
            auto fingerprint = fingerprint_param(params);
            if (!fingerprint) return done(std::move(fingerprint).error());
            with_detect_state(
                context,
                [&source, window = *window, fingerprint = std::move(*fingerprint),
                 options = options_param(params)](DetectState& state) {
                    return recognize_frame_service(state, window, fingerprint, options, source);
                },
                std::move(done));
        });
}

}  // namespace tv
