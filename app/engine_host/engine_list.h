// The engine list of the "engine" part of the store: its merge with the engines found on disk,
// its defaults, and engine_refresh, engine_save_batch and engine_list.
#pragma once

#include <filesystem>
#include <vector>

#include "app/shell/app_handle.h"
#include "app/shell/app_state.h"
#include "app/shell/json_store.h"
#include "app/shell/router.h"

namespace tv {

// The stored records whose `path` still names something, unchanged and in their order, then the
// scanned records whose `engineId` no kept record holds.
std::vector<Json> filter_engine_list(const std::vector<Json>& stored,
                                     const std::vector<Json>& scanned);

// Gives each record (null becomes an empty object) the `comm` "process" unless it holds a text,
// and the identifier of its `path` unless it holds a non-empty `engineId`. Values that are
// neither objects nor null stay as they are. Returns whether anything changed.
bool fill_engine_defaults(std::vector<Json>& list);

// Scans `base_dir`, merges the scan into the stored list and saves it; the merged list.
Result<Json> refresh_engine_list(AppState& state, const std::filesystem::path& base_dir,
                                 AppHandle& app);

// The start-up merge: a failed scan counts as none, a poisoned lock skips it, a failed save is
// ignored.
void merge_engine_list_at_startup(AppState& state, const std::filesystem::path& base_dir);

// engine_refresh, engine_save_batch, engine_list.
void register_engine_list_commands(Router& router);

}  // namespace tv
