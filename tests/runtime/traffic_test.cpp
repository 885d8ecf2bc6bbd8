/*
 * Checks the byte layout of one traffic record inside a traffic block. The test encodes a record
 * into the second 80-byte slot and reads the identifier and text fields back as raw bytes at fixed
 * offsets. It then decodes the record by slot index with TrafficRecordAt and expects zero records
 * for an empty slot and for a slot past the block.
 */
#include "runtime/traffic.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "runtime/fixedtext.h"

namespace {

TEST(Traffic, FieldsLieAtTheirOffsets) {
    std::array<uint8_t, rt::kTrafficBlockSize> block{};
    rt::TrafficRecord r;
    r.latitude = 47.5;
    r.altitude = 3500.0;
    r.identifier = -77;
    r.phase = 140;
    rt::CopyText(r.callSign, "DLH4AB");
    std::memcpy(r.text2.data(), "ABCDE", 5);  // fills its field: no terminator
    rt::CopyText(r.text4, "B73");
    // Slot 1 starts at byte 80, so the record fills bytes 80 to 159 of the block and slot 0 stays
    // all zero.
    rt::EncodeTrafficRecord(r, std::span(block).subspan(80).first<80>());

    const uint8_t* rec = block.data() + 80;
    int32_t id = 0;
    std::memcpy(&id, rec + 40, 4);
    EXPECT_EQ(id, -77);
    EXPECT_EQ(std::memcmp(rec + 48, "DLH4AB\0", 7), 0);
    EXPECT_EQ(std::memcmp(rec + 64, "ABCDE", 5), 0);
    EXPECT_EQ(std::memcmp(rec + 74, "B73", 4), 0);

    rt::TrafficRecord back = rt::TrafficRecordAt(block, 1);
    EXPECT_DOUBLE_EQ(back.latitude, 47.5);
    EXPECT_DOUBLE_EQ(back.altitude, 3500.0);
    EXPECT_EQ(back.identifier, -77);
    EXPECT_EQ(back.phase, 140);
    EXPECT_EQ(rt::TextOf(back.callSign), "DLH4AB");
    // text2 has no terminator, so TextOf must stop at the field's end to give "ABCDE".
    EXPECT_EQ(rt::TextOf(back.text2), "ABCDE");
    EXPECT_EQ(rt::TrafficRecordAt(block, 0).identifier, 0);
    EXPECT_EQ(rt::TrafficRecordAt(block, 20).identifier, 0) << "outside the block";
}

}  // namespace
