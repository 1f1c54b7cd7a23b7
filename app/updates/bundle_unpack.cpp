#include "app/updates/bundle_unpack.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>

#include "app/updates/bundle_format.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

AppError damaged(std::string_view reason) {
    return AppError::bad_request("前端资源包损坏: " + std::string(reason));
}

std::string zip_code_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct ArchiveClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveClose>;
using Entry = std::unique_ptr<zip_file_t, EntryClose>;

Result<Archive> open_archive(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        zip_source_free(source);
        AppError failure = damaged(zip_error_strerror(&error));
        zip_error_fini(&error);
        return failure;
    }
    zip_error_fini(&error);
    return Archive(archive);
}

Result<void> write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return AppError::io(os_error_text(errno));
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

// Copies the entry into a regular file of its own (never through a link), at most `declared`
// bytes, and syncs it.
Result<void> copy_entry(zip_file_t* entry, std::uint64_t declared, const fs::path& target) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return AppError::io(os_error_text(errno));
    Result<void> outcome;
    std::uint64_t copied = 0;
    char buffer[8192];
    while (outcome) {
        zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
        if (got < 0) {
            outcome = AppError::io(zip_file_strerror(entry));
        } else if (got == 0) {
            break;
        } else if ((copied += static_cast<std::uint64_t>(got)) > declared) {
            // The reader does not hold an entry to the size it declares.
            outcome = damaged(zip_code_text(ZIP_ER_INCONS));
        } else {
            outcome = write_all(fd, buffer, static_cast<std::size_t>(got));
        }
    }
    if (outcome && ::fsync(fd) != 0) outcome = AppError::io(os_error_text(errno));
    ::close(fd);
    return outcome;
}

// Every folder below the staging folder and the staging folder itself, so that the names of
// the new files are on the disk as well as their content.
Result<void> sync_folders(const fs::path& staging) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(staging, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_directory(error) || it->is_symlink(error)) continue;
        if (auto synced = sync_folder(it->path()); !synced) return synced;
    }
    if (error) return AppError::io(os_error_text(error.value()));
    return sync_folder(staging);
}

}  // namespace

Result<void> sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return AppError::io(os_error_text(errno));
    int synced = ::fsync(fd);
    int code = errno;
    ::close(fd);
    if (synced != 0) return AppError::io(os_error_text(code));
    return {};
}

Result<void> web_bundle_unpack(std::string_view bytes, const fs::path& staging) {
    auto archive = open_archive(bytes);
    if (!archive) return std::move(archive).error();
    zip_t* zip = archive->get();
    std::uint64_t total = 0;
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        auto at = static_cast<zip_uint64_t>(index);
        Entry entry(zip_fopen_index(zip, at, 0));
        zip_stat_t stat;
        const char* raw_name = zip_get_name(zip, at, ZIP_FL_ENC_GUESS);
        if (!entry || !raw_name || zip_stat_index(zip, at, 0, &stat) != 0) {
            return damaged(zip_error_strerror(zip_get_error(zip)));
        }
        std::string_view name = raw_name;
        if (name.ends_with('/') || name.ends_with('\\')) continue;
        std::uint64_t declared = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        if (declared > kMaxBundleUnpackedBytes - total) {
            return AppError::bad_request("前端资源包解压后过大");
        }
        total += declared;
        auto path = web_bundle_normalize_path(name);
        if (!path) return AppError::bad_request("前端资源包路径不合法");
        fs::path target = staging / *path;
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (error) return AppError::io(os_error_text(error.value()));
        if (auto copied = copy_entry(entry.get(), declared, target); !copied) return copied;
    }
    return sync_folders(staging);
}

}  // namespace tv
