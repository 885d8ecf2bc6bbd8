/*
 * Runs the process's UDP network node. A monitor thread broadcasts registration requests until a
 * manager answers with an Address message. A receive thread checks each datagram (header, source,
 * sender id, serial) and dispatches it. Once connected, the node sends to the manager through
 * SimComXmt under the XMTMUTEX resource. The monitor thread sends keep-alives every 4 s and
 * disconnects after 15 s of silence. All run state lives in a NodeState that NewRun recreates, so
 * InitUDP must come before sending and EndUDP stops both threads.
 */
#include "runtime/netnode.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/net.h"
#include "platform/process.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/linelimit.h"
#include "runtime/report.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"
#include "runtime/startup.h"
#include "runtime/sysframe.h"
#include "runtime/transfer.h"
#include "runtime/vartable.h"

namespace rt {

namespace {

// The node's state, one per process: everything of a run, so that nothing of an
// earlier run carries over into the next; what the program gives before the start
// is kept apart (NodeModule).
struct NodeState {
    plat::WindowHandle window = nullptr;
    uint16_t monitorPort = DefaultMonitorPort;
    // Atomic because both threads and the program's own senders read it.
    std::atomic<int> nodeId{0};
    int major = ProtocolMajor;
    int version = ProgramVersion;
    std::string selectedIp, selectedMask;

    plat::UdpSocket monitorSocket;
    plat::UdpSocket broadcastSocket;
    // Subnet broadcast address at the manager's port, computed once in InitUDP; haveBroadcast says
    // whether it and its socket are usable.
    plat::NetAddress broadcastAddress;
    bool haveBroadcast = false;
    plat::UdpSocket managerSocket;
    // Set only after the manager socket is open, so SimComXmt can test it without the link mutex.
    std::atomic<bool> managerSocketCreated{false};

    // The link to the manager. The mutex guards where the node sends (the manager's
    // address), where the manager's datagrams come from (its source), when it was
    // last heard, and every change of `connected`; it is held for a few assignments
    // only. Only a valid Address connects the node (the receive thread) and only
    // silence disconnects it (the monitor thread).
    std::mutex linkMutex;
    plat::NetAddress managerAddress;
    plat::NetAddress managerSource;
    std::string managerIp;
    // Tick count in ms; it is compared by unsigned subtraction, so the wrap of the 32-bit counter
    // does not end a link.
    uint32_t lastHeard = 0;
    std::atomic<bool> connected{false};
    // Polled by both threads; once set it stays set for the rest of the run.
    std::atomic<bool> stop{false};
    std::thread receiveThread, monitorThread;

    std::array<uint8_t, kReceiveBufferSize> received{};  // receive thread only
    SerialTracker tracker;                               // receive thread only
    std::mutex statsMutex;
    // Guarded by statsMutex; GetNetStats returns a copy.
    NetStats stats;

