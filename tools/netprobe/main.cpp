// netprobe: a node of the cockpit network for people who debug it. It joins with
// the runtime's own node code, prints what arrives and sets integer variables.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "runtime/describe.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/netnode.h"
#include "runtime/simlog.h"
#include "runtime/transfer.h"
#include "runtime/vartable.h"

namespace {

// --help or -h prints this to standard output and ends the program with status 0.
const char* const kUsage =
    "usage: netprobe [options] [INDEX=VALUE ...]\n"
    "\n"
    "Joins a cockpit network as a node, prints what it receives (connection changes,\n"
    "variable changes, texts, flight and disk plans with their legs, the SID and STAR\n"
    "with theirs, traffic records) and sets the integer variables given as INDEX=VALUE\n"
    "once connected. Lines typed on standard input (\"INDEX VALUE\" or \"INDEX=VALUE\")\n"
    "set more; while unconnected they are held and set once connected. A plan that is\n"
    "incomplete or fails its check is printed as it arrived, with what is wrong.\n"
    "\n"
    "  --node ID         node id to join as (default 11, \"MSGP\")\n"
    "  --port P          monitor port (default 9092)\n"
    "  --ip A            own address (default: looked up like a program without \"ip\")\n"
    "  --mask M          net mask (default 255.255.255.0, or by the address class)\n"
    "  --exit-after S    leave after S seconds\n"
    "  --echo FROM=TO    copy every new value of integer FROM into integer TO\n"
    "  --quiet           print connection changes only\n"
    "  --help            this text\n";

// Print holds this lock, so lines from the stdin thread, the main loop and Observe do not
// interleave.
std::mutex g_printMutex;
// The shutdown poster registered in main sets this. The loop stops on it and then reports the
// manager's order.
std::atomic<bool> g_shutdown{false};
// Observe sets these, and PrintPlans clears them with exchange. Several arrivals between two loop
// passes therefore lead to one print of the stored plan.
std::atomic<bool> g_flightPlanArrived{false}, g_diskPlanArrived{false};
// -1 means no --echo was given, and Observe echoes only when FROM is 0 or more.
std::atomic<int> g_echoFrom{-1}, g_echoTo{-1};
// This starts at 0, so a FROM value of 0 on the first update is not copied. A first value of 7 is
// copied.
std::atomic<int> g_echoLast{0};

// Each line is flushed at once, so output shows up promptly even through a pipe.
void Print(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_printMutex);
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

// Turning '=' into blanks lets "5=1", "5 1" and "5= 1" parse alike. The trailing %c makes sscanf
// return 3 for "5 1 x", and 1 for "5", so only exactly two integers are accepted.
bool ParseSet(const std::string& text, int& index, int& value) {
    std::string t = text;
    for (char& c : t)
        if (c == '=') c = ' ';
    char extra = 0;
    return std::sscanf(t.c_str(), "%d %d %c", &index, &value, &extra) == 2;
}

// Registered with SetReceiveObserver and given each datagram's header and payload. Only texts are
// printed here. Plan arrivals just raise a flag for the main loop, and update messages drive the
// echo.
void Observe(const rt::DatagramHeader& h, std::span<const uint8_t> payload) {
    if (h.msgClass == rt::kClassControl && h.msgType == rt::kMsgText) {
        int cls = 0;
        std::string text;
        // A payload that ParseTextPayload rejects is dropped without a line.
        if (rt::ParseTextPayload(payload, cls, text))
            Print(rt::Format("text from %d class %d: %s\n", h.from, cls, text.c_str()));
    } else if (h.msgClass == rt::kClassData && h.msgType == rt::kMsgFlightPlan) {
        g_flightPlanArrived = true;
    } else if (h.msgClass == rt::kClassData &&
               (h.msgType == rt::kMsgLegs || h.msgType == rt::kMsgSid ||
                h.msgType == rt::kMsgStar)) {
        g_diskPlanArrived = true;
    } else if (h.msgClass == rt::kClassData && h.msgType == rt::kMsgUpdate && g_echoFrom >= 0) {
        // FROM is read on every update message, whatever the update carried. Exchange compares the
        // value with the last one seen, so TO is written only when FROM changed: FROM going 3, 3,
        // 4 writes TO twice.
        const int v = rt::GetCRi(g_echoFrom);
        if (v != g_echoLast.exchange(v)) rt::SetCRi(g_echoTo, v);
    }
}

// "NAME: header" when the plan is complete and passes its check; otherwise the
// name says what is wrong, and the legs follow as they arrived.
template <typename Plan>
void PrintPlan(const char* name, const Plan& plan, rt::PlanCheck check, int badLeg) {
    // Stays empty for a complete plan that passes its check, so the line reads "NAME: header".
    std::string state;
    if (plan.header.complete == 0)
        state = ", incomplete";
    else if (check != rt::PlanCheck::Ok)
        state = ", failed its check (" + rt::DescribePlanCheck(check, badLeg) + ")";
    Print(std::string(name) + state + ": " + rt::DescribePlanHeader(plan.header) + "\n");
    // The count is clamped before use. A legCount of -3 prints no legs, and one above
    // kPlanLegCount prints kPlanLegCount legs.
    for (int i = 0; i < std::clamp(plan.header.legCount, 0, rt::kPlanLegCount); ++i)
        Print("  " + rt::DescribePlanLeg(plan.legs[i]) + "\n");
}

// Runway names are joined, each after a blank. When the clamped count is 0 the line says "none".
// The leg count in the line is printed as received, while the listing below clamps it.
void PrintProcedure(const char* name, const rt::TransferProcedure& p) {
    std::string runways;
    for (int i = 0; i < std::clamp(p.runwayCount, 0, rt::kProcedureRunways); ++i)
        runways += " " + std::string(rt::TextOf(p.runways[i]));
    Print(rt::Format("  %s \"%s\" kind %d, %d legs, runways%s\n", name,
                     std::string(rt::TextOf(p.name)).c_str(), p.kind, p.legCount,
                     runways.empty() ? " none" : runways.c_str()));
    for (int i = 0; i < std::clamp(p.legCount, 0, rt::kProcedureLegCount); ++i)
        Print("    " + rt::DescribePlanLeg(p.legs[i]) + "\n");
}

void PrintPlans() {
    // One badLeg serves both checks. Each check fills it before the print that uses it.
    int badLeg = 0;
    rt::TransferPlan plan;
    // The flag is cleared before the plan is read, so a failed read waits for the next arrival.
    if (g_flightPlanArrived.exchange(false) && rt::GetFlightPlanAsStored(plan)) {
        const rt::PlanCheck check = rt::CheckFlightPlan(plan, &badLeg);
        PrintPlan("flight plan", plan, check, badLeg);
    }
    rt::DiskPlan disk;
    if (g_diskPlanArrived.exchange(false) && rt::GetDiskPlanCopy(disk)) {
        const rt::PlanCheck check = rt::CheckDiskFlightPlan(disk, &badLeg);
        PrintPlan("disk plan", disk, check, badLeg);
        PrintProcedure("SID", disk.sid);
        PrintProcedure("STAR", disk.star);
    }
}

void PrintTraffic(int block) {
    // When the block is not fresh or the lock is not obtained, nothing changes. The next pass, 20
    // ms later, tries again.
    if (!rt::TrafficFresh(block) || !rt::LockTraffic("netprobe")) return;
    std::vector<std::string> lines;
    // Lines are collected while the lock is held and printed after it is released. Records with
    // identifier 0 are neither listed nor counted.
    for (size_t i = 0; i < rt::kTrafficRecordsPerBlock; ++i) {
        const rt::TrafficRecord r = rt::TrafficRecordAt(rt::TrafficBuffer(block), i);
        if (r.identifier != 0)
            lines.push_back(rt::Format("  %d: ", static_cast<int>(i)) + rt::DescribeTraffic(r) +
                            "\n");
    }
    // Cleared while the lock is still held, so this block is printed again only after it becomes
    // fresh again.
    rt::ClearTrafficFresh(block);
    rt::UnlockTraffic("netprobe");
    Print(rt::Format("traffic %d (%s): %d aircraft\n", block,
                     block == rt::kTrafficAirborne ? "air" : "ground",
                     static_cast<int>(lines.size())));
    for (const auto& l : lines) Print(l);
}

// Exit status 2 is used for argument and start-up failures, and main returns it directly.
int Fail(const std::string& text) {
    std::fprintf(stderr, "netprobe: %s\n", text.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int node = 11, port = rt::DefaultMonitorPort;
    std::string ip, mask;
    // 0 means no time limit. --exit-after refuses values of 0 or less.
    double exitAfter = 0;
    bool quiet = false;
    // Applied each time the node becomes connected, not only the first time.
    std::vector<std::pair<int, int>> sets;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The option's value, if there is one. need() advances i past it only when it exists.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto need = [&]() {
            if (v == nullptr) return false;
            ++i;
            return true;
        };
        int x = 0, y = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--node") {
            // atoi gives 0 for a non-number, so "--node x" fails the lower bound. Only 1 to 32767
            // is accepted.
            if (!need() || (node = std::atoi(v)) <= 0 || node > 32767)
                return Fail("--node wants an id");
        } else if (a == "--port") {
            if (!need() || (port = std::atoi(v)) <= 0 || port > 65535)
                return Fail("--port wants 1..65535");
        } else if (a == "--ip") {
            if (!need()) return Fail("--ip wants an address");
            ip = v;
        } else if (a == "--mask") {
            if (!need()) return Fail("--mask wants a mask");
            mask = v;
        } else if (a == "--exit-after") {
            if (!need() || (exitAfter = std::atof(v)) <= 0)
                return Fail("--exit-after wants seconds");
        } else if (a == "--echo") {
            if (!need() || !ParseSet(v, x, y)) return Fail("--echo wants FROM=TO");
            g_echoFrom = x;
            g_echoTo = y;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (ParseSet(a, x, y)) {
            sets.emplace_back(x, y);
        } else {
            return Fail("unknown argument " + a + " (see --help)");
        }
    }
    plat::InstallStopSignals();
    // The log is named by node, for example netprobe-11.log.
    rt::SimLogInit(rt::Format("netprobe-%d.log", node).c_str());
    // The callbacks are registered before InitUDP, so they are in place once the network runs.
    rt::SetShutdownPoster([](plat::WindowHandle) { g_shutdown = true; });
    rt::SetReceiveObserver(&Observe);
    // An ip or mask left unset is passed as an empty string. The usage text gives the default
    // taken then.
    if (rt::InitUDP(nullptr, static_cast<uint16_t>(port), node, ip.c_str(), mask.c_str(),
                    rt::ProtocolMajor, rt::ProgramVersion) != 0)
        return Fail("the network could not be started; see " + rt::LogPath());
    // SelectedIp shows the address actually in use, which matters when --ip was not given.
    Print(rt::Format("node %d on %s port %d, waiting for the manager\n", node,
                     rt::SelectedIp().c_str(), port));

