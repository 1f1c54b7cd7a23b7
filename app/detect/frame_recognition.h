// `detect_recognize_frame`: the board area of the cached frame read by the recognition service,
// the window's board followed as it moves, and the board in client coordinates with its FEN.
#pragma once

#include <optional>
#include <string>

#include "app/detect/detect_state.h"
#include "app/detect/frame_commands.h"
#include "app/shell/router.h"

namespace tv {

// With the record held: the cached frame under `fingerprint`, its board area (or the whole
// frame) as JPEG to the service, then {board, boardDetected, fen, fingerprint}. An encoder that
// throws is Detect "编码任务失败: " + its text. A failed client-point conversion is the error,
// the window's entry already updated.
Result<Json> recognize_frame_service(DetectState& state, WindowHandle window,
                                     const std::string& fingerprint,
                                     const std::optional<Json>& options, const FrameSource& source);

void register_recognition_commands(Router& router,
                                   const FrameSource& source = system_frame_source());

}  // namespace tv