    // Each of these logs only the first event of its kind per run.
    ReportedOnce onceForeign, onceOversize, onceShort;
    // Lines that any sender can repeat at will, one kind each.
    LineLimit limitEmpty{"GetUdpMsg() - BR == 0"}, limitError{"GetUdpMsg() - BR < 0"},
        limitSerial{"Serial Error"}, limitForeign{"GetUdpMsg() - Foreign address"},
        limitBadAddress{"Invalid ADR MSg received. (Ignored)"},
        limitText{"Msg From", 4 * kLineBurst};
};

struct NodeModule {
    // Given by the program before the start.
    std::atomic<ShutdownPoster> shutdownPoster{nullptr};
    std::atomic<ReceiveObserver> observer{nullptr};
    // The first run takes the state as the process made it, since a program's threads
    // may already ask it while the node starts (the flipdeck's board thread asks
    // Connected); every later run makes it anew.
    std::optional<NodeState> state{std::in_place};
    // False until the first NewRun; it decides whether the state is kept as the process built it
    // or made anew.
    bool used = false;
};
NodeModule g_node;

// Each call returns the current run's state; NewRun replaces it, so the threads of a run must be
// joined first.
NodeState& Node() {
    return *g_node.state;
}

// Looked up by name on every call; InitUDP registers it.
ResourceHandle XmtMutex() {
    return FindSystemResource("XMTMUTEX");
}

void Complain(const std::string& text) {
    SimLog(text);
    ConsolePrint(text);
}

template <typename F>
void WithStats(F f) {
    NodeState& n = Node();
    std::lock_guard<std::mutex> lock(n.statsMutex);
    f(n.stats);
}

void CountDropped() {
    WithStats([](NetStats& s) { ++s.dropped; });
}

// Installed as the alarm sender by InitUDP and removed by EndUDP.
void SendAlarmText(int alarmClass, std::string_view text) {
    SendTextMessage(Node().nodeId.load(), alarmClass, text);
}

// With no poster installed the node posts a quit message with code 0 instead.
void PostShutdown() {
    ShutdownPoster poster = g_node.shutdownPoster.load();
    if (poster != nullptr)
        poster(Node().window);
    else
        PostQuit(0);
}

// Points the manager socket at (ip, port), opening it the first time; the caller
// holds the link mutex.
bool AimManagerSocket(const std::string& ip, int port) {
    // On any failure nothing of the link changes. The socket is opened only the first time; later
    // calls just re-aim it, and managerIp keeps at most 127 characters.
    NodeState& n = Node();
    uint32_t bits = 0;
    if (!plat::ParseIpv4(ip, bits) || port <= 0 || port > 65535 ||
        (!n.managerSocketCreated.load() && !n.managerSocket.Open())) {
        SimLog("CreateNodeDBConnection() - Simulator Socket Open Failure\n");
        return false;
    }
    n.managerIp = ip.substr(0, 127);
    n.managerAddress = {bits, static_cast<uint16_t>(port)};
    n.managerSocketCreated.store(true);
    return true;
}

// An Address names the manager by a dotted IPv4 address and a port 1..65535.
bool ReadAddress(std::span<const uint8_t> payload, std::string& ip, int& port) {
    std::string text(payload.begin(), payload.end());
    text.resize(std::strlen(text.c_str()));
    char word[100] = {};
    uint32_t bits = 0;
    if (std::sscanf(text.c_str(), "%99s %d", word, &port) != 2 || !plat::ParseIpv4(word, bits) ||
        port <= 0 || port > 65535)
        return false;
    ip = word;
    return true;
}

enum class Joined { Already, Failed, Now, Moved };

// The one place where the node becomes connected: the manager socket points at the
// address of the Address message, and from now on only datagrams from the address
// that sent it count (the manager's source).
Joined Join(const std::string& ip, int port, const plat::NetAddress& from) {
    // A second Address while connected changes nothing. Moved means an earlier link of this run
    // aimed elsewhere. lastHeard is set here so the 15 s silence is counted from joining.
    NodeState& n = Node();
    std::lock_guard<std::mutex> lock(n.linkMutex);
    if (n.connected.load()) return Joined::Already;
    const bool had = n.managerSocketCreated.load();
    const plat::NetAddress before = n.managerAddress;
    if (!AimManagerSocket(ip, port)) return Joined::Failed;
    n.managerSource = from;
    n.lastHeard = plat::TickCount();
    n.connected.store(true);
    return had && before != n.managerAddress ? Joined::Moved : Joined::Now;
}

void HandleAddress(const DatagramHeader& h, std::span<const uint8_t> payload,
                   const plat::NetAddress& from) {
    // The version is checked before the reply is counted. A malformed payload sets the system
    // error, and a rate-limited answer goes out with alarm class 2.
    if (!ValidateMsgVersion(h, "Address")) return;
    WithStats([](NetStats& s) { ++s.addressReplies; });
    std::string ip;
    int port = 0;
    if (!ReadAddress(payload, ip, port)) {
        SetSysError(kErrBadMessage);
        if (AdmitLine(Node().limitBadAddress)) {
            SendTextMessage(Node().nodeId.load(), 2, "Invalid ADR message (Ignored)");
            SimLog("Invalid ADR MSg received. (Ignored)\n");
        }
        return;
    }
    if (DebugOn(DebugTopic::Coms))
        SimLog(Format("GetUdpMsg() - Received address from DB Node: %s  Port: %d\n", ip.c_str(),
                      port));
    switch (Join(ip, port, from)) {
        case Joined::Already:
            if (DebugOn(DebugTopic::Coms)) SimLog("GetUdpMsg() - Already connected.\n");
            return;
        case Joined::Failed:
            SimLog("GetUdpMsg() - CreateNodeDBConnection() failure\n");
            return;
        case Joined::Moved:
            SimLog("GetUdpMsg() - ComMgr has moved; following it\n");
            break;
        case Joined::Now:
            break;
    }
    // Sent with alarm class 1 and logged only for a new or moved link, not for Already.
    std::string connected = Format("Connected from IP: %s", ip.c_str());
    SendTextMessage(Node().nodeId.load(), 1, connected);
    SimLog(connected + "\n");
    SimLog("GetUdpMsg() - Connected to ComMgr (3)\n");
    SimLog(Format("ComMgr   IP: %s\n", ip.c_str()));
    SimLog(Format("ComMgr Port: %d\n", port));
}

// Data handlers receive the whole datagram, header included; control handlers get only the
// payload. Unknown types in either class are ignored.
void Dispatch(const DatagramHeader& h, std::span<const uint8_t> datagram,
              const plat::NetAddress& from) {
    const auto payload = datagram.subspan(kHeaderSize);
    if (h.msgClass == kClassControl) {
        switch (h.msgType) {
            // Shutdown is the only control message acted on without a version check.
            case kMsgShutdown:
                SimLog("Shutdown Message Received\n");
                PostShutdown();
                return;
            case kMsgText: {
                if (!ValidateMsgVersion(h, "Text")) return;
                int alarmClass = 0;
                std::string text;
                if (ParseTextPayload(payload, alarmClass, text) && AdmitLine(Node().limitText))
                    SimLog(Format("Msg From: %d  Alarm Class: %d  Msg: %s\n", h.from, alarmClass,
                                  text.c_str()));
                return;
            }
            case kMsgKeepAlive:
                if (!ValidateMsgVersion(h, "GetUdpMsg")) return;
                if (DebugOn(DebugTopic::Coms)) SimLog("GetUdpMsg() - Keep Alive Received\n");
                return;
            case kMsgAddress:
                HandleAddress(h, payload, from);
                return;
        }
        return;
    }
    if (h.msgClass != kClassData) return;
    switch (h.msgType) {
        case kMsgUpdate:
            if (ValidateMsgVersion(h, "Update")) ParseStdUpdate(datagram);
            return;
        case kMsgProfile:
            StoreProfile(datagram);
            return;
        case kMsgFlightPlan:
            StoreFlightPlan(datagram);
            return;
        case kMsgLegs:
            StoreLegs(datagram);
            return;
        case kMsgSid:
            StoreProcedure(datagram, false);
            return;
        case kMsgStar:
            StoreProcedure(datagram, true);
            return;
    }
}

// A control datagram of the node whose payload is the format filled with the
// node's address, monitor port, protocol major and version (no terminating zero).
std::vector<uint8_t> NodeTextDatagram(int32_t type, const char* format, int32_t& serial) {
    NodeState& n = Node();
    DatagramHeader h;
    h.msgClass = kClassControl;
    h.msgType = type;
    h.serial = serial = NextSerial();
    h.from = static_cast<int16_t>(n.nodeId.load());
    h.to = ManagerNodeId;
    const std::string text =
        Format(format, n.selectedIp.c_str(), n.monitorPort, n.major, n.version);
    return BuildDatagram(
        h, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// What a datagram's source is to the link.
enum class Link { Unconnected, Manager, Foreign };

Link LinkOf(const plat::NetAddress& from) {
    NodeState& n = Node();
    std::lock_guard<std::mutex> lock(n.linkMutex);
    // Unconnected lets the caller admit only Address and Shutdown; otherwise the source is
    // compared with the Address sender saved by Join.
    if (!n.connected.load()) return Link::Unconnected;
    return from == n.managerSource ? Link::Manager : Link::Foreign;
}

// A datagram from the manager's source is a sign of life.
void Heard(const plat::NetAddress& from) {
    NodeState& n = Node();
    std::lock_guard<std::mutex> lock(n.linkMutex);
    if (n.connected.load() && from == n.managerSource) n.lastHeard = plat::TickCount();
}

std::string ForeignLine(const plat::NetAddress& from) {
    NodeState& n = Node();
    plat::NetAddress source;
    {
        std::lock_guard<std::mutex> lock(n.linkMutex);
        source = n.managerSource;
    }
    return Format(
        "GetUdpMsg() - Foreign address %s port %d dropped (ComMgr sends from %s port %d)\n",
        plat::Ipv4Text(from.ip).c_str(), from.port, plat::Ipv4Text(source.ip).c_str(), source.port);
}

// GetUDPMsg waits at most 250 ms (scaled), so the stop flag is noticed within about that time.
void ReceiveThread() {
    while (!Node().stop.load()) GetUDPMsg();
    SimLog("Stopping UDP thread\n");
}

// Ends a link whose manager has been silent for 15 s; true when it did.
bool DisconnectWhenSilent(uint32_t now) {
    NodeState& n = Node();
    std::lock_guard<std::mutex> lock(n.linkMutex);
    if (!n.connected.load() || now - n.lastHeard < NetPeriodMs(15000)) return false;
    n.connected.store(false);
    return true;
}

// Wakes every 300 ms (scaled). It logs connect transitions once each, sends keep-alives every 4 s
// while connected, and broadcasts a registration every 5 s while unconnected.
void MonitorThread() {
    NodeState& n = Node();
    const uint32_t start = plat::TickCount();
    uint32_t lastKeepAlive = start, lastRegistration = start;
    bool wasConnected = false;
    while (true) {
        if (n.stop.load()) {
            SimLog("Stopping monitor thread.\n");
            return;
        }
        const uint32_t now = plat::TickCount();
        if (DisconnectWhenSilent(now)) {
            SimLog("Monitor(1) - Disconnected\n");
            if (DebugOn(DebugTopic::Console)) ConsolePrint("Monitor(1) - Disconnected\n");
            WithStats([](NetStats& s) { ++s.disconnections; });
        }
        const bool connected = n.connected.load();
        if (connected && !wasConnected) {
            SimLog("Monitor(1) - Connected\n");
            if (DebugOn(DebugTopic::Console)) ConsolePrint("Monitor(1) - Connected\n");
        }
        wasConnected = connected;
        if (connected && now - lastKeepAlive >= NetPeriodMs(4000)) {
            lastKeepAlive = now;
            if (DebugOn(DebugTopic::Coms)) SimLog("MonitorThread() - Sending KEEP ALIVE\n");
            int32_t serial = 0;
            auto d = NodeTextDatagram(kMsgKeepAlive, " %s %d %d %d", serial);
            if (SimComXmt(d) != 0) {
                // Hands the unused serial back so that the next datagram takes it.
                PreviousSerial();
                SimLog(Format("MonitorThread() - Send Error. Serial: %d\n", serial));
            }
        }
        if (!connected && now - lastRegistration >= NetPeriodMs(5000)) {
            lastRegistration = now;
            RegisterRequest();
            // Resetting lastKeepAlive delays the first keep-alive after connecting by at least 4 s
            // from the last registration.
            lastKeepAlive = now;
        }
        FlushLineLimits();
        plat::SleepMs(NetPeriodMs(300));
    }
}

// What the table asks of the node.
constexpr TableLink kTableLink{&Connected, &SimComXmt, &NetworkStopped, &SetNetworkStop};

// A new run: the node's state as at the start of the process (the program's shutdown
// poster and receive observer stay), the wire's serials afresh, the table linked.
void NewRun() {
    // Joins any running threads before the state is replaced. Only runs after the first build a
    // fresh NodeState, while the shutdown poster and observer stay in g_node.
    if (Node().receiveThread.joinable() || Node().monitorThread.joinable()) EndUDP();
    if (g_node.used) g_node.state.emplace();
    g_node.used = true;
    ResetWireState();
    SetTableLink(&kTableLink);
}

// Binds to the selected IP and monitor port; a bind failure also shows a box naming another
// running copy as the likely cause.
bool OpenMonitorSocket() {
    NodeState& n = Node();
    SimLog(Format("Monitor Port is %d\n", n.monitorPort));
    if (!n.monitorSocket.Open()) {
        SimLog("InitUdp() - Error creating monitor socket.\n");
        return false;
    }
    uint32_t ip = 0;
    if (!plat::ParseIpv4(n.selectedIp, ip)) {
        SimLog("InitUdp() - Bad address\n");
        return false;
    }
    if (!n.monitorSocket.Bind(ip, n.monitorPort)) {
        Complain("InitUdp() - Monitor socket bind error\n");
        ShowMessage(n.window,
                    "Bind Error: Check for another copy of this program executing. Exiting.",
                    "Error");
        return false;
    }
    return true;
}

}  // namespace

// The scale comes from COCKPIT_NET_TIME_SCALE, read once per process. Only values in (0, 100] are
// used, otherwise 1, and the result is at least 1 ms. For example, 4000 ms at scale 0.01 gives 40.
uint32_t NetPeriodMs(uint32_t ms) {
    static const double scale = [] {
        const char* s = std::getenv("COCKPIT_NET_TIME_SCALE");
        double v = s != nullptr ? std::atof(s) : 0.0;
        return v > 0.0 && v <= 100.0 ? v : 1.0;
    }();
    double scaled = ms * scale;
    return scaled < 1.0 ? 1u : static_cast<uint32_t>(scaled);
}

bool GetNetMaskAndIp(const char* ip, const char* mask, std::string& selectedIp,
                     std::string& selectedMask) {
    std::string host;
    if (plat::HostName(host))
        SimLog(Format("Hostname: %s\n", host.c_str()));
    else
        SimLog("InitUdp() - gethostname failure");
    // A configured mask wins over both the default and any mask derived from the address.
    const bool maskConfigured = mask != nullptr && mask[0] != '\0';
    // The node keeps at most 24 characters of each text.
    selectedMask = std::string(maskConfigured ? mask : "255.255.255.0").substr(0, 24);
    // A configured address is taken as given, at most 24 characters, without resolving the host.
    if (ip != nullptr && ip[0] != '\0') {
        selectedIp = std::string(ip).substr(0, 24);
        return true;
    }
    std::string official;
    std::vector<std::string> addresses;
    if (!plat::ResolveHost(host, official, addresses)) {
        SimLog("InitUdp() - gethostbyname() failure\n");
        return false;
    }
    SimLog(Format("Official name: %s\n", official.c_str()));
    struct Rule {
        const char* prefix;
        const char* mask;
    };
    static constexpr Rule kRules[] = {
        {"192.", "255.255.255.0"}, {"172.", "255.255.0.0"}, {"10.", "255.0.0.0"}};
    for (const std::string& a : addresses) {
        SimLog(Format("Available HostIP: %s\n", a.c_str()));
        for (const Rule& r : kRules) {
            if (a.rfind(r.prefix, 0) != 0) continue;
            SimLog(Format("Non-routable network selected - IP: %s\n", a.c_str()));
            if (!maskConfigured) selectedMask = r.mask;
            if (std::strcmp(r.prefix, "10.") == 0)
                SimLog(Format("NetMask is: %s\n", selectedMask.c_str()));
            selectedIp = a;
            return true;
        }
    }
    SimLog("Unable to find valid IP Address\n");
    return false;
}

int InitUDP(plat::WindowHandle window, uint16_t monitorPort, int nodeId, const char* ip,
            const char* mask, int protocolMajor, int version) {
    if (ip == nullptr) {
        SimLog("InitUDP() - NULL IP Ptr\n");
        plat::ExitProcess(1567);
    }
    if (mask == nullptr) {
        SimLog("InitUDP() - NULL UserMask Ptr\n");
        plat::ExitProcess(1568);
    }
    if (std::strcmp(ip, "0.0.0.0") == 0) {
        SimLog("InitUDP() - Invalid IP: 0.0.0.0\n");
        plat::ExitProcess(1569);
    }
    NewRun();
    NodeState& n = Node();
    n.window = window;
    n.major = protocolMajor;
    n.version = version;
    n.nodeId.store(nodeId);
    SetAlarmSender(&SendAlarmText);

    const int defined = InitVarTable();
    SimLog(Format("InitUdp() - Vars Initialized: %d, DB Size: %d\n", defined, STD_VAR_COUNT));
    SimLog(Format("InitUdp() - DBS: %d\n", static_cast<int>(sizeof(VarTable))));

    n.monitorPort = monitorPort;
    SetMonitorPort(monitorPort);

    // The data and xmt resources, traffic lock and transfer stores must all exist before the
    // receive thread can store data.
    if (RegisterSystemResource("DATAMUTEX") == nullptr) {
        SimLog("InitUDP() - failure to create data mutex\n");
        return -1;
    }
    SimLog("InitUdp() - DataMutex has been created\n");
    if (!CreateTrafficLock()) {
        SimLog("InitUDP() - failure to create traffic mutex\n");
        return -1;
    }
    if (RegisterSystemResource("XMTMUTEX") == nullptr) {
        SimLog("InitUDP() - failure to create xmt mutex\n");
        return -1;
    }
    if (!InitTransferStores()) {
        SimLog("InitUDP() - failure to create profile mutex\n");
        return -1;
    }

    if (!GetNetMaskAndIp(ip, mask, n.selectedIp, n.selectedMask)) {
        SimLog("InitUDP() - GetNetMaskAndIp FAILED\n");
        return -1;
    }
    SimLog(Format("  Selected IP: %s\n", n.selectedIp.c_str()));
    SimLog(Format("Selected Mask: %s\n", n.selectedMask.c_str()));

    if (!OpenMonitorSocket()) {
        // The node stays without a network; the program runs on unconnected.
        n.monitorSocket.Close();
        return -1;
    }

    // The broadcast socket is made before the threads that use it start.
    if (n.selectedIp.empty()) plat::ExitProcess(8122);
    if (n.selectedMask.empty()) plat::ExitProcess(7277);
    uint32_t ipBits = 0, maskBits = 0;
    plat::ParseIpv4(n.selectedIp, ipBits);
    plat::ParseIpv4(n.selectedMask, maskBits);
    n.broadcastAddress = {(ipBits & maskBits) | ~maskBits, kManagerPort};
    ConsolePrint(
        Format("\nBroadcast Address: %s\n", plat::Ipv4Text(n.broadcastAddress.ip).c_str()));
    if (!n.broadcastSocket.Open() || !n.broadcastSocket.EnableBroadcast()) {
        SimLog("InitBroadcast() - Broadcast Socket Open Failure\n");
        n.broadcastSocket.Close();
        n.monitorSocket.Close();
        return -1;
    }
    n.haveBroadcast = true;

    // The threads start only after every socket is ready, since the monitor thread broadcasts
    // registrations at once.
    n.receiveThread = std::thread(ReceiveThread);
    n.monitorThread = std::thread(MonitorThread);
    SimLog("Network successfully initialized.\n");
    SimLog(Format("UDP services ver. %d.%03d successfully initialized\n", protocolMajor, version));
    return 0;
}

// The stop flag is set before joining, and each thread ends its current wait. The alarm sender is
// removed after the threads end, and the flag stays set until the next run's fresh state.
void EndUDP() {
    NodeState& n = Node();
    n.stop.store(true);
    if (n.receiveThread.joinable()) n.receiveThread.join();
    if (n.monitorThread.joinable()) n.monitorThread.join();
    FlushLineLimits(true);
    SetAlarmSender(nullptr);
    n.connected.store(false);
    n.haveBroadcast = false;
    n.broadcastSocket.Close();
    n.monitorSocket.Close();
}

// Rewrites to, from, version, system error and length in the caller's buffer. The manager address
// is copied under the link mutex before the send. It returns -1 when unconnected, when the socket
// is missing or when the header is too short, -2 on a send error and 0 when sent.
int SimComXmt(std::span<uint8_t> datagram) {
    NodeState& n = Node();
    if (!n.connected.load()) {
        SimLog("SimComXmt() - Rejecting message\n");
        return -1;
    }
    if (!n.managerSocketCreated.load()) {
        SimLog("SimComXmt() - Bad NodeSocket\n");
        return -1;
    }
    DatagramHeader h;
    if (!DecodeHeader(datagram, h)) return -1;
    plat::NetAddress to;
    {
        std::lock_guard<std::mutex> lock(n.linkMutex);
        to = n.managerAddress;
    }
    const bool locked = GetResource(XmtMutex(), "SimComXmt()");
    h.to = ManagerNodeId;
    h.from = static_cast<int16_t>(n.nodeId.load());
    h.version = kProtocolVersion;
    h.sysError = SysError();
    h.length = static_cast<int32_t>(datagram.size());
    EncodeHeader(h, datagram);
    const int sent = n.managerSocket.SendTo(to, datagram);
    if (locked) ReleaseResource(XmtMutex(), "SimComXmt()");
    if (sent < 0) {
        SimLog("Client send error\n");
        return -2;
    }
    return 0;
}

// Unlike SimComXmt it keeps the header's to, from and length and only refreshes the system error;
// a length mismatch is logged, not corrected.
void Broadcast(std::span<uint8_t> datagram) {
    NodeState& n = Node();
    ResourceHandle xmt = XmtMutex();
    if (!GetResource(xmt, "Broadcast()")) {
        SimLog("Broadcast() - get resource failed\n");
        return;
    }
    DatagramHeader h;
    if (!n.haveBroadcast || !DecodeHeader(datagram, h)) {
        SimLog("Broadcast() - NULL Socket Ptr\n");
        ReleaseResource(xmt, "Broadcast()");
        return;
    }
    if (h.length != static_cast<int32_t>(datagram.size()))
        SimLog("Broadcast() - MsgBytes != Length\n");
    h.sysError = SysError();
    EncodeHeader(h, datagram);
    const int sent = n.broadcastSocket.SendTo(n.broadcastAddress, datagram);
    if (sent < 1)
        SimLog("Broadcast() - Broadcast send error\n");
    else if (sent != static_cast<int>(datagram.size()))
        SimLog("BroadCast() - Not all characters sent\n");
    ReleaseResource(xmt, "Broadcast()");
}

void SendTextMessage(int /*nodeId*/, int alarmClass, std::string_view text) {
    DatagramHeader h;
    h.msgClass = kClassControl;
    h.msgType = kMsgText;
    h.aux = kTextAux;
    // The serial is handed back on failure, as in the monitor thread's keep-alive.
    h.serial = NextSerial();
    h.from = static_cast<int16_t>(Node().nodeId.load());
    h.to = ManagerNodeId;
    auto d = BuildDatagram(h, BuildTextPayload(alarmClass, text));
    if (SimComXmt(d) != 0) {
        PreviousSerial();
        SimLog(Format("SendTextMessage() - Send Error. Serial: %d\n", h.serial));
    }
}

void RegisterRequest() {
    WithStats([](NetStats& s) { ++s.registrations; });
    if (DebugOn(DebugTopic::Coms)) Complain("Registering\n");
    int32_t serial = 0;
    // The registration text ends in a newline, unlike the keep-alive's.
    auto d = NodeTextDatagram(kMsgRegister, "%s %d %d %d\n", serial);
    Broadcast(d);
    if (DebugOn(DebugTopic::Coms)) SimLog("Requesting DB Address\n");
}

// Only aims the manager socket; the node is not connected and no source is recorded, so incoming
// datagrams still count as unconnected.
bool CreateNodeDBConnection(const char* ip, int port) {
    std::lock_guard<std::mutex> lock(Node().linkMutex);
    return AimManagerSocket(ip != nullptr ? ip : "", port);
}

void GetUDPMsg() {
    NodeState& n = Node();
    plat::NetAddress from;
    const int got =
        n.monitorSocket.ReceiveFrom(n.received, &from, static_cast<int>(NetPeriodMs(250)));
    if (got == plat::kReceiveTimedOut) return;
    // A result of the full buffer size is treated as oversized, because the datagram may have been
    // cut short.
    if (got >= static_cast<int>(kReceiveBufferSize)) {
        // Dropped: one oversized datagram does not stop the network.
        if (n.onceOversize.First())
            SimLog(Format("GetUDPMsg() - Buffer over run on DGRAM. Length = %d\n", got));
        CountDropped();
        return;
    }
    if (got < 0) {
        SimLogLimited(n.limitError, "GetUdpMsg() - BR < 0\n");
        // The pause keeps a lasting socket error from spinning the thread.
        plat::SleepMs(NetPeriodMs(250));
        return;
    }
    if (got == 0) {
        SimLogLimited(n.limitEmpty, "GetUdpMsg() - BR == 0\n");
        return;
    }
    HandleDatagram(std::span<const uint8_t>(n.received.data(), static_cast<size_t>(got)), from);
}

// The checks run in order: header, source, sender id, serial, then the unconnected filter. A
// serial error is logged and counted, but the datagram is still handled. The observer sees the
// payload after Dispatch.
void HandleDatagram(std::span<const uint8_t> datagram, const plat::NetAddress& from) {
    NodeState& n = Node();
    if (datagram.size() >= kReceiveBufferSize) return;
    WithStats([](NetStats& s) {
        // The counter restarts at 1 after 9999 and clears the serial error count with it.
        if (++s.received > 9999) {
            s.received = 1;
            s.serialErrors = 0;
        }
    });
    DatagramHeader h;
    if (!DecodeHeader(datagram, h)) {
        if (n.onceShort.First())
            SimLog(Format("GetUDPMsg() - Datagram shorter than its header: %d\n",
                          static_cast<int>(datagram.size())));
        CountDropped();
        return;
    }
    // While connected only the manager's source counts; before anything else, so that
    // a stranger can neither order a shutdown nor upset the serial numbering.
    const Link link = LinkOf(from);
    if (link == Link::Foreign) {
        if (AdmitLine(n.limitForeign)) SimLog(ForeignLine(from));
        CountDropped();
        return;
    }
    if (h.from != ManagerNodeId) {
        // Dropped: a stray datagram does not take the program down.
        if (n.onceForeign.First()) SimLog("Message from NOT db manager\n");
        CountDropped();
        return;
    }
    // Read before Check, which may change the tracker, so the log shows the value the datagram was
    // checked against.
    const int32_t expected = n.tracker.expected;
    if (!n.tracker.Check(h.serial)) {
        if (AdmitLine(n.limitSerial))
            Complain(Format("Serial Error. Expected: %d, Received: %d\n", expected, h.serial));
        WithStats([](NetStats& s) { ++s.serialErrors; });
    } else if (DebugOn(DebugTopic::Coms)) {
        SimLog(Format("Serial %d is good.\n", h.serial));
    }
    const bool control = h.msgClass == kClassControl;
    if (link == Link::Unconnected &&
        !(control && (h.msgType == kMsgAddress || h.msgType == kMsgShutdown)))
        return;
    if (link == Link::Manager) Heard(from);
    Dispatch(h, datagram, from);
    ReceiveObserver observer = g_node.observer.load();
    if (observer != nullptr) observer(h, datagram.subspan(kHeaderSize));
}

bool Connected() {
    return Node().connected.load();
}

bool NetworkStopped() {
    return Node().stop.load();
}

void SetNetworkStop() {
    Node().stop.store(true);
}

NetStats GetNetStats() {
    NodeState& n = Node();
    std::lock_guard<std::mutex> lock(n.statsMutex);
    return n.stats;
}

int OwnNetNodeId() {
    return Node().nodeId.load();
}

std::string SelectedIp() {
    return Node().selectedIp;
}

void SetShutdownPoster(ShutdownPoster poster) {
    g_node.shutdownPoster.store(poster);
}

void SetReceiveObserver(ReceiveObserver observer) {
    g_node.observer.store(observer);
}

// Sets the link directly, as Join would, without a socket or an Address message.
void SetConnectedForTest(bool connected, const plat::NetAddress& managerSource) {
    NodeState& n = Node();
    std::lock_guard<std::mutex> lock(n.linkMutex);
    n.managerSource = managerSource;
    n.lastHeard = plat::TickCount();
    n.connected.store(connected);
}

// Starts a fresh run without sockets or threads and rebuilds the variable table and transfer
// stores.
void ResetNetworkForTest() {
    NewRun();
    InitVarTable();
    InitTransferStores();
}

}  // namespace rt
