#include "engine/net/net_compressed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/net/crc32.h"
#include "engine/net/leb128.h"
#include "engine/net/md5.h"
#include "engine/net/net_testing.h"

namespace jq {
namespace {

using jq_testing::put_u32;
using jq_testing::read_bytes;
using Bytes = std::vector<std::uint8_t>;

Bytes fixture(const std::string& name) {
    Bytes bytes = read_bytes(JQ_TEST_NET_DIR + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

std::string decode_error(const Bytes& data) {
    Bytes image;
    std::string error;
    EXPECT_FALSE(decode_compressed_net(data.data(), data.size(), image, &error));
    return error;
}

TEST(NetCompressed, BothFormsDecodeToTheRawImage) {
    for (std::string net : {"random_v1", "random_v3"}) {
        Bytes raw = fixture(net + ".nnue");
        for (std::string method : {".L", ".Z"}) {
            Bytes packed = fixture(net + method + ".nnue");
            Bytes image;
            std::string error;
            ASSERT_TRUE(decode_compressed_net(packed.data(), packed.size(), image, &error))
                << net << method << ": " << error;
            EXPECT_EQ(md5_hex(image.data(), image.size()), md5_hex(raw.data(), raw.size()));
            EXPECT_TRUE(image == raw) << net << method;
        }
    }
}

// The version 1 shape under a version 3 header (L1 16, L2 32, no squared inputs): the same
// payload decodes to the same sections, 16 bytes further on.
TEST(NetCompressed, AVersion3HeaderOfTheVersion1ShapeDecodesAlike) {
    Bytes expected = fixture("random_v1.nnue");
    put_u32(expected, 8, 3);
    expected.insert(expected.begin() + 40, 16, 0);
    for (std::string method : {".L", ".Z"}) {
        Bytes v3 = fixture("random_v1" + method + ".nnue");
        put_u32(v3, 8, std::uint32_t(expected.size()));
        put_u32(v3, 12, crc32(expected.data(), expected.size()));
        put_u32(v3, 16 + 8, 3);
        v3.insert(v3.begin() + 16 + 40, 16, 0);
        Bytes image;
        std::string error;
        ASSERT_TRUE(decode_compressed_net(v3.data(), v3.size(), image, &error))
            << method << ": " << error;
        EXPECT_TRUE(image == expected) << method;
    }
}

TEST(NetCompressed, RangeCodedStreamEndsAndExtraBytes) {
    Bytes z = fixture("random_v1.Z.nnue");
    Bytes longer = z;
    longer.insert(longer.end(), 100, 0xA5);  // ignored after the stream
    Bytes image;
    EXPECT_TRUE(decode_compressed_net(longer.data(), longer.size(), image));
    Bytes cut(z.begin(), z.end() - 200);  // decodes on zeros, the CRC-32 tells
    EXPECT_EQ(decode_error(cut), "jqnz: CRC mismatch after decoding");
}

// Byte offset of the payload after the container header and the embedded raw header.
std::size_t payload_of(const Bytes& container) {
    return 16 + (container[24] == 3 ? 56 : 40);
}

TEST(NetCompressed, ContainerRefusals) {
    Bytes l = fixture("random_v1.L.nnue"), z = fixture("random_v1.Z.nnue");
    const std::size_t lp = payload_of(l), zp = payload_of(z);
    struct Case {
        const char* name;
        Bytes data;
        const char* error;
    };
    auto with = [](Bytes b, auto change) {
        change(b);
        return b;
    };
    Case cases[] = {
        {"55 bytes", Bytes(l.begin(), l.begin() + 55), "jqnz: not a compressed net"},
        {"other magic", with(l, [](Bytes& b) { b[5] = 'X'; }), "jqnz: not a compressed net"},
        {"size 39", with(l, [](Bytes& b) { put_u32(b, 8, 39); }), "jqnz: bad size"},
        {"size 2^30 + 1", with(l, [](Bytes& b) { put_u32(b, 8, (1u << 30) + 1); }),
         "jqnz: bad size"},
        {"size 40", with(l, [](Bytes& b) { put_u32(b, 8, 40); }), "jqnz: file too short"},
        {"v3 header in 71 bytes",
         with(Bytes(l.begin(), l.begin() + 71), [](Bytes& b) { put_u32(b, 24, 3); }),
         "jqnz: truncated"},
        {"embedded header", with(l, [](Bytes& b) { put_u32(b, 28, 16); }),
         "jqnz: unsupported header"},
        {"crc", with(l, [](Bytes& b) { b[12] ^= 1; }), "jqnz: CRC mismatch after decoding"},
        {"L tag", with(l, [&](Bytes& b) { b[lp] = 'X'; }), "jqnz: bad LEB128 block"},
        {"L payload length", with(l, [&](Bytes& b) { put_u32(b, lp + 17, 0x7FFFFFFF); }),
         "jqnz: bad LEB128 block"},
        {"L byte left in a block",
         with(l,
              [&](Bytes& b) {
                  std::size_t n = b[lp + 17] | b[lp + 18] << 8;  // 128 biases: under 64 KiB
                  put_u32(b, lp + 17, std::uint32_t(n + 1));
                  b.insert(b.begin() + std::ptrdiff_t(lp + 21 + n), 0x00);
              }),
         "jqnz: bad LEB128 block"},
        {"L tail longer", with(l, [](Bytes& b) { b.push_back(0); }), "jqnz: bad tail size"},
        {"L tail shorter", with(l, [](Bytes& b) { b.pop_back(); }), "jqnz: bad tail size"},
        {"Z nothing after the header", Bytes(z.begin(), z.begin() + std::ptrdiff_t(zp)),
         "jqnz: truncated"},
        {"Z row count", with(z, [&](Bytes& b) { b[zp] = 34; }), "jqnz: bad coefficient table"},
        {"Z table cut", Bytes(z.begin(), z.begin() + std::ptrdiff_t(zp + 1 + 7 * 33 - 1)),
         "jqnz: bad coefficient table"},
        // Two faults at once: the earlier check speaks.
        {"size 39, v3 header in 71 bytes",
         with(Bytes(l.begin(), l.begin() + 71),
              [](Bytes& b) {
                  put_u32(b, 8, 39);
                  put_u32(b, 24, 3);
              }),
         "jqnz: bad size"},
        {"v3 header in 71 bytes, embedded header",
         with(Bytes(l.begin(), l.begin() + 71),
              [](Bytes& b) {
                  put_u32(b, 24, 3);
                  put_u32(b, 28, 16);
              }),
         "jqnz: truncated"},
        {"embedded header, L tag",
         with(l,
              [&](Bytes& b) {
                  put_u32(b, 28, 16);
                  b[lp] = 'X';
              }),
         "jqnz: unsupported header"},
        {"L tag, tail longer",
         with(l,
              [&](Bytes& b) {
                  b[lp] = 'X';
                  b.push_back(0);
              }),
         "jqnz: bad LEB128 block"},
        {"L tail longer, crc",
         with(l,
              [](Bytes& b) {
                  b.push_back(0);
                  b[12] ^= 1;
              }),
         "jqnz: bad tail size"},
        {"Z row count, crc",
         with(z,
              [&](Bytes& b) {
                  b[zp] = 34;
                  b[12] ^= 1;
              }),
         "jqnz: bad coefficient table"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_error(c.data), c.error) << c.name;
}

TEST(NetCompressed, RowCountFollowsTheKingBuckets) {
    EXPECT_EQ(fixture("random_v1.Z.nnue")[payload_of(fixture("random_v1.Z.nnue"))], 33);
    Bytes v3 = fixture("random_v3.Z.nnue");  // three king buckets
    EXPECT_EQ(v3[payload_of(v3)], 16 * 3 + 17);
}

// A range-coded container of an all-zero image: its coefficient table of `rows` rows (as the
// count byte says) cut to `table_bytes`, and no coded stream, which decodes to zeros.
Bytes zero_range_container(const Bytes& image, int rows, std::size_t table_bytes) {
    const std::string magic = kRangeNetMagic;
    Bytes c(magic.begin(), magic.end());
    c.resize(16);
    put_u32(c, 8, std::uint32_t(image.size()));
    put_u32(c, 12, crc32(image.data(), image.size()));
    c.insert(c.end(), image.begin(), image.begin() + std::ptrdiff_t(image[8] == 3 ? 56 : 40));
    c.push_back(std::uint8_t(rows));
    c.resize(c.size() + table_bytes, 0);
    return c;
}

TEST(NetCompressed, CoefficientTableHasARowPerBucketAndPlaneAndSeventeenMore) {
    const Bytes one = jq_testing::zero_image({.width = 32});
    const Bytes six = jq_testing::zero_image({.width = 32, .scheme = 3});
    struct Case {
        const Bytes& zero_image;
        int rows;
        std::size_t table_bytes;
        const char* error;  // nullptr: decodes to the zero image
    } cases[] = {
        {one, 33, 7 * 33, nullptr},
        {one, 33, 7 * 33 - 1, "jqnz: bad coefficient table"},
        {one, 32, 7 * 33, "jqnz: bad coefficient table"},
        {six, 113, 7 * 113, nullptr},
        {six, 113, 7 * 113 - 1, "jqnz: bad coefficient table"},
        {six, 112, 7 * 113, "jqnz: bad coefficient table"},
        {six, 114, 7 * 114, "jqnz: bad coefficient table"},
    };
    for (const auto& c : cases) {
        const Bytes data = zero_range_container(c.zero_image, c.rows, c.table_bytes);
        Bytes image;
        std::string error;
        const bool decoded = decode_compressed_net(data.data(), data.size(), image, &error);
        EXPECT_EQ(decoded, c.error == nullptr) << c.rows << " rows, " << c.table_bytes;
        if (c.error)
            EXPECT_EQ(error, c.error) << c.rows << " rows, " << c.table_bytes;
        else
            EXPECT_TRUE(image == c.zero_image) << c.rows << " rows";
    }
}

// Each feature kind reads its own coefficient row: board features the row of their bucket and
// plane, pool features only the left coefficient of the pool row, empty features only the
// previous-bucket coefficient of the empty row, and that only from an empty feature (in the
// fixture every empty feature lies on one). Rows 16B + 1 to 16B + 15 are carried unused.
TEST(NetCompressed, OnlyTheSelectedCoefficientsSteerTheDecoding) {
    const Bytes z = fixture("random_v3.Z.nnue");  // three king buckets: pool row 48, empty row 64
    const std::size_t table = payload_of(z) + 1;
    struct Case {
        int row, coefficient;
        bool steers;
    } cases[] = {
        {0, 1, true},   {0, 0, false},  // bucket 0 has no previous bucket
        {37, 0, true},  {37, 6, true},  {48, 1, true}, {48, 0, false}, {48, 6, false},
        {49, 0, false}, {63, 3, false}, {64, 0, true}, {64, 1, false}, {64, 6, false},
    };
    for (const auto& c : cases) {
        Bytes changed = z;
        changed[table + 7 * c.row + c.coefficient] += 17;
        Bytes image;
        EXPECT_NE(decode_compressed_net(changed.data(), changed.size(), image), c.steers)
            << "row " << c.row << ", coefficient " << c.coefficient;
    }
}

TEST(NetCompressed, HugeLayerSizesAreRefusedBeforeAllocating) {
    Bytes z = fixture("random_v1.Z.nnue");
    Bytes crafted(z.begin(), z.begin() + 16);
    Bytes header = jq_testing::raw_header({.version = 3, .width = 4096, .scheme = 3});
    crafted.insert(crafted.end(), header.begin(), header.end());
    crafted.push_back(113);
    put_u32(crafted, 8, 1u << 30);
    for (std::uint32_t l1 : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
        put_u32(crafted, 16 + 32, l1);
        put_u32(crafted, 16 + 36, 0xFFFFFFFF);
        Bytes image;
        std::string error;
        EXPECT_FALSE(decode_compressed_net(crafted.data(), crafted.size(), image, &error));
        EXPECT_EQ(error, "jqnz: file too short");
        EXPECT_EQ(image.capacity(), 0u);
    }
}

// A container of method L around a raw header and a payload; its CRC-32 is never reached.
Bytes leb_container(std::uint32_t image_bytes, const Bytes& header,
                    const std::vector<std::size_t>& zero_blocks) {
    const std::string magic = kLebNetMagic, tag = kLeb128Tag;
    Bytes c(magic.begin(), magic.end());
    c.resize(16);
    put_u32(c, 8, image_bytes);
    c.insert(c.end(), header.begin(), header.end());
    for (std::size_t count : zero_blocks) {  // a block of `count` zeros, a byte each
        c.insert(c.end(), tag.begin(), tag.end());
        c.resize(c.size() + 4);
        put_u32(c, c.size() - 4, std::uint32_t(count));
        c.resize(c.size() + count, 0);
    }
    return c;
}

// Method L stores every value in a byte at least and its remainder as it is, so a header that
// claims more than the input holds is refused without allocating for the claim: here under a cap
// far below the 1 GiB that these headers state.
TEST(NetCompressedDeathTest, LebHeadersClaimingMoreThanTheInputAllocateLittle) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the cap leaves";
#endif
    // About 930 MB of layer stacks and 71 MB of feature weights.
    const Bytes wide =
        jq_testing::raw_header({.version = 3, .width = 4096, .scheme = 3, .l1 = 14000, .l2 = 32});
    const Bytes v1 = jq_testing::raw_header({});
    struct Case {
        Bytes data;
        const char* error;
    } cases[] = {
        {leb_container(1u << 30, wide, {}), "jqnz: bad LEB128 block"},
        {leb_container(1u << 30, wide, {4096, 4096}), "jqnz: bad LEB128 block"},
        {leb_container(1u << 30, v1, {128, 128 * 1470, 16 * 1470}), "jqnz: bad tail size"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                jq_testing::limit_memory(32 << 20);
                Bytes image;
                std::string error;
                bool decoded = decode_compressed_net(c.data.data(), c.data.size(), image, &error);
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(decoded ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), std::string("^") + c.error + "\n$");
    }
}

TEST(NetCompressed, NoErrorTextWanted) {
    Bytes tiny(10, 0);
    Bytes image;
    EXPECT_FALSE(decode_compressed_net(tiny.data(), tiny.size(), image, nullptr));
}

}  // namespace
}  // namespace jq
