// The node wire protocol: the 36-byte datagram header, message classes and types,
// serial numbering and the version check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bytes.h"

namespace rt {

constexpr size_t kHeaderSize = 36;
constexpr int32_t kProtocolVersion = 30116;
// Every datagram stays below this size; a receiver drops anything of it or more.
constexpr size_t kReceiveBufferSize = 5000;
constexpr uint16_t kManagerPort = 9019;
constexpr int32_t kMaxSerial = 19999;
constexpr int32_t kTextAux = 150;
constexpr size_t kMaxTextChars = 111;

enum MsgClass : int32_t { kClassData = 1, kClassControl = 2 };

enum MsgType : int32_t {
    kMsgUpdate = 3,       // data
    kMsgRegister = 4,     // control, node broadcast
    kMsgAddress = 5,      // control, manager to node
    kMsgKeepAlive = 9,    // control
    kMsgFlightPlan = 10,  // data
    kMsgProfile = 11,     // data
    kMsgShutdown = 12,    // control
    kMsgText = 23,        // control
    kMsgSid = 26,         // data
    kMsgStar = 27,        // data
    kMsgLegs = 28,        // data
};

// Payload sizes that a receiver insists on.
constexpr size_t kPlanPayloadSize = 996;        // FlightPlan, Legs
constexpr size_t kProcedurePayloadSize = 2132;  // SID, STAR
constexpr size_t kProfilePayloadSize = 312;

struct DatagramHeader {
    int32_t msgClass = 0;                // byte 0
    int32_t msgType = 0;                 // byte 4
    int32_t serial = 0;                  // byte 8
    int32_t count = 0;                   // byte 12: items of an update; 1 in plan chunks
    int32_t sysError = 0;                // byte 16
    int32_t aux = 0;                     // byte 20: 150 in text messages
    int32_t length = 0;                  // byte 24: whole datagram, header included
    int32_t version = kProtocolVersion;  // byte 28
    int16_t from = 0;                    // byte 32
    int16_t to = 0;                      // byte 34
};

// The header's layout: one list of its fields for reading and writing.
inline constexpr auto kDatagramHeaderLayout = [](auto& c, auto& h) {
    c.Field(h.msgClass);
    c.Field(h.msgType);
    c.Field(h.serial);
    c.Field(h.count);
    c.Field(h.sysError);
    c.Field(h.aux);
    c.Field(h.length);
    c.Field(h.version);
    c.Field(h.from);
    c.Field(h.to);
    return c.Ok();
};
static_assert(LayoutSize<DatagramHeader>(kDatagramHeaderLayout) == kHeaderSize);

// False (the header untouched) when fewer than 36 bytes are given.
bool DecodeHeader(std::span<const uint8_t> bytes, DatagramHeader& header);
// Writes the header over the first 36 bytes; false when there are fewer.
bool EncodeHeader(const DatagramHeader& header, std::span<uint8_t> bytes);

// A whole datagram: the header (its length set to the total) and the payload.
std::vector<uint8_t> BuildDatagram(DatagramHeader header, std::span<const uint8_t> payload);

// "Update", "Address", ... for readable traces; "class c type t" when unknown.
std::string MessageName(int32_t msgClass, int32_t msgType);

// One consecutive numbering: the first Next gives 1, 19999 is followed by 0.
struct SerialCounter {
    int32_t value = 0;
    int32_t Next();
    // Steps back, so that the number of a failed send is used again.
    void Previous();
};

// The node's one counter for every datagram it sends (thread-safe).
int32_t NextSerial();
void PreviousSerial();

// True for version 30116. The first failure of the process logs the found version
// and the header's source and destination; later failures are silent.
bool ValidateMsgVersion(const DatagramHeader& header, const char* caller);
// The serial counter back at 0 and the next version failure logged again: the start
// of a node (InitUDP), with nothing of an earlier run left.
void ResetWireState();

// The receiving side of serial continuity.
struct SerialTracker {
    bool have = false;  // no datagram yet
    int32_t expected = 0;
    // True when the serial is the expected one (or the first); either way the
    // tracker moves on to the serial after it.
    bool Check(int32_t serial);
};

// Text message payload: 16-bit alarm class and a zero-terminated text cut to 111.
std::vector<uint8_t> BuildTextPayload(int alarmClass, std::string_view text);
// Reads the alarm class's low byte and the text up to its zero or the payload's end.
bool ParseTextPayload(std::span<const uint8_t> payload, int& alarmClass, std::string& text);

}  // namespace rt
