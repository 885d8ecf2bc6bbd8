// Every record that crosses nodes, read through its one layout from bytes written by
// hand at the documented offsets, and written back to the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/bytes.h"
#include "runtime/fixedtext.h"
#include "runtime/traffic.h"
#include "runtime/transfer.h"

namespace {

// A record's bytes, filled field by field at offsets taken from the documentation.
struct HandBytes {
    std::vector<uint8_t> bytes;
    explicit HandBytes(size_t size) : bytes(size, 0) {}
    template <typename T>
    HandBytes& At(size_t offset, T value) {
        // Writes sizeof value bytes in the host's byte order, so the expected bytes follow the
        // layout only as the host stores numbers.
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return *this;
    }
    // Characters without a terminator of their own: a text that fills its field.
    HandBytes& Text(size_t offset, const std::string& text) {
        // Copies text.size() bytes and no terminator, so each text must fit its field; "UAL1532X"
        // fills bytes 10 to 17 exactly.
        std::memcpy(bytes.data() + offset, text.data(), text.size());
        return *this;
    }
};

// Reads the record from the bytes, checks that writing it gives them back, and
// returns it for the checks of its fields.
template <typename Record, typename Layout>
Record ReadAndWriteBack(const HandBytes& hand, Layout layout) {
    Record record;
    EXPECT_TRUE(rt::ReadRecord(hand.bytes, record, layout));
    // Filled with 0xEE so that any byte the write leaves unset differs from the hand bytes, which
    // are zero where not set.
    std::vector<uint8_t> written(hand.bytes.size(), 0xEE);
    EXPECT_TRUE(rt::WriteRecord(written, record, layout));
    EXPECT_EQ(written, hand.bytes);
    // One byte short: nothing is read.
    Record untouched;
    // A span one byte shorter than the record must make the read fail.
    EXPECT_FALSE(rt::ReadRecord(std::span<const uint8_t>(hand.bytes).first(hand.bytes.size() - 1),
                                untouched, layout));
    return record;
}

TEST(RecordLayout, PlanHeader) {
    // 36 bytes: two int32 (0–7), two uint8 (8, 9), an 8-byte flight number (10–17), a 16-byte
    // label (18–33) and two reserved bytes (34, 35).
    HandBytes hand(36);
    hand.At<int32_t>(0, 12)
        .At<int32_t>(4, 4077)
        .At<uint8_t>(8, 1)
        .At<uint8_t>(9, 2)
        .Text(10, "UAL1532X")
        .Text(18, "KSEA-KLAX-DIRECT")
        .At<uint8_t>(34, 0xA1)
        .At<uint8_t>(35, 0xA2);
    rt::PlanHeader h;
    // Set before the read so that a field the layout does not carry can be seen to survive it.
    h.reserved1 = {9, 9, 9, 9};
    ASSERT_TRUE(rt::ReadRecord(hand.bytes, h, rt::kPlanHeaderLayout));
    EXPECT_EQ(h.reserved1, (std::array<uint8_t, 4>{9, 9, 9, 9}));  // not sent: kept
    h = ReadAndWriteBack<rt::PlanHeader>(hand, rt::kPlanHeaderLayout);
    EXPECT_EQ(h.legCount, 12);
    EXPECT_EQ(h.serial, 4077);
    EXPECT_EQ(h.complete, 1);
    EXPECT_EQ(h.active, 2);
    EXPECT_EQ(std::string(h.flightNumber.data(), 8), "UAL1532X");
    EXPECT_EQ(std::string(h.label.data(), 16), "KSEA-KLAX-DIRECT");
    EXPECT_EQ(h.reserved0, (std::array<uint8_t, 2>{0xA1, 0xA2}));
}

// The legs of the other records are written by this one.
HandBytes& HandLeg(HandBytes& hand, size_t at, int16_t index) {
    // A leg is 96 bytes: two doubles (0–15), four floats (16–31), four int32 (32–47), nine int16
    // (48–65), then texts of 10, 7, 7 and 6 bytes (66–95), each filling its field.
    return hand.At<double>(at + 0, 47.25)
        .At<double>(at + 8, -122.5)
        .At<float>(at + 16, 250.0f)
        .At<float>(at + 20, 3500.0f)
        .At<float>(at + 24, 123.5f)
        .At<float>(at + 28, 9.75f)
        .At<int32_t>(at + 32, 118700)
        .At<int32_t>(at + 36, 121500)
        .At<int32_t>(at + 40, 77)
        .At<int32_t>(at + 44, 0x01020304)
        .At<int16_t>(at + 48, index)
        .At<int16_t>(at + 50, 1900)
        .At<int16_t>(at + 52, 17500)
        .At<int16_t>(at + 54, 11030)
        .At<int16_t>(at + 56, 10850)
        .At<int16_t>(at + 58, -1500)
        .At<int16_t>(at + 60, 270)
        .At<int16_t>(at + 62, 90)
        .At<int16_t>(at + 64, 0x0506)
        .Text(at + 66, "WAYPOINT10")
        .Text(at + 76, "SEA VOR")
        .Text(at + 83, "PAE DME")
        .Text(at + 90, "RSVD06");
}

void ExpectHandLeg(const rt::PlanLeg& l, int16_t index) {
    EXPECT_EQ(l.latitude, 47.25);
    EXPECT_EQ(l.longitude, -122.5);
    EXPECT_EQ(l.speed, 250.0f);
    EXPECT_EQ(l.altitude, 3500.0f);
    EXPECT_EQ(l.bearing, 123.5f);
    EXPECT_EQ(l.distance, 9.75f);
    EXPECT_EQ(l.com1, 118700);
    EXPECT_EQ(l.com2, 121500);
    EXPECT_EQ(l.serial, 77);
    EXPECT_EQ(l.reserved0, 0x01020304);
    EXPECT_EQ(l.index, index);
    EXPECT_EQ(l.adf1, 1900);
    EXPECT_EQ(l.adf2, 17500);
    EXPECT_EQ(l.nav1, 11030);
    EXPECT_EQ(l.nav2, 10850);
    EXPECT_EQ(l.verticalSpeed, -1500);
    EXPECT_EQ(l.obs1, 270);
    EXPECT_EQ(l.obs2, 90);
    EXPECT_EQ(l.reserved1, 0x0506);
    EXPECT_EQ(std::string(l.name.data(), 10), "WAYPOINT10");
    EXPECT_EQ(std::string(l.nav1Name.data(), 7), "SEA VOR");
    EXPECT_EQ(std::string(l.nav2Name.data(), 7), "PAE DME");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(l.reserved2.data()), 6), "RSVD06");
}

