#include "app/desktop/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <future>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

class SingleInstanceTest : public ::testing::Test {
  protected:
    TempFolder folder_;
    std::filesystem::path socket_ = folder_.path() / "app.sock";
};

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
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket_.c_str());
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::write(client, "not json", 8), 8);
    ::shutdown(client, SHUT_WR);
    EXPECT_FALSE(accept_launch(first->listen_fd));
    ::close(client);
    ::close(first->listen_fd);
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
