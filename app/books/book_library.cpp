#include "app/books/book_library.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "app/config/url_decode.h"

namespace tv {

namespace {

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

using Folder = std::unique_ptr<DIR, int (*)(DIR*)>;

bool is_book_name(const std::filesystem::path& name) {
    return name.extension() == ".obk";
}

// `walk` holds the folders from the books folder down to this one.
Result<void> scan_folder(const std::filesystem::path& folder, std::vector<FolderId>& walk,
                         std::vector<Json>& records) {
    Folder listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return AppError::sqlite("读取目录失败: " + os_error_text(errno));
    struct stat info;
    if (::fstat(::dirfd(listing.get()), &info) != 0) {
        return AppError::sqlite("读取目录失败: " + os_error_text(errno));
    }
    walk.push_back({info.st_dev, info.st_ino});
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            if (errno != 0) return AppError::sqlite("读取目录项失败: " + os_error_text(errno));
            break;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::filesystem::path path = folder / name;
        bool is_folder = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (is_folder) {
            FolderId id{info.st_dev, info.st_ino};
            // A link back up the walk would be entered for ever.
            if (std::find(walk.begin(), walk.end(), id) != walk.end()) continue;
            if (auto scanned = scan_folder(path, walk, records); !scanned) return scanned;
        } else if (is_book_name(path.filename())) {
            records.push_back({{"path", utf8_lossy(path.native())}});
        }
    }
    walk.pop_back();
    return {};
}

bool empty_or_no_list(const Json& library) {
    if (!library.is_object()) return true;
    auto list = library.find("localLibraries");
    return list == library.end() || !list->is_array() || list->empty();
}

}  // namespace

Result<std::vector<Json>> book_list_dir(const std::filesystem::path& resources) {
    std::filesystem::path books = resources / "books";
    struct stat info;
    if (::stat(books.c_str(), &info) != 0) return std::vector<Json>{};
    std::vector<Json> records;
    if (auto scanned = book_scan_dir(books, records); !scanned) return std::move(scanned).error();
    return records;
}

Result<void> book_scan_dir(const std::filesystem::path& folder, std::vector<Json>& records) {
    std::vector<FolderId> walk;
    std::vector<Json> found;
    if (auto scanned = scan_folder(folder, walk, found); !scanned) return scanned;
    for (Json& record : found) records.push_back(std::move(record));
    return {};
}

Result<std::string> book_resolve_path(const Json& params, const Json& library) {
    if (params.is_object()) {
        auto file = params.find("filePath");
        if (file != params.end() && file->is_string()) return file->get<std::string>();
    }
    if (library.is_object()) {
        auto list = library.find("localLibraries");
        if (list != library.end() && list->is_array() && !list->empty()) {
            const Json& first = list->front();
            if (first.is_object()) {
                auto path = first.find("path");
                if (path != first.end() && path->is_string()) return path->get<std::string>();
            }
        }
    }
    return AppError::bad_request("请先添加棋库");
}

Result<void> fill_library_at_startup(Guarded<JsonStore>& library,
                                     const std::filesystem::path& resources) {
    {
        auto part = library.lock();
        if (!part || !empty_or_no_list((**part).value)) return {};
    }
    auto records = book_list_dir(resources);
    if (!records) return std::move(records).error();
    // A list that is missing or no array is refused here and stays as it is.
    if (auto part = library.lock()) {
        (void)json_array_replace(**part, "localLibraries", std::move(*records));
    }
    return {};
}

}  // namespace tv
