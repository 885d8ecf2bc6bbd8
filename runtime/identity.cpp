/*
 * Holds the fixed identity rows of the suite's programs and a node-id-to-name table, and keeps
 * this process's own identity and monitor port in atomics so any thread reads them without a lock.
 * SetOwnIdentity sets both, so a SetMonitorPort call made before it is overwritten.
 */
#include "runtime/identity.h"

#include <array>
#include <atomic>

namespace rt {

namespace {

// Flipdeck and Flipdeck2 share a deliverable and an instance name but differ in window class,
// configuration names, node id and port.
constexpr std::array<ProgramIdentity, 7> kIdentities{{
    {Identity::Cdu, "cdu", "HlxCDUR", "HlxCDUR", "HlxVIRIveru", "", 12, 9103},
    {Identity::AnnunLeft, "annunciator", "HlxAnnunL", "HlxAnnunL", "HlxAnnunLeft", "", 22, 9033},
    {Identity::AnnunRight, "annunciator-right", "HlxAnnunR", "HlxAnnunR", "HlxAnnunRight", "", 23,
     9034},
    {Identity::ChartRight, "chart", "MAPS_RIGHT", "MAPS_RIGHT", "HlxMapsRight", "", 29, 41114},
    {Identity::ChartLeft, "chart-left", "MAPS_LEFT", "MAPS_LEFT", "HlxMapsLeft", "", 18, 9101},
    {Identity::Flipdeck, "flipdeck", "Flipdeck", "HlxFlipdeck", "hlxsplitflap1", "hlxsplitflap2",
     26, 41111},
    {Identity::Flipdeck2, "flipdeck", "Flipdeck2", "HlxFlipdeck", "hlxsplitflap3", "hlxsplitflap4",
     27, 41112},
}};

struct NodeNameEntry {
    int id;
    const char* name;
};
constexpr std::array<NodeNameEntry, 19> kNodeNames{{
    {2, "COM"},     {3, "NAV R"},   {4, "NAV L"},  {5, "PFD R"},    {6, "PFD L"},
    {10, "CLK L"},  {11, "MSGP"},   {12, "CDU R"}, {14, "SIM"},     {16, "EICAS"},
    {18, "MAPS L"}, {20, "SND"},    {21, "GFLT"},  {22, "ANNUN L"}, {23, "ANNUN R"},
    {24, "CDU L"},  {26, "S FLAP"}, {28, "CLK R"}, {29, "MAPS R"},
}};

std::atomic<const ProgramIdentity*> g_own{nullptr};
std::atomic<uint16_t> g_monitorPort{DefaultMonitorPort};

}  // namespace

const ProgramIdentity& IdentityOf(Identity id) {
    for (const auto& entry : kIdentities)
        if (entry.identity == id) return entry;
    // An identity not in the table falls back to the first row, the cdu's.
    return kIdentities[0];
}

void SetOwnIdentity(const ProgramIdentity& identity) {
    // Only a pointer is kept, so the identity must outlive every reader; rows returned by
    // IdentityOf are static.
    g_own.store(&identity);
    g_monitorPort.store(identity.monitorPort);
}

const ProgramIdentity* OwnIdentity() {
    return g_own.load();
}

int OwnNodeId() {
    const ProgramIdentity* own = g_own.load();
    return own != nullptr ? own->nodeId : 0;
}

uint16_t MonitorPort() {
    return g_monitorPort.load();
}
void SetMonitorPort(uint16_t port) {
    g_monitorPort.store(port);
}

const char* NodeName(int nodeId) {
    for (const auto& entry : kNodeNames)
        if (entry.id == nodeId) return entry.name;
    return "UNK";
}

std::string NodeLabel(int nodeId) {
    // With the names shown, the longest label, "ANNUN L: ", is exactly 9 characters, so the cut
    // shortens none of them.
    std::string label = std::string(NodeName(nodeId)) + ": ";
    if (label.size() > 9) label.resize(9);
    return label;
}

}  // namespace rt
