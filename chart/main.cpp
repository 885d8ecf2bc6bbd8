// chart: moving map; built for the right seat and, with CHART_LEFT, for the left.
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
#include "runtime/vartable.h"

#ifdef CHART_LEFT
constexpr rt::Identity kSeat = rt::Identity::ChartLeft;
#else
constexpr rt::Identity kSeat = rt::Identity::ChartRight;
#endif

int main(int argc, char** argv) {
    const rt::ProgramIdentity& identity = rt::IdentityOf(kSeat);
    rt::BeginProgram(identity, argc, argv);

    rt::SetWayPointLock(rt::RegisterResource("WAYMutex"));
    rt::SetAirportLock(rt::RegisterResource("AIRMutex"));
    rt::SetNavAidLock(rt::RegisterResource("NAVMutex"));

    rt::LoadNavDatabase();
    rt::ApplyNavUpdates();

    if (rt::ReadConfiguration(nullptr, identity.configName, false) != 0)
        rt::ConfigurationFailed("Parameter File Error", 50);
    rt::SimLog("Parameter File successfully read\n");
    rt::StartConsole();

    rt::ShowStartupText(nullptr, 20, 20, "Starting Chart");
    rt::SetOfflineStore(rt::OfflineStore::Snapshot);
    rt::InitUDP(nullptr, identity.monitorPort, identity.nodeId, rt::Params().ip.data(),
                rt::Params().mask.data(), rt::ProtocolMajor, rt::ProgramVersion);
    rt::StartProximityManagers(true, true, true);
    const int code = rt::WaitForQuit();
    rt::StopProximityManagers();
    rt::EndUDP();
    return code;
}
