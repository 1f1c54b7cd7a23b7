#include "engine/net/net_active.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/net/md5.h"
#include "engine/net/net_format.h"
#include "engine/net/net_load.h"
#include "engine/net/net_testing.h"

namespace jq {
namespace {

using jq_testing::read_bytes;
using jq_testing::temp_path;
using jq_testing::text_bytes;
using jq_testing::write_temp;
namespace fs = std::filesystem;

TEST(FindNetFile, ExecutableFolder) {
    std::string dir = executable_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::exists(dir + "qnn_tests"));
}

TEST(FindNetFile, AbsoluteNamesAreTriedAsTheyAre) {
    std::string present = write_temp("present.nnue", text_bytes("net"));
    std::string looked_in;
    EXPECT_EQ(find_net_file(present, &looked_in), present);
    EXPECT_EQ(looked_in, present);
    std::string missing = temp_path("missing.nnue");
    EXPECT_EQ(find_net_file(missing, &looked_in), "");
    EXPECT_EQ(looked_in, missing);
    EXPECT_EQ(find_net_file(JQ_TEST_NET_DIR), "");  // a folder is no net file
    for (std::string name : {"D:net.nnue", "\\net.nnue", "/"}) {
        find_net_file(name, &looked_in);
        EXPECT_EQ(looked_in, name);
    }
    std::remove(present.c_str());
}

// Runs in a scratch current folder and places files next to the executable.
class FindNetFileRelative : public ::testing::Test {
  protected:
    void SetUp() override {
        old_cwd_ = fs::current_path();
        scratch_ = temp_path("cwd");
        fs::create_directories(scratch_);
        fs::current_path(scratch_);
        name_ = "probe" + std::to_string(getpid()) + ".nnue";
    }
    void TearDown() override {
        fs::current_path(old_cwd_);
        fs::remove_all(scratch_);
        fs::remove(executable_dir() + name_);
    }
    fs::path old_cwd_;
    std::string scratch_, name_;
};

TEST_F(FindNetFileRelative, ExecutableFolderFirstThenCurrentFolder) {
    const std::string dir = executable_dir();
    std::string looked_in;
    EXPECT_EQ(find_net_file(name_, &looked_in), "");
    EXPECT_EQ(looked_in, dir + name_ + ", ./" + name_);
    EXPECT_EQ(find_net_file("a", &looked_in), "");
    EXPECT_EQ(looked_in, dir + "a, ./a");

    std::FILE* here = std::fopen(name_.c_str(), "wb");
    std::fclose(here);
    EXPECT_EQ(find_net_file(name_), name_);

    std::FILE* beside = std::fopen((dir + name_).c_str(), "wb");
    std::fclose(beside);
    EXPECT_EQ(find_net_file(name_), dir + name_);
}

TEST(NetDescription, NoNet) {
    qnn_net.net_loaded = false;
    EXPECT_EQ(net_type_name(), "none");
    EXPECT_EQ(describe_net(), "none");
}

TEST(ConvertNet, WritesTheRawImage) {
    const std::vector<std::uint8_t> raw = read_bytes(JQ_TEST_NET_DIR "random_v3.nnue");
    const std::string out = temp_path("converted.nnue");
    for (std::string in : {"random_v3.L.nnue", "random_v3.Z.nnue", "random_v3.nnue"}) {
        std::string error;
        ASSERT_TRUE(convert_net(JQ_TEST_NET_DIR + in, out, &error)) << error;
        EXPECT_TRUE(read_bytes(out) == raw) << in;
    }
    // The decoded image and the loader agree on the digest of the compressed form.
    ASSERT_TRUE(load_net(JQ_TEST_NET_DIR "random_v1.Z.nnue"));
    ASSERT_TRUE(convert_net(JQ_TEST_NET_DIR "random_v1.Z.nnue", out));
    auto image = read_bytes(out);
    EXPECT_EQ(md5_hex(image.data(), image.size()), qnn_net.active_info.md5);

    // Anything that is not a compressed net is copied unchanged.
    std::string text = write_temp("text.txt", text_bytes("not a net at all"));
    ASSERT_TRUE(convert_net(text, out));
    EXPECT_TRUE(read_bytes(out) == text_bytes("not a net at all"));
    std::remove(text.c_str());
    std::remove(out.c_str());
}

TEST(ConvertNet, Failures) {
    std::string empty = write_temp("empty.nnue", {});
    std::string missing = temp_path("missing.nnue");
    std::string damaged = write_temp("damaged.nnue", text_bytes("JQQNNL01 too short"));
    std::string good = JQ_TEST_NET_DIR "random_v1.nnue";
    std::string no_folder = temp_path("no/such/folder/out.nnue");
    struct Case {
        std::string in, out, error;
    } cases[] = {
        {missing, temp_path("out.nnue"), "cannot open " + missing},
        {empty, temp_path("out.nnue"), "read error " + empty},
        {damaged, temp_path("out.nnue"), "jqnz: not a compressed net"},
        {good, no_folder, "cannot write " + no_folder},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(convert_net(c.in, c.out, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(fs::exists(c.out)) << c.out;
    }
    std::remove(empty.c_str());
    std::remove(damaged.c_str());

    jq_testing::FeedingPipe pipe("convert.pipe", text_bytes("JQQNNZ01 and more"));
    std::string error;
    EXPECT_FALSE(convert_net(pipe.path(), temp_path("out.nnue"), &error));
    EXPECT_EQ(error, "cannot open " + pipe.path());
}

TEST(ConvertNet, AFailedRenameKeepsTheOldOutputAndNoTemporary) {
    // An output name held by a folder: the temporary is written but cannot replace it.
    std::string dir = temp_path("output_folder");
    fs::create_directories(dir + "/inside");
    std::string error;
    EXPECT_FALSE(convert_net(JQ_TEST_NET_DIR "random_v1.nnue", dir, &error));
    EXPECT_EQ(error, "cannot write " + dir + ": not a regular file");
    EXPECT_TRUE(fs::is_directory(dir + "/inside"));
    for (const auto& entry : fs::directory_iterator(fs::path(dir).parent_path()))
        EXPECT_EQ(entry.path().string().find(dir + ".tmp"), std::string::npos) << entry.path();
    fs::remove_all(dir);
}

TEST(ConvertNet, AnOutputLinkWritesTheFileItNamesAndAFifoIsRefused) {
    std::string real = write_temp("real_out.nnue", text_bytes("old"));
    std::string link = temp_path("link_out.nnue");
    fs::remove(link);
    fs::create_symlink(real, link);
    ASSERT_TRUE(convert_net(JQ_TEST_NET_DIR "random_v1.nnue", link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(read_bytes(real) == read_bytes(JQ_TEST_NET_DIR "random_v1.nnue"));

    std::string fifo = temp_path("fifo_out.nnue");
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(convert_net(JQ_TEST_NET_DIR "random_v1.nnue", fifo, &error));
    EXPECT_EQ(error, "cannot write " + fifo + ": not a regular file");
    EXPECT_TRUE(fs::is_fifo(fifo));
    for (const std::string& name : {real, link, fifo}) fs::remove(name);
}

}  // namespace
}  // namespace jq
