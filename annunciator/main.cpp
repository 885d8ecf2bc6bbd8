// annunciator: lamp panel; built for the left seat and, with ANNUNCIATOR_RIGHT, the right.
#include <string>
#include <string_view>

#include "platform/msgbox.h"
#include "runtime/config.h"
#include "runtime/identity.h"
#include "runtime/netnode.h"
#include "runtime/simlog.h"
#include "runtime/startup.h"
#include "runtime/sysframe.h"

#ifdef ANNUNCIATOR_RIGHT
constexpr rt::Identity kSeat = rt::Identity::AnnunRight;
#else
constexpr rt::Identity kSeat = rt::Identity::AnnunLeft;
#endif

int main(int argc, char** argv) {
    const rt::ProgramIdentity& identity = rt::IdentityOf(kSeat);
    rt::BeginProgram(identity, argc, argv);
    // The annunciator's configuration has a grammar of its own, read by the panel; until
    // that reader exists, the keyword reader takes the network's "ip" and "mask" from it
    // and only logs the panel's keywords, which it does not know, instead of asking.
    plat::SetMessageBoxSink([](std::string_view caption, std::string_view text) {
        std::string line = std::string(caption) + ": " + std::string(text);
        if (line.back() != '\n') line += '\n';
        rt::SimLog(line);
    });
    rt::ReadConfiguration(nullptr, identity.configName, false);
    plat::SetMessageBoxSink(nullptr);
    rt::StartConsole();
    rt::ShowStartupText(nullptr, 20, 20, "Starting Annunciator");
    rt::InitUDP(nullptr, identity.monitorPort, identity.nodeId, rt::Params().ip.data(),
                rt::Params().mask.data(), rt::ProtocolMajor, rt::ProgramVersion);
    const int code = rt::WaitForQuit();
    rt::EndUDP();
    return code;
}
