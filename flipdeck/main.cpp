// flipdeck: split-flap board of the simulator's traffic.
#include "platform/files.h"
#include "platform/process.h"
#include "runtime/config.h"
#include "runtime/identity.h"
#include "runtime/netnode.h"
#include "runtime/simlog.h"
#include "runtime/startup.h"
#include "runtime/sysframe.h"

int main(int argc, char** argv) {
    // A marker file in the working directory makes this the network's second flipdeck.
    const bool second = plat::FileExists("SecondProg.txt");
    const rt::ProgramIdentity& identity =
        rt::IdentityOf(second ? rt::Identity::Flipdeck2 : rt::Identity::Flipdeck);
    rt::BeginProgram(identity, argc, argv);

    rt::Parameters& p = rt::Params();
    p.winx = 10;
    p.winy = 15;
    p.width = 1000;
    p.height = 800;
    if (rt::ReadConfiguration(nullptr, identity.configName, false) != 0) {
        rt::SimLog("Error in parameter file, exiting\n");
        plat::ExitProcess(10);
    }
    if (p.twoFlaps) {
        p.winx = 50;
        p.winy = 25;
        p.width = 800;
        p.height = 600;
        if (rt::ReadConfiguration(nullptr, identity.configName2, true) != 0) {
            rt::SimLog("Error in parameter file, exiting\n");
            plat::ExitProcess(10);
        }
    }
    rt::SimLog("Parameter File has been read\n");
    rt::StartConsole();
    rt::ShowStartupText(nullptr, 20, 20, "Starting Flipdeck");
    rt::InitUDP(nullptr, identity.monitorPort, identity.nodeId, rt::Params().ip.data(),
                rt::Params().mask.data(), rt::ProtocolMajor, rt::ProgramVersion);
    const int code = rt::WaitForQuit();
    rt::EndUDP();
    return code;
}
