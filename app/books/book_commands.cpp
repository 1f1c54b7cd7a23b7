#include "app/books/book_commands.h"

#include "app/books/book_config.h"
#include "app/books/book_library.h"
#include "app/books/book_params.h"
#include "app/books/book_reader.h"

namespace tv {

namespace {

constexpr std::uint64_t kDefaultPageLimit = 1000;

// The readers of book files run one at a time, under the library-store lock the caller holds.
template <class Read>
Result<Json> with_book_lock(AppState& state, Read read) {
    auto book = state.book_lock.lock();
    if (!book) return AppError::sqlite("锁获取失败: " + book.error().text());
    return read();
}

// Runs `body` with the library store and the book its `params` choose.
template <class Body>
Handler on_chosen_book(Body body) {
    return [body](const CommandContext& context, const Args& args) -> Result<Json> {
        auto library = context.state->library_store.lock();
        if (!library) return std::move(library).error();
        const Json& params = args.get<Json>("params");
        auto path = book_resolve_path(params, (*library)->value);
        if (!path) return std::move(path).error();
        return body(*context.state, params, *path);
    };
}

// Runs `body` on the library store under its lock.
template <class Body>
Handler on_library(Body body) {
    return [body](const CommandContext& context, const Args& args) -> Result<Json> {
        auto library = context.state->library_store.lock();
        if (!library) return std::move(library).error();
        return body(**library, args);
    };
}

Result<Json> replace_list_and_clear(JsonStore& library, std::vector<Json> records,
                                    BookCache& cache) {
    auto replaced = json_array_replace(library, "localLibraries", std::move(records));
    if (!replaced) return std::move(replaced).error();
    book_cache_clear(cache);
    return Json(std::move(*replaced));
}

}  // namespace

void register_book_commands(Router& router, BookCache& cache) {
    BookCache* books = &cache;
    router.handle("book_refresh", [books](const CommandContext& context, const Args&) {
        auto resources = app_resource_dir(context.app);
        if (!resources) return Result<Json>(std::move(resources).error());
        // The scan runs before the store is locked.
        auto records = book_list_dir(*resources);
        if (!records) return Result<Json>(std::move(records).error());
        auto library = context.state->library_store.lock();
        if (!library) return Result<Json>(std::move(library).error());
        return replace_list_and_clear(**library, std::move(*records), *books);
    });
    router.handle("book_warmup", [books](const CommandContext&, const Args& args) {
        return book_warmup(*books, args.get<std::string>("filePath"));
    });
    router.handle("book_clear_cache", [books](const CommandContext&, const Args&) {
        book_cache_clear(*books);
        return Result<Json>(true);
    });
    router.handle("book_get_stats",
                  on_chosen_book([](AppState& state, const Json&, const std::string& path) {
                      return with_book_lock(state, [&] { return book_count_entries(path); });
                  }));
    router.handle(
        "book_query",
        on_chosen_book([](AppState& state, const Json& params, const std::string& path) {
            std::uint64_t offset = non_negative_member_or(params, "offset", 0);
            std::uint64_t limit = non_negative_member_or(params, "limit", kDefaultPageLimit);
            return with_book_lock(state, [&] { return book_query_page(path, offset, limit); });
        }));
    router.handle(
        "book_query_position", on_chosen_book([books](AppState& state, const Json& params,
                                                      const std::string& path) -> Result<Json> {
            const Json* position = params.is_object() && params.contains("position")
                                       ? &params.at("position")
                                       : nullptr;
            if (!position || !position->is_string()) {
                return AppError::bad_request("position不能为空");
            }
            Json options = params.value("options", Json());
            return with_book_lock(state, [&] {
                return book_lookup_position(*books, path, position->get<std::string>(), options);
            });
        }));
    router.handle("book_set_config", on_library([](JsonStore& library, const Args& args) {
                      auto updated = update_book_config(library, args.get<Json>("config"));
                      if (!updated) return Result<Json>(std::move(updated).error());
                      return Result<Json>(true);
                  }));
    router.handle("book_get_config", on_library([](JsonStore& library, const Args&) {
                      return Result<Json>(read_book_config(library.value));
                  }));
    router.handle("book_save_batch", on_library([books](JsonStore& library, const Args& args) {
                      return replace_list_and_clear(
                          library, args.get<std::vector<Json>>("libraries"), *books);
                  }));
    router.handle("book_list", on_library([](JsonStore& library, const Args&) {
                      return Result<Json>(read_book_list(library.value));
                  }));
}

}  // namespace tv
