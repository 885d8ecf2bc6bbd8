// The network node of a program: its sockets, the receive and monitor threads,
// registration with the communications manager, and the sending of datagrams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/msgbox.h"
#include "platform/net.h"
#include "runtime/wire.h"

namespace rt {

struct NetStats {
    int32_t received = 0;  // wraps from 9999 to 1, clearing serialErrors
    int32_t serialErrors = 0;
    int32_t registrations = 0;   // registration requests sent
    int32_t addressReplies = 0;  // Address messages received
    int32_t disconnections = 0;
    int32_t dropped = 0;  // datagrams dropped for their sender or size
};

// Starts the node: 0 on success, -1 when a step fails (see the log). Ends the
// process with 1567 / 1568 / 1569 for no IP text / no mask text / IP "0.0.0.0".
int InitUDP(plat::WindowHandle window, uint16_t monitorPort, int nodeId, const char* ip,
            const char* mask, int protocolMajor, int version);
// Stops both threads, waits for them and closes the sockets (programs call it on
// their way out; also a test seam).
void EndUDP();

// Chooses the node's address and mask; false when no usable address is found.
bool GetNetMaskAndIp(const char* ip, const char* mask, std::string& selectedIp,
                     std::string& selectedMask);

// Sends a whole datagram to the manager, filling to, from, version, sysError and
// length: 0, -1 (not connected or no manager socket) or -2 (send failed).
int SimComXmt(std::span<uint8_t> datagram);
void Broadcast(std::span<uint8_t> datagram);
void SendTextMessage(int nodeId, int alarmClass, std::string_view text);
void RegisterRequest();
bool CreateNodeDBConnection(const char* ip, int port);

// Receives and handles one datagram (the receive thread's step).
void GetUDPMsg();
// Handles one received datagram of the given bytes from the given source address
// (everything after the receive).
//
// Who counts as the manager: only a valid Address message ("dotted IPv4 address and
// a port 1..65535") connects the node; the manager socket then sends to the address
// it names, and the source (address and port) from which that Address came is the
// manager's source. While connected, a datagram from any other source is dropped
// before it is looked at (our commgr sends everything from the one socket whose port
// its Address names, so the source and the named address agree). After a
// disconnection the next valid Address, from whatever source, connects the node
// again and replaces both, so a manager that moved is followed. While unconnected
// only Address and Shutdown are handled, from any source: a Shutdown is how a
// manager stops nodes that never connected to it.
void HandleDatagram(std::span<const uint8_t> datagram, const plat::NetAddress& from);

bool Connected();
bool NetworkStopped();
void SetNetworkStop();
NetStats GetNetStats();
int OwnNetNodeId();
std::string SelectedIp();

// The program's reaction to a Shutdown order. The default ends the wait of the
// start-up spine (PostQuit 0); a program with a window posts its user message 4.
using ShutdownPoster = void (*)(plat::WindowHandle window);
void SetShutdownPoster(ShutdownPoster poster);

// Called on the receive thread after each handled datagram (diagnostic tools).
using ReceiveObserver = void (*)(const DatagramHeader& header, std::span<const uint8_t> payload);
void SetReceiveObserver(ReceiveObserver observer);

// A period of the network in milliseconds, multiplied by COCKPIT_NET_TIME_SCALE
// when that holds a positive number (tests shorten the 4, 5 and 15 s periods).
uint32_t NetPeriodMs(uint32_t ms);

// Test seams: force the link state (a connected node takes datagrams from the
// manager source given), and make the node's state, its variable table and its stores
// anew as a start (InitUDP) does, without sockets and threads.
void SetConnectedForTest(bool connected, const plat::NetAddress& managerSource = {});
void ResetNetworkForTest();

}  // namespace rt
