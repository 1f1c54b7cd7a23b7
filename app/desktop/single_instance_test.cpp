#include "app/desktop/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

class SingleInstanceTest : public ::testing::Test {
  protected:
    TempFolder folder_;
    std::filesystem::path socket_ = folder_.path() / "app.sock";
};

// Runs `body` in a child process as the unprivileged user "nobody"; its exit code.
int as_another_user(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_un address_of(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    return addr;
}

TEST(LaunchMessage, RoundTrips) {
    LaunchRequest launch{{"/opt/app", "棋谱.pgn", ""}, "/home/u"};
    EXPECT_EQ(decode_launch(encode_launch(launch)), launch);
    for (const char* bad : {"", "[]", R"({"args":[]})", R"({"args":[1],"cwd":"/"})",
                            R"({"args":"a","cwd":"/"})", R"({"args":[],"cwd":null})"}) {
        EXPECT_FALSE(decode_launch(bad)) << bad;
    }
}

TEST_F(SingleInstanceTest, SecondLaunchHandsOverToTheFirst) {
    auto first = claim_single_instance(socket_, {{"app"}, "/"});
    ASSERT_TRUE(first) << first.error().text();
    ASSERT_FALSE(first->forwarded);
    ASSERT_GE(first->listen_fd, 0);

    auto received = std::async(std::launch::async, [&] { return accept_launch(first->listen_fd); });
    LaunchRequest second_launch{{"app", "b.xqf"}, "/work"};
    auto second = claim_single_instance(socket_, second_launch);
    ASSERT_TRUE(second) << second.error().text();
    EXPECT_TRUE(second->forwarded);
    EXPECT_EQ(second->listen_fd, -1);
    EXPECT_EQ(received.get(), second_launch);
    ::close(first->listen_fd);
}

TEST_F(SingleInstanceTest, SocketLeftByADeadInstanceIsTakenOver) {
    auto first = claim_single_instance(socket_, {{"app"}, "/"});
    ASSERT_TRUE(first);
    ::close(first->listen_fd);  // the socket file stays, nobody listens
    ASSERT_TRUE(std::filesystem::exists(socket_));
    auto next = claim_single_instance(socket_, {{"app"}, "/"});
    ASSERT_TRUE(next) << next.error().text();
    EXPECT_FALSE(next->forwarded);
    ::close(next->listen_fd);
}

TEST_F(SingleInstanceTest, GarbageFromAConnectionIsNoLaunch) {
    auto first = claim_single_instance(socket_, {{"app"}, "/"});
    ASSERT_TRUE(first);
    int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = address_of(socket_);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::write(client, "not json", 8), 8);
    ::shutdown(client, SHUT_WR);
    EXPECT_FALSE(accept_launch(first->listen_fd));
    ::close(client);
    ::close(first->listen_fd);
}

TEST_F(SingleInstanceTest, AnotherUsersLaunchIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to start a process of another user";
    auto first = claim_single_instance(socket_, {{"app"}, "/"});
    ASSERT_TRUE(first);
    EXPECT_EQ(std::filesystem::status(socket_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Opened up here, so that only the credentials keep the stranger out.
    ::chmod(folder_.path().c_str(), 0711);
    ::chmod(socket_.c_str(), 0666);
    auto received = std::async(std::launch::async, [&] { return accept_launch(first->listen_fd); });
    int code = as_another_user([&] {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = address_of(socket_);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 2;
        // The instance may hang up before the launch is written.
        std::string launch = encode_launch({{"app", "evil.pgn"}, "/"});
        ::send(fd, launch.data(), launch.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char ack;
        return ::read(fd, &ack, 1) > 0 ? 1 : 0;
    });
    EXPECT_FALSE(received.get());
    EXPECT_EQ(code, 0);
    ::close(first->listen_fd);
}

TEST_F(SingleInstanceTest, AnotherUsersSocketIsNotHandedTheLaunch) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to start a process of another user";
    ::chmod(folder_.path().c_str(), 0777);
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    std::thread stranger([&] {
        as_another_user([&] {
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr = address_of(socket_);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 2;
            ::chmod(socket_.c_str(), 0666);
            ::listen(fd, 1);
            ::write(ready[1], "r", 1);
            char c;
            ::read(done[0], &c, 1);
            return 0;
        });
    });
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    auto claim = claim_single_instance(socket_, {{"app", "mine.pgn"}, "/"});
    ASSERT_FALSE(claim);
    EXPECT_NE(claim.error().text().find("held by another user"), std::string::npos);
    ASSERT_EQ(::write(done[1], "d", 1), 1);
    stranger.join();
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST(SingleInstancePath, LiesInTheRuntimeFolder) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string keep = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
    EXPECT_EQ(single_instance_socket_path("com.x"), "/run/user/7/com.x.sock");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(single_instance_socket_path("com.x"),
              "/tmp/com.x-" + std::to_string(::getuid()) + ".sock");
    if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace tv