    std::mutex inputMutex;
    // The stdin thread fills this, and the loop drains it once connected. Both sides hold
    // inputMutex.
    std::vector<std::pair<int, int>> typed;  // held while unconnected
    // How many entries of typed have already been printed as held, so each one is announced once.
    // It returns to 0 when typed is emptied.
    size_t announced = 0;
    // The thread is detached and never joined. A line that is not INDEX VALUE gets a hint and is
    // dropped.
    std::thread([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            int x = 0, y = 0;
            if (!ParseSet(line, x, y)) {
                Print("? type INDEX VALUE\n");
                continue;
            }
            std::lock_guard<std::mutex> lock(inputMutex);
            typed.emplace_back(x, y);
        }
    }).detach();

    rt::VarTable seen;
    // This baseline keeps the values present at start from being printed as changes. Only later
    // differences are printed.
    for (int i = 0; i < rt::STD_VAR_COUNT; ++i) seen[i] = rt::SnapshotEntry(i);
    bool connected = false;
    const uint32_t start = plat::TickCount();
    while (!plat::StopRequested() && !g_shutdown) {
        // Ticks are compared with exitAfter times 1000: --exit-after 2.5 leaves once 2500 ticks
        // have passed. The unsigned subtraction still gives the elapsed count when the counter
        // wraps.
        if (exitAfter > 0 && plat::TickCount() - start >= exitAfter * 1000) break;
        // Reacts only to a change of state and prints it. On each change to connected, the
        // command-line sets are written again.
        if (rt::Connected() != connected) {
            connected = !connected;
            Print(connected ? "connected\n" : "unconnected\n");
            if (connected)
                for (auto [index, value] : sets) rt::SetCRi(index, value);
        }
        {
            std::lock_guard<std::mutex> lock(inputMutex);
            // Held sets are written only while connected. While unconnected they stay in typed,
            // and only the new ones are announced.
            if (connected) {
                for (auto [index, value] : typed) rt::SetCRi(index, value);
                typed.clear();
                announced = 0;
            }
            for (; announced < typed.size(); ++announced)
                Print(rt::Format("held until connected: [%d]=%d\n", typed[announced].first,
                                 typed[announced].second));
        }
        // --quiet skips variable changes, plans and traffic. Connection changes, held sets and the
        // texts printed by Observe still appear.
        if (!quiet) {
            rt::FreshenCopy();
            for (int i = 0; i < rt::STD_VAR_COUNT; ++i) {
                const rt::VarEntry e = rt::SnapshotEntry(i);
                // Block entries are neither compared nor stored into seen.
                if (e.type == rt::kVarBlock) continue;
                // A difference in the integer, the real or the text value prints the whole entry
                // once.
                if (e.intValue != seen[i].intValue || e.realValue != seen[i].realValue ||
                    rt::TextOf(e.textValue) != rt::TextOf(seen[i].textValue))
                    Print("var " + rt::DescribeEntry(e) + "\n");
                seen[i] = e;
            }
            PrintPlans();
            PrintTraffic(rt::kTrafficAirborne);
            PrintTraffic(rt::kTrafficGround);
        }
        // The 20 ms pause sets how soon connection changes, held sets and new data show up.
        plat::SleepMs(20);
    }
    // Tells an ended run by the manager apart from one ended by a signal or by --exit-after.
    if (g_shutdown) Print("shutdown ordered by the manager\n");
    // Reached on every exit from the loop, so the network is always shut down before returning 0.
    rt::EndUDP();
    return 0;
}
