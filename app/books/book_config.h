// The book part of the library store: the list `localLibraries` and the three book settings of
// the interface, each read with its default when absent or of another type. Every function runs
// under the caller's library-store lock.
#pragma once

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// {localLibraries, cloudLibraryEnabled, cloudTimeout, moveSelectionStrategy}.
Json read_book_config(const Json& library);

// Stores `cloudLibraryEnabled` (a boolean), `cloudTimeout` (a non-negative integer) and
// `moveSelectionStrategy` (a string) from `config`, in that order, one save each; other keys and
// types are skipped. The first failed save ends the update with its error.
Result<void> update_book_config(JsonStore& library, const Json& config);

// The stored list, or [] when it is no array.
Json read_book_list(const Json& library);

}  // namespace tv
