// cdu: control display unit of the flight management computer.
#include "runtime/config.h"
#include "runtime/identity.h"
#include "runtime/navdb.h"
#include "runtime/navupdate.h"
#include "runtime/netnode.h"
#include "runtime/proximity.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"
#include "runtime/startup.h"
#include "runtime/sysframe.h"

namespace {
rt::ResourceRecord g_diskFpMutex = rt::MakeResourceRecord("DiskFPMutex");
rt::ResourceRecord g_sysFpMutex = rt::MakeResourceRecord("SysFPMutex");
}  // namespace

int main(int argc, char** argv) {
    const rt::ProgramIdentity& identity = rt::IdentityOf(rt::Identity::Cdu);
    rt::BeginProgram(identity, argc, argv);

    // The two named records are registered as objects kept in this file; the other two are
    // registered by name, and only the AIRMutex handle returned is kept, for the airport manager.
    rt::RegisterResource(g_diskFpMutex);
    rt::RegisterResource(g_sysFpMutex);
    rt::RegisterResource("Diversion Mutex");
    // The airport manager links and unlinks under this lock, so readers of its list
    // never meet a half-linked record.
    rt::SetAirportLock(rt::RegisterResource("AIRMutex"));

    // The configuration is read before InitUDP, which takes its IP and mask from Params(); a
    // nonzero result goes to ConfigurationFailed with code 10.
    if (rt::ReadConfiguration(nullptr, identity.configName, false) != 0)
        rt::ConfigurationFailed("Error in Parameter File", 10);
    rt::ConsolePrint("Parameter File has been read.\n");
    rt::StartConsole();

    rt::ShowStartupText(nullptr, 20, 20, "Starting CDU");
    rt::LoadNavDatabase();
    rt::ApplyNavUpdates();
    rt::InitUDP(nullptr, identity.monitorPort, identity.nodeId, rt::Params().ip.data(),
                rt::Params().mask.data(), rt::ProtocolMajor, rt::ProgramVersion);
    rt::SetAdaptiveAirportRadius(true);
    rt::StartProximityManagers(false, false, true);
    // WaitForQuit's result becomes the exit code; teardown then runs in the reverse order of
    // startup, proximity managers before UDP.
    const int code = rt::WaitForQuit();
    rt::StopProximityManagers();
    rt::EndUDP();
    return code;
}
