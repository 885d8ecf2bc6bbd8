// A node's tables and stores without sockets, in a fresh folder, with the alarm
// texts it would send collected.
#pragma once

#include <string>
#include <vector>

#include "logfixture.h"
#include "runtime/bytes.h"
#include "runtime/netnode.h"
#include "runtime/resource.h"
#include "runtime/sysframe.h"
#include "runtime/transfer.h"
#include "runtime/vartable.h"
#include "runtime/wire.h"

// Where the manager of these tests sends from.
inline constexpr plat::NetAddress kManagerSource{0x7F000001, 9019};

inline std::vector<std::string>& SentAlarms() {
    static std::vector<std::string> alarms;
    return alarms;
}

// Plan datagrams (FlightPlan, Legs, SID, STAR) stored as the receive thread stores them,
// each as from the manager.
inline void StoreAll(const std::vector<std::vector<uint8_t>>& datagrams) {
    for (auto d : datagrams) {
        rt::StoreLE<int16_t>(d.data() + 32, 2);
        switch (rt::LoadLE<int32_t>(d.data() + 4)) {
            case rt::kMsgFlightPlan:
                rt::StoreFlightPlan(d);
                break;
            case rt::kMsgLegs:
                rt::StoreLegs(d);
                break;
            case rt::kMsgSid:
                rt::StoreProcedure(d, false);
                break;
            case rt::kMsgStar:
                rt::StoreProcedure(d, true);
                break;
        }
    }
}

class NodeTables : public LogInTempDir {
  protected:
    void SetUp() override {
        LogInTempDir::SetUp();
        SentAlarms().clear();
        rt::SetAlarmSender([](int cls, std::string_view text) {
            SentAlarms().push_back(std::to_string(cls) + " " + std::string(text));
        });
        rt::RegisterSystemResource("DATAMUTEX");
        rt::RegisterSystemResource("XMTMUTEX");
        ASSERT_TRUE(rt::CreateTrafficLock());
        ASSERT_EQ(rt::InitVarTable(), 289);
        ASSERT_TRUE(rt::InitTransferStores());
        rt::ResetNetworkForTest();
        rt::SetConnectedForTest(false);
    }
    void TearDown() override {
        rt::SetAlarmSender(nullptr);
        LogInTempDir::TearDown();
    }
    // A datagram arriving from the manager's source (or another).
    static void Feed(std::span<const uint8_t> datagram,
                     const plat::NetAddress& from = kManagerSource) {
        rt::HandleDatagram(datagram, from);
    }
    bool Alarmed(const std::string& text) const {
        for (const auto& a : SentAlarms())
            if (a == text) return true;
        return false;
    }
    static size_t Count(const std::string& hay, const std::string& needle) {
        size_t n = 0;
        for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
        return n;
    }
};

// A datagram from the manager of the class and type around the payload.
inline std::vector<uint8_t> FromManager(int32_t cls, int32_t type, std::span<const uint8_t> payload,
                                        int32_t count = 0) {
    rt::DatagramHeader h;
    h.msgClass = cls;
    h.msgType = type;
    h.count = count;
    h.from = 2;
    h.to = 12;
    return rt::BuildDatagram(h, payload);
}

// Update items written by hand: index and raw value bytes.
struct RawItems {
    std::vector<uint8_t> bytes;
    int count = 0;
    RawItems& Int(int32_t index, int32_t v) { return Raw(index, &v, 4); }
    RawItems& Real(int32_t index, double v) { return Raw(index, &v, 8); }
    RawItems& Raw(int32_t index, const void* v, size_t n) {
        size_t at = bytes.size();
        bytes.resize(at + 4 + n);
        rt::StoreLE(bytes.data() + at, index);
        std::memcpy(bytes.data() + at + 4, v, n);
        ++count;
        return *this;
    }
    std::vector<uint8_t> Datagram(int countOverride = -1) const {
        return FromManager(rt::kClassData, rt::kMsgUpdate, bytes,
                           countOverride >= 0 ? countOverride : count);
    }
};
