#include "engine/net/net_format.h"

#include <gtest/gtest.h>

#include "engine/net/net_testing.h"

namespace jq {
namespace {

using jq_testing::put_u32;
using jq_testing::Shape;
using jq_testing::zero_image;

TEST(NetFormat, WorkedSizes) {
    NetLayout v1;
    auto image = zero_image({.version = 1, .width = 256});
    ASSERT_TRUE(check_net_header(image.data(), image.size(), v1));
    EXPECT_EQ(v1.feature_count, 1470u);
    EXPECT_EQ(v1.stack_bytes, 5348u);
    EXPECT_EQ(v1.end_offset, 932840u);
    EXPECT_EQ(image.size(), 932840u);
    EXPECT_EQ(v1.header_bytes, 40u);
    EXPECT_EQ(v1.weights_offset, 40u + 512);
    EXPECT_EQ(v1.l1_size, 16);
    EXPECT_EQ(v1.l2_inputs, 32);
    EXPECT_EQ(v1.out_inputs, 32);  // without sq2, L2 output weights

    NetLayout v3;
    image = zero_image({.version = 3, .width = 512, .scheme = 3, .l1 = 32, .l2 = 64, .flags = 1});
    ASSERT_TRUE(check_net_header(image.data(), image.size(), v3));
    EXPECT_EQ(v3.feature_count, 8670u);
    EXPECT_EQ(v3.king_buckets, 6u);
    EXPECT_EQ(v3.l2_inputs, 64);
    EXPECT_EQ(v3.out_inputs, 128);
    EXPECT_EQ(v3.stack_bytes, 20996u);
    EXPECT_EQ(v3.end_offset, 9769976u);
    EXPECT_EQ(v3.stacks_offset, v3.end_offset - 16 * 20996u);
}

TEST(NetFormat, HeaderCheckRefusals) {
    struct Case {
        const char* name;
        std::size_t offset;  // header bytes to change, 0 for none
        std::uint32_t value;
        long size_change;
        Shape shape;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"exact", 0, 0, 0, {}, nullptr},
        {"longer", 0, 0, 100, {}, nullptr},
        {"width 96 passes the loose check", 12, 96, 0, {}, nullptr},
        {"bad magic", 4, 0x41414141, 0, {}, "jqnz: not a JQQNNUE1 net"},
        {"version 2", 8, 2, 0, {}, "jqnz: unsupported header"},
        {"scheme 4", 20, 4, 0, {}, "jqnz: unsupported header"},
        {"bucket count", 24, 15, 0, {}, "jqnz: unsupported header"},
        {"second bucket count", 28, 17, 0, {}, "jqnz: unsupported header"},
        {"width 16", 12, 16, 0, {}, "jqnz: unsupported header"},
        {"width 8192", 12, 8192, 0, {}, "jqnz: unsupported header"},
        {"feature count", 16, 1471, 0, {}, "jqnz: feature count mismatch"},
        {"one byte short", 0, 0, -1, {}, "jqnz: file too short"},
        // Two faults at once: the earlier rule speaks.
        {"bad magic, short", 4, 0x41414141, -1, {}, "jqnz: not a JQQNNUE1 net"},
        {"version 2, short", 8, 2, -1, {}, "jqnz: unsupported header"},
        {"feature count, short", 16, 1471, -1, {}, "jqnz: feature count mismatch"},
        {"v3 exact", 0, 0, 0, {.version = 3, .l1 = 32, .l2 = 64}, nullptr},
        {"v3 one byte short", 0, 0, -1, {.version = 3, .l1 = 32}, "jqnz: file too short"},
        // Layer sizes whose section sizes overflow any fixed-width product.
        {"v3 huge L1", 32, 0xFFFFFFFF, 0, {.version = 3}, "jqnz: file too short"},
        {"v3 huge L2", 36, 0xFFFFFFFF, 0, {.version = 3}, "jqnz: file too short"},
    };
    for (const auto& c : cases) {
        auto image = zero_image(c.shape);
        if (c.offset) put_u32(image, c.offset, c.value);
        image.resize(std::size_t(long(image.size()) + c.size_change));
        NetLayout layout;
        std::string error;
        bool ok = check_net_header(image.data(), image.size(), layout, &error);
        EXPECT_EQ(ok, c.error == nullptr) << c.name;
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
}

TEST(NetFormat, ShortHeaders) {
    auto v1 = zero_image({});
    NetLayout layout;
    std::string error;
    EXPECT_FALSE(check_net_header(v1.data(), 39, layout, &error));
    EXPECT_EQ(error, "jqnz: not a JQQNNUE1 net");
    auto v3 = zero_image({.version = 3});
    EXPECT_FALSE(check_net_header(v3.data(), 55, layout, &error));
    EXPECT_EQ(error, "jqnz: short header");
    EXPECT_FALSE(check_net_header(v3.data(), 55, layout));  // no error text wanted
    put_u32(v3, 16, 1471);  // the feature count is judged before the header's length
    EXPECT_FALSE(check_net_header(v3.data(), 55, layout, &error));
    EXPECT_EQ(error, "jqnz: feature count mismatch");
}

TEST(NetFormat, KingSchemes) {
    std::int8_t bucket[9];
    std::uint8_t mirror[9];
    king_scheme_tables(0, bucket, mirror);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(bucket[k] * 2 + mirror[k], 0) << k;

    king_scheme_tables(1, bucket, mirror);
    EXPECT_EQ(bucket[3 * 1 + 2], 2);
    EXPECT_EQ(mirror[2], 0);

    king_scheme_tables(2, bucket, mirror);
    EXPECT_EQ(bucket[1], 1);
    EXPECT_EQ(bucket[0], 0);
    EXPECT_EQ(bucket[5], 0);
    EXPECT_EQ(mirror[5], 1);
    EXPECT_EQ(mirror[3], 0);

    king_scheme_tables(3, bucket, mirror);
    EXPECT_EQ(bucket[3 * 2 + 1], 5);  // file e, third rank of the palace
    EXPECT_EQ(bucket[2], 0);          // file f, back rank: mirrored onto file d
    EXPECT_EQ(mirror[2], 1);
    EXPECT_EQ(bucket[3 * 1 + 2], 2);
    EXPECT_EQ(king_buckets_of_scheme(3), 6u);
}

}  // namespace
}  // namespace jq
