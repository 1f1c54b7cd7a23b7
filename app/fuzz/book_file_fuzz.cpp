// Book files as users drop them into the books folder: each is written to a file and read as the
// book commands read it, counted, paged, loaded whole and looked up under the keys its page
// shows. Every reader ends in an answer or an error with a text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/books/book_cache.h"
#include "app/books/book_reader.h"

namespace {

// A folder of this process's own, on tmpfs where there is one so that each input is one write,
// removed at exit.
struct BookFolder {
    std::filesystem::path dir;
    std::string book;

    BookFolder() {
        std::string pattern = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        pattern += "/book_file_fuzz.XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        book = dir / "book.obk";
    }
    ~BookFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

template <class Result>
void check_answer(const Result& result) {
    if (!result && result.error().text().empty()) __builtin_trap();  // a failure says why
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const BookFolder folder;
    const std::string& path = folder.book;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file) std::abort();
    }
    check_answer(tv::book_count_entries(path));
    constexpr std::uint64_t kLimit = 5;
    auto page = tv::book_query_page(path, 1, kLimit);
    check_answer(page);
    if (page && (*page)["data"].size() > kLimit) __builtin_trap();

    // The whole book loaded once, then looked up under the keys the page shows.
    tv::BookCache cache;
    check_answer(tv::book_warmup(cache, path));
    if (page) {
        const tv::Json options = {{"limit", 2}};
        for (const tv::Json& entry : (*page)["data"]) {
            auto found = tv::book_lookup_position(
                cache, path, entry["positionHash"].get<std::string>(), options);
            check_answer(found);
            if (found && (*found)["data"].size() > 2) __builtin_trap();
        }
    }
    // The library's own files beside a book would change how the next input reads.
    for (const char* side : {"-journal", "-wal", "-shm"}) ::unlink((path + side).c_str());
    return 0;
}
