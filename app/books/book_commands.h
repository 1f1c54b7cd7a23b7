// The interface's ten book commands over the library store, the book files and `cache` (the
// process's book_cache() in the program). Locks are taken in the order library store, book lock,
// cache lock, and all are released whatever the outcome.
#pragma once

#include "app/books/book_cache.h"
#include "app/shell/router.h"

namespace tv {

void register_book_commands(Router& router, BookCache& cache);

}  // namespace tv
