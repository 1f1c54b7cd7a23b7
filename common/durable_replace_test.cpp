#include "common/durable_replace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace common {
namespace {

namespace fs = std::filesystem;

class DurableReplace : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "durable-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Every name in the folder, so a leftover temporary file shows.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
};

TEST_F(DurableReplace, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    fs::path target = dir_ / "state.json";
    ASSERT_EQ(durable_replace(target, "first"), 0);
    EXPECT_EQ(read(target), "first");

    ::chmod(target.c_str(), 0604);
    ASSERT_EQ(durable_replace(target, std::string("second\0", 7)), 0);
    EXPECT_EQ(read(target), std::string("second\0", 7));
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(names(), std::vector<std::string>{"state.json"});
}

TEST_F(DurableReplace, ANamedTemporaryIsUsedAndGone) {
    fs::path target = dir_ / "web-state.json";
    fs::create_directory(dir_ / "web-state.tmp");  // the temporary file cannot be made
    EXPECT_EQ(durable_replace(target, "x", "web-state.tmp"), EISDIR);
    EXPECT_FALSE(fs::exists(target));
    fs::remove(dir_ / "web-state.tmp");
    ASSERT_EQ(durable_replace(target, "x", "web-state.tmp"), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"web-state.json"});
}

TEST_F(DurableReplace, ALinkReplacesTheFileItNames) {
    fs::create_directory(dir_ / "real");
    write(dir_ / "real" / "net.bin", "old");
    fs::create_symlink("real/net.bin", dir_ / "link");
    ASSERT_EQ(durable_replace(dir_ / "link", "new"), 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(read(dir_ / "real" / "net.bin"), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"link", "real"}));
}

TEST_F(DurableReplace, ANameThatIsNoRegularFileIsRefusedUntouched) {
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_symlink("missing", dir_ / "dangling");
    fs::create_symlink("folder", dir_ / "folder-link");
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socket_path = (dir_ / "socket").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    auto before = names();
    for (const char* name : {"folder", "fifo", "dangling", "folder-link", "socket"}) {
        EXPECT_EQ(durable_replace(dir_ / name, "bytes"), kNotRegularFile) << name;
    }
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
    ::close(sock);
}

TEST_F(DurableReplace, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    fs::path target = dir_ / "store.json";
    write(target, "old");
    // A file size limit makes the write itself fail (EFBIG) part-way.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4;
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int code = durable_replace(target, "longer than four bytes");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"store.json"});
}

TEST_F(DurableReplace, AMissingFolderIsTheSystemsError) {
    EXPECT_EQ(durable_replace(dir_ / "no" / "file", "x"), ENOENT);
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace common
