// The frame cache's commands: `detect_capture_frame` (the window into the cache, named by its
// fingerprint), `detect_set_board_rect` and `detect_cell_features`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/capture/window_geometry.h"
#include "app/detect/detect_state.h"
#include "app/shell/router.h"

namespace tv {

// Where frames and client points come from; tests replace them.
struct FrameSource {
    std::function<Result<SharedFrame>(WindowHandle)> capture;
    std::function<Result<ClientPoint>(WindowHandle, std::int32_t, std::int32_t)> client_point;
};

// latest_window_frame and client_offset_in_frame.
const FrameSource& system_frame_source();

// Captures the window (a throw is Detect "截屏任务失败: " + its text) and caches the frame under
// its board feature text when the window has a usable rectangle, else its plain fingerprint.
// {clientOffsetX, clientOffsetY, fingerprint, frameHeight, frameWidth}; a failed client-point
// conversion is the error, the new frame cached all the same.
Result<Json> capture_frame_service(DetectState& state, WindowHandle window,
                                   const FrameSource& source);

// The `rect` of the command's params: BadRequest "缺少 rect", "棋盘矩形无效" (width or height
// not above 0); cell sizes from gridWidth, gridHeight when above 0, else width / 8 and
// height / 9 rounded half up.
Result<BoardRect> read_board_rect(const Json& params);

// {features} of the cached frame under `fingerprint` with the window's rectangle; Detect
// "棋盘区域未定标，无法取格细节" (no rectangle), "格细节特征计算失败" (a cell size below 1).
Result<Json> detect_cell_features_service(const DetectState& state, WindowHandle window,
                                          const std::string& fingerprint,
                                          const std::vector<std::int64_t>& cells);

// The `fingerprint` string of a command's params; BadRequest "缺少 fingerprint".
Result<std::string> fingerprint_param(const Json& params);

// A copy of the `options` of a command's params; none when absent.
std::optional<Json> options_param(const Json& params);

void register_frame_commands(Router& router, const FrameSource& source = system_frame_source());

}  // namespace tv
