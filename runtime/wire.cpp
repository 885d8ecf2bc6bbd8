/*
 * Implements the datagram wire: headers are read and written through the shared field layout,
 * whole datagrams get their length filled in, message pairs get readable names, and text payloads
 * are built and parsed. A single process-wide state behind one mutex holds the node's send serial
 * counter and the flag that limits the wrong-version log to one report. NextSerial and
 * PreviousSerial step the counter, ValidateMsgVersion sets the flag, and ResetWireState clears
 * both when a node starts. SerialTracker is the receiving side and follows the same wrapping
 * sequence of 0..19999.
 */
#include "runtime/wire.h"

#include <algorithm>
#include <mutex>

#include "runtime/bytes.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"

namespace rt {

namespace {

// The wire's state, one per process: the node's serial counter and whether a wrong
// version was reported, both under the mutex.
struct WireState {
    SerialCounter serial;
    bool versionReported = false;
};
// Every access to g_wire in this file takes this mutex, so sending threads and the version check
// never step on each other's state.
std::mutex g_wireMutex;
WireState g_wire;

}  // namespace

bool DecodeHeader(std::span<const uint8_t> bytes, DatagramHeader& header) {
    return ReadRecord(bytes, header, kDatagramHeaderLayout);
}

bool EncodeHeader(const DatagramHeader& header, std::span<uint8_t> bytes) {
    return WriteRecord(bytes, header, kDatagramHeaderLayout);
}

std::vector<uint8_t> BuildDatagram(DatagramHeader header, std::span<const uint8_t> payload) {
    std::vector<uint8_t> out(kHeaderSize + payload.size());
    // The length counts the header as well, so a 10-byte payload gives 46. The buffer always has
    // at least 36 bytes, so the header always fits and the encode result needs no check.
    header.length = static_cast<int32_t>(out.size());
    EncodeHeader(header, out);
    std::copy(payload.begin(), payload.end(), out.begin() + kHeaderSize);
    return out;
}

std::string MessageName(int32_t msgClass, int32_t msgType) {
    struct Name {
        int32_t cls, type;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {kClassData, kMsgUpdate, "Update"},
        {kClassControl, kMsgRegister, "RegisterRequest"},
        {kClassControl, kMsgAddress, "Address"},
        {kClassControl, kMsgKeepAlive, "Keep Alive"},
        {kClassData, kMsgFlightPlan, "FlightPlan"},
        {kClassData, kMsgProfile, "Profile"},
        {kClassControl, kMsgShutdown, "Shutdown"},
        {kClassControl, kMsgText, "Text"},
        {kClassData, kMsgSid, "SID"},
        {kClassData, kMsgStar, "STAR"},
        {kClassData, kMsgLegs, "Legs"},
    };
    // The class is compared as well as the type, so a type number only gets a name when it comes
    // with its own class.
    for (const auto& n : kNames)
        if (n.cls == msgClass && n.type == msgType) return n.name;
    return Format("class %d type %d", msgClass, msgType);
}

int32_t SerialCounter::Next() {
    // The counter wraps within 0..19999: Next from 19999 gives 0, and from a fresh counter at 0 it
    // gives 1.
    value = value >= kMaxSerial ? 0 : value + 1;
    return value;
}

void SerialCounter::Previous() {
    // This is the exact inverse of Next, so 0 steps back to 19999 and a send that failed just
    // after a wrap gets its number again.
    value = value <= 0 ? kMaxSerial : value - 1;
}

int32_t NextSerial() {
    std::lock_guard<std::mutex> lock(g_wireMutex);
    return g_wire.serial.Next();
}

void PreviousSerial() {
    std::lock_guard<std::mutex> lock(g_wireMutex);
    g_wire.serial.Previous();
}

bool ValidateMsgVersion(const DatagramHeader& header, const char* caller) {
    if (header.version == kProtocolVersion) return true;
    // The flag is read and set under the lock but logged outside it, so exactly one failing caller
    // sees first as true, and SimLog runs without the wire mutex held.
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(g_wireMutex);
        first = !g_wire.versionReported;
        g_wire.versionReported = true;
    }
    if (first) {
        SimLog(Format("ValidateMsgVersion(%s) - Incorrect Version. Found: %d  Required: %d\n",
                      caller, header.version, kProtocolVersion));
        SimLog(Format("  Source: %d   Destination %d\n", header.from, header.to));
    }
    return false;
}

void ResetWireState() {
    std::lock_guard<std::mutex> lock(g_wireMutex);
    g_wire = WireState{};
}

bool SerialTracker::Check(int32_t serial) {
    bool good = !have || serial == expected;
    have = true;
    // The next expectation follows the serial just received, not the old expectation. So after a
    // gap the tracker catches up: expecting 5 and receiving 9 fails once, and then 10 is good.
    expected = serial >= kMaxSerial ? 0 : serial + 1;
    return good;
}

std::vector<uint8_t> BuildTextPayload(int alarmClass, std::string_view text) {
    text = text.substr(0, std::min(text.size(), kMaxTextChars));
    // The payload is two class bytes, then the text cut to 111 characters, then one zero byte, so
    // "ABC" gives 6 bytes.
    std::vector<uint8_t> out(2 + text.size() + 1, 0);
    StoreLE(out.data(), static_cast<int16_t>(alarmClass));
    std::copy(text.begin(), text.end(), out.begin() + 2);
    return out;
}

bool ParseTextPayload(std::span<const uint8_t> payload, int& alarmClass, std::string& text) {
    if (payload.size() < 2) return false;
    alarmClass = payload[0];
    // A payload of exactly two bytes still succeeds, with an empty text.
    auto body = payload.subspan(2);
    auto end = std::find(body.begin(), body.end(), uint8_t{0});
    text.assign(body.begin(), end);
    return true;
}

}  // namespace rt
