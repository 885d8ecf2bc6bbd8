// The communications manager: the hub of the cockpit network. It answers
// registrations, keeps a table of nodes and the authoritative variable table,
// relays updates and plans between nodes and sends keep-alives.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net.h"
#include "runtime/linelimit.h"
#include "runtime/traffic.h"
#include "runtime/vartable.h"
#include "runtime/wire.h"

namespace cm {

constexpr uint32_t kKeepAliveMs = 2000;  // at least every 4 s
constexpr uint32_t kForgetMs = 15000;

struct ManagerOptions {
    bool addressGiven = false;  // else every address of the machine
    uint32_t address = 0;
    uint32_t mask = 0xFFFFFF00;  // for the broadcast listener of a given address
    uint16_t port = rt::kManagerPort;
    bool verbose = false;
};

struct NodeRecord {
    int id = 0;
    plat::NetAddress address;  // the node's monitor socket
    uint32_t lastHeard = 0;
    uint32_t lastSent = 0;
    rt::SerialCounter serial;  // one consecutive numbering per node
};

class Manager {
  public:
    // Where the manager's log lines go (the log file and standard output).
    using Logger = std::function<void(const std::string&)>;
    explicit Manager(Logger logger);

    // Binds the sockets; false (logged) when one cannot be bound.
    bool Open(const ManagerOptions& options);
    // Waits at most timeoutMs for one datagram and handles it.
    void Poll(int timeoutMs);
    // Handles one received datagram (bounds-checked whatever the bytes).
    void HandleDatagram(std::span<const uint8_t> datagram, const plat::NetAddress& from);
    // Keep-alives and forgetting silent nodes.
    void Tick();

    // Changes made by the manager itself (the scenario), sent to every node.
    bool SetInteger(int index, int value);
    bool AddInteger(int index, int delta);
    bool SetReal(int index, double value);
    bool AddReal(int index, double delta);
    bool SetText(int index, std::string_view text);
    bool SetTrafficRecord(int block, int slot, const rt::TrafficRecord& record);
    bool ClearTraffic(int block);
    void SendText(int alarmClass, std::string_view text);
    void SendShutdown();
    // A FlightPlan, Legs, SID, STAR or Profile payload of the manager's own (the
    // scenario's plan): kept for late nodes and sent to every node, as a cdu's is.
    void SendPlan(int32_t msgType, std::span<const uint8_t> payload);

    // A line for the manager's log.
    void Note(const std::string& line) { logger_(line); }

    const rt::VarTable& Table() const { return table_; }
    const std::vector<NodeRecord>& Nodes() const { return nodes_; }

  private:
    NodeRecord* FindNode(int id);
    // A registration, or a keep-alive (which names the node's address too). A node
    // not known yet is registered: it gets the Address and the whole state. A node id
    // that another address holds is refused with a warning. True when the datagram
    // goes on to be handled as the node's.
    bool Claim(const rt::DatagramHeader& h, std::span<const uint8_t> payload,
               const plat::NetAddress& from);
    void ApplyUpdate(const rt::DatagramHeader& h, std::span<const uint8_t> payload);
    void KeepPlan(const rt::DatagramHeader& h, std::span<const uint8_t> payload);
    void SendTo(NodeRecord& node, int32_t cls, int32_t type, int32_t count,
                std::span<const uint8_t> payload, int32_t aux = 0);
    void SendToAll(int32_t cls, int32_t type, int32_t count, std::span<const uint8_t> payload,
                   int except = -1, int32_t aux = 0);
    void SendState(NodeRecord& node);
    void SendEntry(const rt::VarEntry& entry);
    std::span<uint8_t, rt::kTrafficBlockSize> Block(int index);
    void Trace(const char* dir, const rt::DatagramHeader& h, std::span<const uint8_t> payload);
    void Log(const std::string& line) { logger_(line); }

    Logger logger_;
    ManagerOptions options_;
    plat::UdpSocket socket_;
    plat::UdpSocket broadcastSocket_;  // registrations, when bound to one address
    std::vector<NodeRecord> nodes_;
    rt::VarTable table_;
    rt::TrafficBlocks traffic_{};
    // The last plans held, as they arrived: three chunks each, procedures, profile.
    std::array<std::optional<std::vector<uint8_t>>, 3> planChunks_, legChunks_;
    std::optional<std::vector<uint8_t>> sid_, star_, profile_;
    // Lines that any sender can repeat at will, one kind each.
    struct Limits {
        rt::LineLimit oversized{"Oversized datagram dropped"}, tooShort{"Short datagram dropped"},
            version{"Datagram of another version dropped"}, invalid{"Invalid registration dropped"},
            claimed{"Warning: a node id claimed from two addresses"},
            items{"Update with unreadable items"}, planSize{"Plan of a wrong size dropped"},
            text{"Text from a node", 4 * rt::kLineBurst};
    } limits_;
};

}  // namespace cm
