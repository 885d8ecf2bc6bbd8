// Identity constants of the programs of the suite and the node-name table.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

constexpr int ProgramVersion = 180215;
constexpr int ProtocolMajor = 1;
constexpr uint16_t DefaultMonitorPort = 9092;
constexpr int ManagerNodeId = 2;

enum class Identity { Cdu, AnnunLeft, AnnunRight, ChartRight, ChartLeft, Flipdeck, Flipdeck2 };

struct ProgramIdentity {
    Identity identity;
    const char* deliverable;  // name of the executable
    const char* windowClass;
    const char* instanceName;  // instance check and log base name
    const char* configName;    // main configuration name
    const char* configName2;   // second window's configuration name, or ""
    int nodeId;
    uint16_t monitorPort;
};

const ProgramIdentity& IdentityOf(Identity id);

// The identity of this process; set once at start-up. Before that, the node id is 0
// and the monitor port 9092.
void SetOwnIdentity(const ProgramIdentity& identity);
const ProgramIdentity* OwnIdentity();
int OwnNodeId();
uint16_t MonitorPort();
void SetMonitorPort(uint16_t port);

// "CDU R", "MAPS R", ... ; "UNK" for an id outside the table.
const char* NodeName(int nodeId);
// The name followed by a colon and a blank, at most 9 characters.
std::string NodeLabel(int nodeId);

}  // namespace rt
