// Test support: a scratch application data folder and a host whose threads, sleep, restart and
// warnings are recorded instead of happening.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <openssl/evp.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/updates/web_boot.h"

namespace tv::testdata {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string sha256_of(std::string_view content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// Runs `work` while no file of this process may grow past `limit` bytes: writes beyond it fail
// with EFBIG instead of raising SIGXFSZ.
template <class Work>
auto with_file_size_limit(rlim_t limit, Work work) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit before;
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    limited.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    auto outcome = work();
    ::setrlimit(RLIMIT_FSIZE, &before);
    return outcome;
}

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string name = (fs::temp_directory_path() / "tv-updates-XXXXXX").string();
        path_ = ::mkdtemp(name.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The executable whose metadata makes the build identity "1.1.0#1700000000-5".
inline constexpr const char* kIdentity = "1.1.0#1700000000-5";

class FakeHost {
  public:
    FakeHost() {
        write_file(executable(), "12345");
        struct utimbuf times {
            1700000000, 1700000000
        };
        ::utime(executable().c_str(), &times);
    }

    fs::path data() const { return scratch_.path() / "data"; }
    fs::path web() const { return data() / "web"; }
    fs::path executable() const { return scratch_.path() / "exe"; }

    // A bundle folder that passes the folder test for `version`.
    void make_bundle(const std::string& version, std::string_view page = "<p>bundle</p>") const {
        write_file(web() / version / "index.html", page);
        write_file(web() / version / "web-manifest.json",
                   R"({"version": ")" + version + R"(", "platform": "deduruv-idozo"})");
    }

    WebBundleHost host() {
        WebBundleHost host;
        host.app_data_folder = [this]() -> Result<fs::path> {
            if (!data_available) return AppError::io("no data folder");
            return data();
        };
        host.app_version = "1.1.0";
        host.product_name = "Tolvane揭棋";
        host.executable = executable();
        host.spawn = [this](std::function<void()> job) {
            ++spawned;
            job();
        };
        host.sleep = [this](std::chrono::milliseconds duration) {
            sleeps.push_back(duration);
            if (during_sleep) during_sleep();
        };
        host.restart_application = [this] { ++restarts; };
        host.warn = [this](const std::string& message) { warnings.push_back(message); };
        return host;
    }

    bool data_available = true;
    int spawned = 0;
    int restarts = 0;
    std::vector<std::chrono::milliseconds> sleeps;
    std::vector<std::string> warnings;
    std::function<void()> during_sleep;

  private:
    ScratchFolder scratch_;
};

}  // namespace tv::testdata
