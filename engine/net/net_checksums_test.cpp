#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/crc32.h"
#include "engine/net/leb128.h"
#include "engine/net/md5.h"

namespace jq {
namespace {

const std::uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(Md5, KnownDigests) {
    struct Case {
        std::string text, digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        // 56 and 64 bytes: the length no longer fits the last block, and an exact block.
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(1000, 'x'), "398533d48111e9f664b1f64cb10c4b63"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5_hex(bytes_of(c.text), c.text.size()), c.digest) << c.text.size();
}

TEST(Crc32, KnownValues) {
    EXPECT_EQ(crc32(bytes_of("123456789"), 9), 0xCBF43926u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
    EXPECT_EQ(crc32(bytes_of("a"), 1), 0xE8B7BE43u);
}

TEST(Leb128, SignedValues) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::int64_t value;
    } cases[] = {
        {{0x00}, 0},
        {{0x01}, 1},
        {{0x7F}, -1},
        {{0x3F}, 63},
        {{0xC0, 0x00}, 64},
        {{0x40}, -64},
        {{0xBF, 0x7F}, -65},
        {{0x80, 0x7F}, -128},
        {{0xE5, 0x8E, 0x26}, 624485},
        {{0xC0, 0xBB, 0x78}, -123456},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, INT64_MIN},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, INT64_MAX},
    };
    for (const auto& c : cases) {
        const std::uint8_t* p = c.bytes.data();
        std::int64_t value = 0;
        ASSERT_TRUE(decode_sleb128(p, p + c.bytes.size(), value)) << c.value;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(p, c.bytes.data() + c.bytes.size());
    }
}

TEST(Leb128, RefusesUnfinishedAndOverlongValues) {
    std::vector<std::uint8_t> unfinished = {0x80, 0x80};
    std::vector<std::uint8_t> eleven(10, 0x80);
    eleven.push_back(0x00);
    for (const auto& bytes : {unfinished, eleven}) {
        const std::uint8_t* p = bytes.data();
        std::int64_t value;
        EXPECT_FALSE(decode_sleb128(p, p + bytes.size(), value));
    }
}

std::vector<std::uint8_t> block(std::vector<std::uint8_t> payload, int extra_length = 0) {
    std::string tag = kLeb128Tag;
    std::vector<std::uint8_t> b(tag.begin(), tag.end());
    std::uint32_t n = std::uint32_t(payload.size() + extra_length);
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(n >> (8 * i)));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

TEST(Leb128, BlocksKeepTheLowBitsAndRefuseFaults) {
    // 70000 keeps its low 16 bits in a 16-bit block and all of them in a 32-bit one.
    std::vector<std::uint8_t> good = block({0x7F, 0xF0, 0xA2, 0x04});
    std::int16_t v16[2];
    const std::uint8_t* p = good.data();
    ASSERT_TRUE(decode_leb128_block(p, good.data() + good.size(), v16, 2));
    EXPECT_EQ(p, good.data() + good.size());
    EXPECT_EQ(v16[0], -1);
    EXPECT_EQ(v16[1], std::int16_t(70000 & 0xFFFF));
    std::int32_t v32[2];
    p = good.data();
    ASSERT_TRUE(decode_leb128_block(p, good.data() + good.size(), v32, 2));
    EXPECT_EQ(v32[1], 70000);

    std::vector<std::uint8_t> wrong_tag = good;
    wrong_tag[0] = 'c';
    std::vector<std::uint8_t> faults[] = {
        {good.begin(), good.begin() + 20},  // shorter than tag and length
        wrong_tag,
        block({0x7F, 0xF0, 0xA2, 0x04}, 1),     // length past the input
        block({0x7F, 0xF0, 0xA2}),              // ends inside the second value
        block({0x7F}),                          // one value short
        block({0x7F, 0xF0, 0xA2, 0x04, 0x00}),  // one byte left over
    };
    for (const auto& bytes : faults) {
        p = bytes.data();
        EXPECT_FALSE(decode_leb128_block(p, bytes.data() + bytes.size(), v32, 2));
    }

    // The framing alone: a payload of four bytes holds up to four values.
    const std::uint8_t *payload = nullptr, *payload_end = nullptr;
    const std::uint8_t* end = good.data() + good.size();
    ASSERT_TRUE(leb128_block_payload(good.data(), end, 4, payload, payload_end));
    EXPECT_EQ(payload, good.data() + 21);
    EXPECT_EQ(payload_end, end);
    EXPECT_FALSE(leb128_block_payload(good.data(), end, 5, payload, payload_end));
}

}  // namespace
}  // namespace jq
