// Test support: ZIP archives made in memory with libzip, with the declared sizes of chosen
// entries patched afterwards and entries marked as links.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tv::testdata {

struct ZipEntry {
    ZipEntry(std::string name, std::string content = {},
             std::optional<std::uint32_t> declared = std::nullopt, bool link = false)
        : name(std::move(name)), content(std::move(content)), declared(declared), link(link) {}

    std::string name;  // ending in '/' makes a directory entry
    std::string content;
    std::optional<std::uint32_t> declared;  // the uncompressed size written in both headers
    bool link;                              // marked as a symbolic link in its attributes
};

namespace zip_detail {

inline std::uint32_t read32(const std::string& bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

inline void write32(std::string& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// Patches the uncompressed size of the entry named `name` in its local and central headers.
inline void patch_declared(std::string& bytes, const std::string& name, std::uint32_t size) {
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        std::uint32_t signature = read32(bytes, at);
        bool local = signature == 0x04034b50;
        bool central = signature == 0x02014b50;
        if (!local && !central) continue;
        std::size_t name_at = at + (local ? 30 : 46);
        std::uint16_t name_length;
        std::memcpy(&name_length, bytes.data() + at + (local ? 26 : 28), 2);
        if (bytes.compare(name_at, name_length, name) != 0 || name_length != name.size()) continue;
        write32(bytes, at + (local ? 22 : 24), size);
    }
}

}  // namespace zip_detail

// libzip's text for one of its error codes.
inline std::string zip_code_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The archive's bytes; entries stored uncompressed, so that sizes are what the test says.
inline std::string make_zip(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip: open");
    zip_source_keep(buffer);
    for (const ZipEntry& entry : entries) {
        zip_int64_t index;
        if (entry.name.ends_with('/')) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* content =
                zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), content, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0) throw std::runtime_error("zip: add " + entry.name);
        auto at = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, at, ZIP_CM_STORE, 0);
        if (entry.link) {
            zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip: close");
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    std::string bytes(stat.size, '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    for (const ZipEntry& entry : entries) {
        if (entry.declared) zip_detail::patch_declared(bytes, entry.name, *entry.declared);
    }
    return bytes;
}

}  // namespace tv::testdata
