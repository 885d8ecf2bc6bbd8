// The byte cursors: fields in order, little-endian, and nothing read or written past
// the end of the bytes.
#include "runtime/bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteCursor, ReadsFieldsInOrderLittleEndian) {
    const std::vector<uint8_t> bytes = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 'A', 'B',  0,
                                        7,    0,    0,    0,    0,    0,    0,   0xF8, 0x3F};
    rt::ByteReader in(bytes);
    int32_t word = 0;
    int16_t half = 0;
    std::array<char, 4> text{};
    double real = 0.0;
    EXPECT_TRUE(in.Field(word));
    EXPECT_TRUE(in.Field(half));
    EXPECT_TRUE(in.Field(text));
    EXPECT_TRUE(in.Field(real));
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(word, 0x12345678);
    EXPECT_EQ(half, -2);
    EXPECT_EQ(text, (std::array<char, 4>{'A', 'B', 0, 7}));
    EXPECT_EQ(real, 1.5);
    EXPECT_EQ(in.Offset(), bytes.size());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ByteCursor, ReaderRefusesToReadPastTheEnd) {
    const uint8_t bytes[6] = {1, 0, 0, 0, 2, 0};
    rt::ByteReader in(bytes);
    int32_t first = 0, second = -1;
    ASSERT_TRUE(in.Field(first));
    EXPECT_FALSE(in.Field(second));  // two bytes are left
    EXPECT_EQ(second, -1);           // the field keeps its value
    EXPECT_FALSE(in.Ok());
    EXPECT_EQ(in.Offset(), 4u);
    // Once failed, a field that would fit is not read either: the layout is broken.
    int16_t small = -1;
    EXPECT_FALSE(in.Field(small));
    EXPECT_EQ(small, -1);
    EXPECT_TRUE(in.Take(1).empty());

    rt::ByteReader again(bytes);
    EXPECT_EQ(again.Take(6).size(), 6u);
    EXPECT_TRUE(again.Take(0).empty());
    EXPECT_TRUE(again.Ok());
    EXPECT_TRUE(again.Take(1).empty());
    EXPECT_FALSE(again.Ok());

    rt::ByteReader none{std::span<const uint8_t>()};
    uint8_t byte = 9;
    EXPECT_FALSE(none.Field(byte));
    EXPECT_EQ(byte, 9);
}

TEST(ByteCursor, WriterRefusesToWritePastTheEnd) {
    std::array<uint8_t, 6> bytes;
    bytes.fill(0xEE);
    rt::ByteWriter out(bytes);
    EXPECT_TRUE(out.Field(int32_t{-2}));
    EXPECT_FALSE(out.Field(int32_t{7}));
    EXPECT_FALSE(out.Ok());
    const uint8_t put[1] = {1};
    EXPECT_FALSE(out.Put(put));
    EXPECT_EQ(bytes, (std::array<uint8_t, 6>{0xFE, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE}));
    EXPECT_EQ(out.Offset(), 4u);
}

}  // namespace
