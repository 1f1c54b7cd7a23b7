#include "app/engine_host/engine_discovery.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include <openssl/evp.h>

#include "app/config/url_decode.h"

namespace tv {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 9> kTierNames = {
    "dravonix-ssse3",  "dravonix-sse41-popcnt", "dravonix-avx2",
    "dravonix-bmi2",   "dravonix-avxvnni",      "dravonix-avx512f",
    "dravonix-avx512", "dravonix-vnni512",      "dravonix-universal"};

using FolderId = std::pair<dev_t, ino_t>;

bool valid_utf8(std::string_view text) {
    return utf8_lossy(text) == text;
}

// The display name of an engine file, or nothing when the entry is no engine. `info` is null when
// the entry's attributes could not be read.
std::optional<std::string> engine_name(std::string_view file_name, const struct stat* info) {
    std::size_t dot = file_name.rfind('.');
    std::string name;
    if (dot != std::string_view::npos && dot != 0 && file_name.substr(dot + 1) == "exe") {
        name = file_name.substr(0, dot);
    } else if (info && S_ISREG(info->st_mode) && (info->st_mode & 0111)) {
        name = file_name;
    } else {
        return std::nullopt;
    }
    return valid_utf8(name) ? name : "unknown";
}

Json engine_record(std::string name, const fs::path& path) {
    std::string text = utf8_lossy(path.native());
    return Json{{"comm", "process"},
                {"engineId", engine_id_for_path(text)},
                {"name", std::move(name)},
                {"path", text},
                {"protocol", "unknown"}};
}

Result<void> walk(const fs::path& folder, std::vector<Json>& list, std::set<FolderId>& walking) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return AppError::engine("读取目录失败: " + os_error_text(errno));
    struct stat self;
    if (::fstat(::dirfd(dir.get()), &self) != 0) {
        return AppError::engine("读取目录失败: " + os_error_text(errno));
    }
    FolderId id{self.st_dev, self.st_ino};
    if (!walking.insert(id).second) return {};
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) return AppError::engine("读取目录项失败: " + os_error_text(errno));
            break;
        }
        std::string_view file_name = entry->d_name;
        if (file_name == "." || file_name == "..") continue;
        fs::path path = folder / file_name;
        struct stat info;
        bool known = ::stat(path.c_str(), &info) == 0;
        if (known && S_ISDIR(info.st_mode)) {
            if (auto walked = walk(path, list, walking); !walked) return walked;
        } else if (auto name = engine_name(file_name, known ? &info : nullptr)) {
            list.push_back(engine_record(std::move(*name), path));
        }
    }
    walking.erase(id);
    return {};
}

std::string name_of(const Json& record) {
    auto name = record.find("name");
    return name != record.end() && name->is_string() ? name->get<std::string>() : "";
}

}  // namespace

std::string engine_id_for_path(std::string_view path_text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(path_text.data(), path_text.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "local-";
    for (int i = 0; i < 8; ++i) {
        id.push_back(kHex[digest[i] >> 4]);
        id.push_back(kHex[digest[i] & 0xF]);
    }
    return id;
}

int engine_tier_rank(std::string_view name, int cpu_level) {
    auto found = std::find(kTierNames.begin(), kTierNames.end(), name);
    if (found == kTierNames.end()) return 0;
    int rank = static_cast<int>(found - kTierNames.begin()) + 1;
    return rank <= cpu_level ? rank : -rank;
}

Result<void> walk_engine_dir(const fs::path& folder, std::vector<Json>& list) {
    std::set<FolderId> walking;
    return walk(folder, list, walking);
}

Result<std::vector<Json>> scan_engines(const fs::path& base_dir, int cpu_level) {
    fs::path folder = base_dir / "engines";
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) return std::vector<Json>{};
    std::vector<Json> list;
    if (auto walked = walk_engine_dir(folder, list); !walked) return std::move(walked).error();
    std::stable_sort(list.begin(), list.end(), [cpu_level](const Json& a, const Json& b) {
        return engine_tier_rank(name_of(a), cpu_level) > engine_tier_rank(name_of(b), cpu_level);
    });
    return list;
}

}  // namespace tv
