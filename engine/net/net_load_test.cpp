#include "engine/net/net_load.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/net/md5.h"
#include "engine/net/net_active.h"
#include "engine/net/net_format.h"
#include "engine/net/net_testing.h"

namespace jq {
namespace {

using jq_testing::image_size;
using jq_testing::put_u32;
using jq_testing::Shape;
using jq_testing::text_bytes;
using jq_testing::write_temp;
using jq_testing::zero_image;
using Bytes = std::vector<std::uint8_t>;

const std::string kNotSmall =
    "not a small net: this engine supports only the small QNN net (dravonix-20261030.nnue format)";
const std::string kUnknown =
    "unknown net format (expected a small QNN net, raw JQQNNUE1 or JQQNNL01 / JQQNNZ01 "
    "compressed)";
const std::string kUnsupported =
    "QNN: unsupported header (version 1: 16/16/16/32; version 3: L1 16|32, L2 32|64, flags sq2; "
    "W multiple of 128 up to 1024, scheme 0..3)";
const std::string kFeatures = "QNN: feature count does not match the king bucket scheme";
const std::string kBig =
    "QNN: this is a big net (JQT1 threat features); refused: this engine supports only the small "
    "net";
const std::string kSize = "QNN: unexpected file size";

std::string load_error(const Bytes& content) {
    std::string path = write_temp("load.nnue", content), error;
    EXPECT_FALSE(load_net(path, &error));
    std::remove(path.c_str());
    return error;
}

Bytes changed(Shape shape, std::size_t offset, std::uint32_t value, long size_change = 0) {
    Bytes image = zero_image(shape);
    if (offset) put_u32(image, offset, value);
    image.resize(std::size_t(long(image.size()) + size_change));
    return image;
}

Bytes with_tail(Bytes image, const char* tail) {
    image.insert(image.end(), tail, tail + 8);
    return image;
}

const Shape v3{.version = 3};

// In the order the loader checks them; each case also breaks every later rule it can, so a
// check that ran too late would show.
TEST(NetLoad, RefusalsInOrder) {
    struct Case {
        const char* name;
        Bytes content;
        std::string error;
    } cases[] = {
        {"five bytes", text_bytes("JQQNN"), "file too short"},
        {"JQN1", text_bytes("JQN1 and more"), kNotSmall},
        {"DVXNNUE", text_bytes("DVXNNUE?"), kNotSmall},
        {"JQSNNUE1", text_bytes("JQSNNUE1"), kNotSmall},
        {"other", text_bytes("JQQNNUE2 and more"), kUnknown},
        {"compressed, damaged", text_bytes("JQQNNZ01 and more"), "jqnz: not a compressed net"},
        {"raw, 39 bytes", changed({}, 0, 0, 39 - long(image_size({}))), "QNN: bad magic"},
        {"v3 in 55 bytes", changed(v3, 0, 0, -long(image_size(v3)) + 55), "QNN: short v3 header"},
        {"version 2", changed({}, 8, 2, 5), kUnsupported},
        {"width 192", changed({}, 12, 192, 5), kUnsupported},
        {"width 1152", changed({}, 12, 1152, 5), kUnsupported},
        {"width 64", changed({}, 12, 64, 5), kUnsupported},
        {"scheme 4", changed({}, 20, 4, 5), kUnsupported},
        {"bucket count", changed({}, 24, 8, 5), kUnsupported},
        {"v1 L1 32", changed({}, 32, 32, 5), kUnsupported},
        {"v1 L2 64", changed({}, 36, 64, 5), kUnsupported},
        {"v3 flags 2", changed(v3, 40, 2, 5), kUnsupported},
        {"v3 reserved", changed(v3, 52, 1, 5), kUnsupported},
        {"v3 L1 24", changed(v3, 32, 24, 5), kUnsupported},
        {"v3 L2 48", changed(v3, 36, 48, 5), kUnsupported},
        {"feature count", changed({}, 16, 1469, 5), kFeatures},
        {"big net", with_tail(zero_image({}), "JQT1THR1"), kBig},
        {"big net with its sections",
         [] {
             Bytes big = with_tail(zero_image({}), "JQT1THR1");
             big.resize(big.size() + 100, 7);
             return big;
         }(),
         kBig},
        {"other 8 bytes", with_tail(zero_image({}), "JQT1THR2"), kSize},
        {"one byte more", changed({}, 0, 0, 1), kSize},
        {"one byte less", changed({}, 0, 0, -1), kSize},
    };
    for (const auto& c : cases) EXPECT_EQ(load_error(c.content), c.error) << c.name;

    std::string error;
    for (const char* magic : {"JQQNNUE1", "JQQNNZ01"}) {  // a pipe is never a net file
        jq_testing::FeedingPipe pipe("net.pipe", text_bytes(std::string(magic) + " and more"));
        EXPECT_FALSE(load_net(pipe.path(), &error));
        EXPECT_EQ(error, "cannot open file") << magic;
    }
    const std::string silent = jq_testing::temp_path("silent.pipe");  // no writer: no wait
    std::remove(silent.c_str());
    ASSERT_EQ(::mkfifo(silent.c_str(), 0600), 0);
    EXPECT_FALSE(load_net(silent, &error));
    EXPECT_EQ(error, "cannot open file");
    std::remove(silent.c_str());
    EXPECT_FALSE(load_net(jq_testing::temp_path("missing.nnue"), &error));
    EXPECT_EQ(error, "cannot open file");
    EXPECT_FALSE(load_net(JQ_TEST_NET_DIR, &error));  // a folder
    EXPECT_EQ(error, "cannot open file");
    EXPECT_FALSE(load_net(jq_testing::temp_path("missing.nnue")));  // no error text wanted
}

class NetLoadTest : public ::testing::Test {
  protected:
    void TearDown() override {
        unsetenv("DVX_NO_FASTHEAD");
        for (auto& p : paths_) std::remove(p.c_str());
    }
    std::string file(const Bytes& bytes) {
        paths_.push_back(write_temp("net" + std::to_string(paths_.size()) + ".nnue", bytes));
        return paths_.back();
    }
    std::vector<std::string> paths_;
};

TEST_F(NetLoadTest, ShapesStackKindsAndFastHeads) {
    struct Case {
        Shape shape;
        int stack_kind, fast_head_size;
    } cases[] = {
        {{}, 0, 16},
        {{.version = 3}, 8, 16},
        {{.version = 3, .flags = 1}, 9, 0},
        {{.version = 3, .l1 = 32}, 10, 32},
        {{.version = 3, .scheme = 3, .l1 = 32, .l2 = 64, .flags = 1}, 15, 0},
        {{.version = 3, .l2 = 64}, 12, 0},
        {{.width = 512, .scheme = 2}, 0, 16},
    };
    for (const auto& c : cases) {
        std::string error;
        ASSERT_TRUE(load_net(file(zero_image(c.shape)), &error)) << error;
        EXPECT_TRUE(qnn_net.net_loaded);
        EXPECT_EQ(qnn_net.stack_kind, c.stack_kind);
        EXPECT_EQ(qnn_net.fast_head_size, c.fast_head_size);
        EXPECT_EQ(qnn_net.width, int(c.shape.width));
        EXPECT_EQ(qnn_net.l1_size, int(c.shape.l1));
        EXPECT_EQ(qnn_net.pool_feature_base, int(jq_testing::feature_count(c.shape.scheme) - 30));
    }
    setenv("DVX_NO_FASTHEAD", "", 1);
    ASSERT_TRUE(load_net(file(zero_image({}))));
    EXPECT_EQ(qnn_net.fast_head_size, 0);
}

TEST_F(NetLoadTest, WideNetsAreInstalledThenRefused) {
    for (std::uint32_t width : {640u, 1024u}) {
        Bytes image = zero_image({.width = width});
        std::string error;
        std::uint32_t generation = qnn_net.net_generation;
        EXPECT_FALSE(load_net(file(image), &error));
        EXPECT_EQ(error, "QNN: width " + std::to_string(width) +
                             " > 512: a big net; refused, this engine supports only the small net");
        EXPECT_FALSE(qnn_net.net_loaded);
        EXPECT_FALSE(qnn_net.net_info_valid);
        EXPECT_EQ(qnn_net.net_generation, generation + 1);  // the weights were replaced
        EXPECT_EQ(std::string(qnn_net.active_info.md5), md5_hex(image.data(), image.size()));
        EXPECT_EQ(describe_net(), "none");
        EXPECT_EQ(net_type_name(), "none");
    }
}

TEST_F(NetLoadTest, EarlyRefusalKeepsThePreviousNet) {
    const Bytes active = zero_image({.width = 256}), refused = changed({}, 0, 0, 1);
    ASSERT_TRUE(load_net(file(active)));
    std::uint32_t generation = qnn_net.net_generation;
    EXPECT_FALSE(load_net(file(refused)));
    EXPECT_TRUE(qnn_net.net_loaded);
    EXPECT_TRUE(qnn_net.net_info_valid);
    EXPECT_EQ(qnn_net.width, 256);
    EXPECT_EQ(qnn_net.net_generation, generation);
    EXPECT_EQ(qnn_net.active_info.file_bytes, image_size({.width = 256}));
    EXPECT_EQ(qnn_net.pending_info.file_bytes, image_size({}) + 1);
    // The refused image got its digest before its checks; the active net keeps its own.
    EXPECT_EQ(std::string(qnn_net.pending_info.md5), md5_hex(refused.data(), refused.size()));
    EXPECT_EQ(std::string(qnn_net.active_info.md5), md5_hex(active.data(), active.size()));
}

TEST_F(NetLoadTest, EachLoadIsANewGeneration) {
    std::string path = file(zero_image({}));
    std::uint32_t generation = qnn_net.net_generation;
    ASSERT_TRUE(load_net(path));
    ASSERT_TRUE(load_net(path));
    EXPECT_EQ(qnn_net.net_generation, generation + 2);
}

std::int32_t i32_at(const Bytes& b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

TEST_F(NetLoadTest, WeightsArriveWhereTheEvaluationReadsThem) {
    for (std::string name : {"random_v1", "random_v3"}) {
        Bytes raw = jq_testing::read_bytes(JQ_TEST_NET_DIR + name + ".nnue");
        Bytes image(raw.begin(), raw.end() - (name == "random_v3" ? 37 : 0));  // without tail
        std::string error;
        ASSERT_TRUE(load_net(file(image), &error)) << error;
        NetLayout l;
        ASSERT_TRUE(check_net_header(image.data(), image.size(), l));
        const std::size_t w = l.width, f = l.feature_count, l1 = l.l1_size, l2 = l.l2_size;
        EXPECT_EQ(std::memcmp(qnn_net.feature_biases, &image[l.biases_offset], 2 * w), 0);
        EXPECT_EQ(qnn_net.feature_biases[w], 0);
        EXPECT_EQ(std::memcmp(qnn_net.feature_weights, &image[l.weights_offset], 2 * w * f), 0);
        EXPECT_EQ(std::memcmp(qnn_net.psqt_weights, &image[l.psqt_offset], 64 * f), 0);
        for (int b : {0, 7, 15}) {
            std::size_t at = l.stacks_offset + b * l.stack_bytes;
            auto check = [&](const auto& s) {
                EXPECT_EQ(s.l1_biases[l1 - 1], i32_at(image, at + 4 * (l1 - 1)));
                at += 4 * l1;
                EXPECT_EQ(std::memcmp(qnn_net.l1_weights + b * l1 * w, &image[at], l1 * w), 0);
                at += l1 * w;
                EXPECT_EQ(s.l2_biases[l2 - 1], i32_at(image, at + 4 * (l2 - 1)));
                at += 4 * l2;
                EXPECT_EQ(std::memcmp(s.l2_weights, &image[at], l2 * l.l2_inputs), 0);
                at += l2 * l.l2_inputs;
                EXPECT_EQ(s.out_bias, i32_at(image, at));
                EXPECT_EQ(std::memcmp(s.out_weights, &image[at + 4], l.out_inputs), 0);
            };
            if (l.is_v3)
                check(qnn_net.stacks_v3[b]);
            else
                check(qnn_net.stacks_v1[b]);
        }
        EXPECT_EQ(qnn_net.king_bucket_of[3 * 1 + 2], l.king_scheme == 1 ? 2 : 0);
    }
}

// Biases past the new width and second-layer weights past the new shape read as zero, whatever
// the net before held there.
TEST_F(NetLoadTest, NothingOfAWiderNetBeforeRemains) {
    Bytes wide = zero_image({.width = 256});
    std::fill(wide.begin() + 40, wide.begin() + 40 + 2 * 256, 0x11);
    Bytes v3 = jq_testing::read_bytes(JQ_TEST_NET_DIR "random_v3.nnue");
    v3.resize(v3.size() - 37);  // without its tail: L1 32, L2 64, all 4096 weights of a stack
    for (const Bytes& before : {wide, v3}) ASSERT_TRUE(load_net(file(before)));

    ASSERT_TRUE(load_net(file(zero_image({.version = 3}))));  // L1 16, L2 32
    for (const auto& s : qnn_net.stacks_v3)
        EXPECT_TRUE(std::all_of(std::begin(s.l2_weights), std::end(s.l2_weights),
                                [](std::int8_t w) { return w == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(qnn_net.feature_biases), std::end(qnn_net.feature_biases),
                            [](std::int16_t b) { return b == 0; }));
}

TEST_F(NetLoadTest, FileInformation) {
    Bytes raw = jq_testing::read_bytes(JQ_TEST_NET_DIR "random_v1.nnue");
    ASSERT_TRUE(load_net(JQ_TEST_NET_DIR "random_v1.nnue"));
    const NetFileInfo& raw_info = qnn_net.active_info;
    EXPECT_STREQ(raw_info.storage, "raw");
    EXPECT_EQ(raw_info.file_bytes, raw.size());
    EXPECT_EQ(raw_info.image_bytes, raw.size());
    EXPECT_EQ(raw_info.decode_ms, 0);
    EXPECT_EQ(std::string(raw_info.md5), md5_hex(raw.data(), raw.size()));
    EXPECT_EQ(net_load_summary(), "raw " + std::to_string(raw.size()) + " bytes");
    EXPECT_EQ(describe_net(), "small (QNN W 128, md5 " + md5_hex(raw.data(), raw.size()) + ")");

    for (std::string form : {"L", "Z"}) {
        std::string path = JQ_TEST_NET_DIR "random_v1." + form + ".nnue";
        ASSERT_TRUE(load_net(path));
        const NetFileInfo& info = qnn_net.active_info;
        EXPECT_EQ(std::string(info.storage), "JQQNN" + form + "01");
        EXPECT_EQ(info.file_bytes, jq_testing::read_bytes(path).size());
        EXPECT_EQ(info.image_bytes, raw.size());
        EXPECT_EQ(std::string(info.md5), md5_hex(raw.data(), raw.size()));
        EXPECT_THAT(net_load_summary(),
                    ::testing::MatchesRegex("compressed JQQNN" + form + "01 " +
                                            std::to_string(info.file_bytes) + " -> " +
                                            std::to_string(raw.size()) +
                                            " bytes, CRC-32 ok, decoded in [0-9]+\\.[0-9] ms"));
    }
}

TEST_F(NetLoadTest, DecoderFailureKeepsItsMessageAndThePreviousNet) {
    ASSERT_TRUE(load_net(JQ_TEST_NET_DIR "random_v1.nnue"));
    Bytes z = jq_testing::read_bytes(JQ_TEST_NET_DIR "random_v1.Z.nnue");
    z[12] ^= 0x10;
    std::string error;
    EXPECT_FALSE(load_net(file(z), &error));
    EXPECT_EQ(error, "jqnz: CRC mismatch after decoding");
    EXPECT_TRUE(qnn_net.net_loaded);
    EXPECT_STREQ(qnn_net.pending_info.storage, "JQQNNZ01");
    EXPECT_STREQ(qnn_net.active_info.storage, "raw");
}

TEST(NetLoadDeathTest, AFailedAllocationIsAReason) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the cap leaves";
#endif
    // A valid container that claims a decoded size of 1 GiB: the image cannot be allocated. A
    // raw image of 18.6 MB that can be read, but not copied into the net's own 18 MB of buffers.
    Bytes z = jq_testing::read_bytes(JQ_TEST_NET_DIR "random_v1.Z.nnue");
    put_u32(z, 8, 1u << 30);
    const Bytes wide = zero_image({.width = 1024, .scheme = 3});
    struct Case {
        std::string path;
        std::size_t headroom;
        std::string printed;
    } cases[] = {
        {write_temp("huge.nnue", z), 256 << 20, "QNN: out of memory, image of 0 bytes read"},
        {write_temp("wide.nnue", wide), 28 << 20,
         "QNN: out of memory, image of " + std::to_string(wide.size()) + " bytes read"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                jq_testing::limit_memory(c.headroom);
                std::string error;
                bool loaded = load_net(c.path, &error);
                std::fprintf(stderr, "%s, image of %s bytes read%s\n", error.c_str(),
                             std::to_string(qnn_net.pending_info.image_bytes).c_str(),
                             qnn_net.net_loaded ? ", a net loaded" : "");
                std::exit(loaded ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "^" + c.printed + "\n$")
            << c.path;
        std::remove(c.path.c_str());
    }
}

}  // namespace
}  // namespace jq
