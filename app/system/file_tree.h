// What the interface asks of paths besides their content: their facts, folder listings, and the
// making and removal of folders and files. Links are followed when reading facts and removed as
// links when deleting.
#pragma once

#include <string>

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// The compact JSON text {"size","mtime","isFile","isDirectory"}, in that order: the size (0 for a
// folder), the modification time in milliseconds since 1970 with its fraction (0 before 1970).
Result<std::string> file_get_stats(const std::string& path);

// The names in the folder, in the order the system lists them; names that are not UTF-8 left out.
Result<Json> file_read_directory(const std::string& path);

// Whether the facts of `path` can be read, links followed.
bool file_exists(const std::string& path);

Result<Json> file_create_directory(const std::string& path);

// Removes one file (a link as a link); a folder or a missing file is an error.
Result<Json> file_delete_file(const std::string& path);

// Removes the folder and everything in it, depth first, links as links; a folder that forbids
// writing is opened up first so its entries can go. Nothing there is success; a file is
// "Not a directory".
Result<Json> file_delete_directory(const std::string& path);

}  // namespace tv