TEST(RecordLayout, PlanLeg) {
    HandBytes hand(96);
    HandLeg(hand, 0, 12);
    ExpectHandLeg(ReadAndWriteBack<rt::PlanLeg>(hand, rt::kPlanLegLayout), 12);
}

TEST(RecordLayout, TransferProcedure) {
    // 2096 = 176 + 20 × 96. The header holds four int32 (0–15), 13 reserved bytes (16–28), ten
    // 13-byte runways (29–158), a 13-byte name (159–171) and 4 reserved bytes (172–175), and the
    // twenty legs follow from 176.
    HandBytes hand(2096);
    hand.At<int32_t>(0, 0x0A0B0C0D)
        .At<int32_t>(4, 2)
        .At<int32_t>(8, 20)
        .At<int32_t>(12, 3)
        .Text(16, "RESERVED-1613")
        .Text(29 + 13 * 0, "RW16L")
        .Text(29 + 13 * 9, "RW34R-FILLED!")
        .Text(159, "HAWKZ5-FILLED")
        .Text(172, "R172");
    // The cast to size_t makes the offset arithmetic unsigned before the multiply, giving each leg
    // its own index from 100.
    for (int k = 0; k < 20; ++k) HandLeg(hand, 176 + 96 * static_cast<size_t>(k), 100 + k);
    const auto p = ReadAndWriteBack<rt::TransferProcedure>(hand, rt::kProcedureLayout);
    EXPECT_EQ(p.reserved0, 0x0A0B0C0D);
    EXPECT_EQ(p.kind, rt::kProcedureStar);
    EXPECT_EQ(p.legCount, 20);
    EXPECT_EQ(p.runwayCount, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.reserved1.data()), 13), "RESERVED-1613");
    // "RW16L" is shorter than its field, so TextOf stops at the first zero; filled fields are
    // compared over their whole width instead.
    EXPECT_EQ(rt::TextOf(p.runways[0]), "RW16L");
    EXPECT_EQ(std::string(p.runways[9].data(), 13), "RW34R-FILLED!");
    EXPECT_EQ(std::string(p.name.data(), 13), "HAWKZ5-FILLED");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.reserved2.data()), 4), "R172");
    for (int k = 0; k < 20; ++k) ExpectHandLeg(p.legs[k], static_cast<int16_t>(100 + k));
}

