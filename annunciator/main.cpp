// annunciator: lamp panel; built for the left seat and, with ANNUNCIATOR_RIGHT, the right.
#include "runtime/identity.h"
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
    // The annunciator's configuration has a grammar of its own; it is read by the panel.
    rt::StartConsole();
    rt::ShowStartupText(nullptr, 20, 20, "Starting Annunciator");
    return rt::WaitForQuit();
}
