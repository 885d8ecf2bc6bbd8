// The datagram header, serial numbering, the version check and text payloads.
#include "runtime/wire.h"

#include <gtest/gtest.h>

#include "logfixture.h"
#include "runtime/bytes.h"

namespace {

// The header is eight little-endian int32 words followed by two int16 fields, 36 bytes in all, so
// decoding 35 bytes fails.
TEST(Wire, HeaderFieldsLieAtTheirOffsets) {
    rt::DatagramHeader h;
    h.msgClass = 2;
    h.msgType = 23;
    h.serial = 19999;
    h.count = -7;
    h.sysError = 11;
    h.aux = 150;
    h.length = 4999;
    h.version = 30116;
    h.from = 29;
    h.to = 2;
    std::array<uint8_t, rt::kHeaderSize> b{};
    ASSERT_TRUE(rt::EncodeHeader(h, b));
    const int32_t words[] = {2, 23, 19999, -7, 11, 150, 4999, 30116};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rt::LoadLE<int32_t>(b.data() + 4 * i), words[i]) << i;
    EXPECT_EQ(rt::LoadLE<int16_t>(b.data() + 32), 29);
    EXPECT_EQ(rt::LoadLE<int16_t>(b.data() + 34), 2);

    rt::DatagramHeader back;
    ASSERT_TRUE(rt::DecodeHeader(b, back));
    EXPECT_EQ(back.serial, 19999);
    EXPECT_EQ(back.count, -7);
    EXPECT_EQ(back.from, 29);
    EXPECT_FALSE(rt::DecodeHeader(std::span<const uint8_t>(b).first(35), back));
}

TEST(Wire, BuildDatagramSetsTheTotalLength) {
    const uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A default header with an 8-byte payload gives 36 + 8 = 44, and the total is written into the
    // length word at byte 24.
    auto d = rt::BuildDatagram(rt::DatagramHeader{}, payload);
    ASSERT_EQ(d.size(), 44u);
    EXPECT_EQ(rt::LoadLE<int32_t>(d.data() + 24), 44);
    EXPECT_EQ(d[43], 8);
}

// The counter counts 1 to 19999 and then 0. Previous from 0 goes back to 19999.
TEST(Wire, SerialsWrapAfter19999AndStepBack) {
    rt::SerialCounter c;
    EXPECT_EQ(c.Next(), 1);
    c.value = 19998;
    EXPECT_EQ(c.Next(), 19999);
    EXPECT_EQ(c.Next(), 0);
    c.Previous();
    EXPECT_EQ(c.value, 19999);
    // A failed send gives its number back: the next datagram carries it again.
    int32_t first = rt::NextSerial();
    rt::PreviousSerial();
    EXPECT_EQ(rt::NextSerial(), first);
}

// The first check sets the expectation. After 19999 the tracker expects 0. A jump to 5 reports a
// gap but resynchronises, so 6 is accepted.
TEST(Wire, TrackerResynchronisesAndWraps) {
    rt::SerialTracker t;
    EXPECT_TRUE(t.Check(19998));  // the first datagram sets the expectation
    EXPECT_TRUE(t.Check(19999));
    EXPECT_EQ(t.expected, 0);
    EXPECT_TRUE(t.Check(0));
    EXPECT_FALSE(t.Check(5));
    EXPECT_TRUE(t.Check(6));
}

// Resets the wire state so the "logged once" version flag starts clear in each test.
class WireLog : public LogInTempDir {
  protected:
    void SetUp() override {
        LogInTempDir::SetUp();
        rt::ResetWireState();
    }
};

TEST_F(WireLog, WrongVersionIsLoggedOnce) {
    rt::DatagramHeader h;
    h.version = 30115;
    h.from = 2;
    h.to = 12;
    EXPECT_FALSE(rt::ValidateMsgVersion(h, "Update"));
    // A second wrong version is refused but not logged again, even under another caller name.
    EXPECT_FALSE(rt::ValidateMsgVersion(h, "Text"));
    h.version = 30116;
    // The required version is 30116.
    EXPECT_TRUE(rt::ValidateMsgVersion(h, "Text"));
    std::string log = Log();
    const std::string line =
        "ValidateMsgVersion(Update) - Incorrect Version. Found: 30115  Required: 30116\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_NE(log.find("  Source: 2   Destination 12\n"), std::string::npos);
    EXPECT_EQ(log.find("ValidateMsgVersion(Text)"), std::string::npos);
}

TEST(Wire, TextPayloadIsCutAndReadWithinItsBytes) {
    // The class takes 2 bytes and the text is cut to 111 characters plus a terminator: 200 x's
    // give 2 + 111 + 1 = 114 bytes.
    auto p = rt::BuildTextPayload(0x0203, std::string(200, 'x'));
    ASSERT_EQ(p.size(), 2u + 111u + 1u);
    EXPECT_EQ(p.back(), 0);
    int cls = 0;
    std::string text;
    ASSERT_TRUE(rt::ParseTextPayload(p, cls, text));
    // 0x0203 comes back as 3.
    EXPECT_EQ(cls, 3);  // only the low byte counts
    EXPECT_EQ(text.size(), 111u);
    // No terminator inside the payload: the text ends with the bytes.
    const uint8_t raw[] = {1, 0, 'a', 'b'};
    // The bytes 1, 0 form the class; what follows is the text.
    ASSERT_TRUE(rt::ParseTextPayload(raw, cls, text));
    EXPECT_EQ(text, "ab");
    // A single byte cannot hold the 2-byte class, so parsing fails.
    EXPECT_FALSE(rt::ParseTextPayload(std::span<const uint8_t>(raw).first(1), cls, text));
}

}  // namespace
