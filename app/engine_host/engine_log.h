// The engine log: "tolvane-chess-engine.log" in the temporary folder ($TMPDIR, else /tmp), one
// line "[<ms since the epoch>] <text>" per call. Every failure is ignored.
#pragma once

#include <filesystem>
#include <string_view>

namespace tv {

std::filesystem::path engine_log_path();

// Appends one line. The file is opened for each line and never through a link: a temporary
// folder is shared, and a planted link must not redirect the log.
void engine_log(std::string_view text);

}  // namespace tv