TEST(RecordLayout, PlanAndProcedurePayloads) {
    // 996 = 36 + 10 × 96: a plan header of 36 bytes followed by ten legs.
    HandBytes chunk(996);
    chunk.At<int32_t>(0, 25).At<int32_t>(4, 9).Text(10, "BAW12");
    for (int k = 0; k < 10; ++k) HandLeg(chunk, 36 + 96 * static_cast<size_t>(k), 10 + k);
    const auto c = ReadAndWriteBack<rt::PlanChunk>(chunk, rt::kPlanChunkLayout);
    EXPECT_EQ(c.header.legCount, 25);
    EXPECT_EQ(c.header.serial, 9);
    EXPECT_EQ(rt::TextOf(c.header.flightNumber), "BAW12");
    for (int k = 0; k < 10; ++k) ExpectHandLeg(c.legs[k], static_cast<int16_t>(10 + k));

    // 2132 = 36 + 2096: a plan header, then a whole procedure at 36, with its kind at 40 (1, a
    // SID), its name at 36 + 159 and its last leg at 36 + 176 + 96 × 19.
    HandBytes sid(2132);
    sid.At<int32_t>(4, 9).At<int32_t>(36 + 4, 1).Text(36 + 159, "DVR2");
    HandLeg(sid, 36 + 176 + 96 * 19, 19);
    const auto s = ReadAndWriteBack<rt::ProcedureChunk>(sid, rt::kProcedureChunkLayout);
    EXPECT_EQ(s.header.serial, 9);
    EXPECT_EQ(s.procedure.kind, rt::kProcedureSid);
    EXPECT_EQ(rt::TextOf(s.procedure.name), "DVR2");
    ExpectHandLeg(s.procedure.legs[19], 19);
}

TEST(RecordLayout, TrafficRecord) {
    // 80 bytes: five doubles (0–39), two int32 (40–47), then texts of 16, 5, 5 and 4 bytes and two
    // reserved bytes (48–79).
    HandBytes hand(80);
    hand.At<double>(0, 39.7)
        .At<double>(8, -104.6)
        .At<double>(16, 9000.0)
        .At<double>(24, 250.0)
        .At<double>(32, 240.0)
        .At<int32_t>(40, -101)
        .At<int32_t>(44, 3)
        .Text(48, "UAL1532-CALLSIGN")
        .Text(64, "B738X")
        .Text(69, "KORDX")
        .Text(74, "1215")
        .Text(78, "RV");
    const auto r = ReadAndWriteBack<rt::TrafficRecord>(hand, rt::kTrafficRecordLayout);
    EXPECT_EQ(r.latitude, 39.7);
    EXPECT_EQ(r.longitude, -104.6);
    EXPECT_EQ(r.altitude, 9000.0);
    EXPECT_EQ(r.heading, 250.0);
    EXPECT_EQ(r.speed, 240.0);
    EXPECT_EQ(r.identifier, -101);
    EXPECT_EQ(r.phase, 3);
    EXPECT_EQ(std::string(r.callSign.data(), 16), "UAL1532-CALLSIGN");
    EXPECT_EQ(std::string(r.text2.data(), 5), "B738X");
    EXPECT_EQ(std::string(r.text3.data(), 5), "KORDX");
    EXPECT_EQ(std::string(r.text4.data(), 4), "1215");
    EXPECT_EQ(r.reserved, (std::array<uint8_t, 2>{'R', 'V'}));
}

}  // namespace
