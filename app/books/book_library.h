// The books folder of the resource folder, its scan for book files, and the choice of the one
// book a command works on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/app_error.h"
#include "app/shell/guarded.h"
#include "app/shell/json_store.h"

namespace tv {

// The records {path} of the "obk" files under `resources`/books, depth first in the file system's
// order; [] without a books folder. A failed scan gives its error and no records.
Result<std::vector<Json>> book_list_dir(const std::filesystem::path& resources);

// Appends the records of `folder` and its subfolders, links followed. A link back to a folder
// already on the walk is not entered again. Errors (Sqlite): "读取目录失败: ", "读取目录项失败: ".
Result<void> book_scan_dir(const std::filesystem::path& folder, std::vector<Json>& records);

// The `filePath` string of `params`, else the `path` string of the first record of the store's
// `localLibraries`; else "请先添加棋库" (BadRequest).
Result<std::string> book_resolve_path(const Json& params, const Json& library);

// The start-up step: when `localLibraries` is missing, not an array or empty, stores the scan of
// the books folder in its place. The scan runs without the part's lock; its failure is returned
// and ends start-up. A poisoned lock or a failed store leaves the part as it is.
Result<void> fill_library_at_startup(Guarded<JsonStore>& library,
                                     const std::filesystem::path& resources);

}  // namespace tv
