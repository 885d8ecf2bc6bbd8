// commgr: the communications manager of a cockpit network, with a scenario player.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commgr/manager.h"
#include "commgr/scenario.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/linelimit.h"
#include "runtime/simlog.h"

namespace {

// The help text printed for --help or -h; it also documents the defaults that ManagerOptions and
// main apply.
const char* const kUsage =
    "usage: commgr [options]\n"
    "\n"
    "The communications manager of a cockpit network: answers registrations on UDP port\n"
    "9019, keeps the shared variables, relays updates and flight plans between the\n"
    "nodes and sends them keep-alives. SIGINT or SIGTERM sends Shutdown to every node.\n"
    "\n"
    "  --address A      bind to this IPv4 address and announce it (default: every\n"
    "                   address; each node is told the address that reaches it)\n"
    "  --mask M         net mask of --address, for the registration broadcasts\n"
    "                   (default 255.255.255.0)\n"
    "  --port P         UDP port (default 9019; the nodes broadcast to 9019)\n"
    "  --scenario FILE  play the scenario file (format in the README)\n"
    "  --log FILE       log file (default commgr.log in the working directory)\n"
    "  --verbose        trace every datagram in readable form\n"
    "  --help           this text\n";

// Exit code 2 marks a command-line or scenario error, while a failed bind in main returns 1.
int Fail(const std::string& text) {
    std::fprintf(stderr, "commgr: %s\n", text.c_str());
    return 2;
}

// Each line goes to the log and to stdout, and the flush keeps console output immediate even when
// stdout is a pipe.
void Say(const std::string& line) {
    rt::SimLog(line);
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

// The adapter through which the line limiter writes its pending lines, with the same
// log-and-stdout destination as Say.
void SayCount(std::string_view line) {
    Say(std::string(line));
}

}  // namespace

int main(int argc, char** argv) {
    cm::ManagerOptions options;
    std::string scenarioPath, logName = "commgr.log";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument as the option's value and advances i past it. It fails when
        // the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a == "--address") {
            if (!value(v) || !plat::ParseIpv4(v, options.address))
                return Fail("--address wants an IPv4 address");
            options.addressGiven = true;
        } else if (a == "--mask") {
            if (!value(v) || !plat::ParseIpv4(v, options.mask))
                return Fail("--mask wants a dotted mask");
        } else if (a == "--port") {
            int port = 0;
            // atoi gives 0 for text that is not a number, so that case fails the same 1..65535
            // check.
            if (!value(v) || (port = std::atoi(v.c_str())) <= 0 || port > 65535)
                return Fail("--port wants a number 1..65535");
            options.port = static_cast<uint16_t>(port);
        } else if (a == "--scenario") {
            if (!value(scenarioPath)) return Fail("--scenario wants a file");
        } else if (a == "--log") {
            if (!value(logName)) return Fail("--log wants a file name");
        } else {
            return Fail("unknown option " + a + " (see --help)");
        }
    }
    plat::InstallStopSignals();
    rt::SimLogInit(logName.c_str());
    // Hooks the line limiter's output to SayCount; the loop flushes its pending lines each pass,
    // and every exit from the loop forces a final flush.
    rt::SetLineLimitWriter(&SayCount);

    cm::Manager manager(&Say);
    std::vector<cm::ScenarioLine> lines;
    if (!scenarioPath.empty()) {
        std::string text, error;
        // The whole scenario file is read at once, up to 16 MiB (16u << 20). It is parsed against
        // the manager's table before any socket opens, so a bad scenario stops the program before
        // binding.
        if (!plat::ReadWholeFile(scenarioPath, text, 16u << 20))
            return Fail("cannot read the scenario " + scenarioPath);
        if (!cm::ParseScenario(text, manager.Table(), lines, error))
            return Fail(scenarioPath + ", " + error);
        Say(rt::Format("Scenario %s: %d lines\n", scenarioPath.c_str(),
                       static_cast<int>(lines.size())));
    }
    if (!manager.Open(options)) return 1;

    // The parsed lines are moved into the player, leaving lines empty.
    cm::ScenarioPlayer player(std::move(lines));
    const uint32_t start = plat::TickCount();
    // Each pass waits up to 20 ms for one datagram, then runs the keep-alive and forget timers. It
    // then hands the player the seconds elapsed since start; unsigned tick subtraction keeps that
    // figure right across a counter wrap.
    while (!plat::StopRequested()) {
        manager.Poll(20);
        manager.Tick();
        rt::FlushLineLimits();
        // A true result from the player ends the program at once. The Shutdown broadcast below is
        // sent only on the signal path.
        if (player.Play((plat::TickCount() - start) / 1000.0, manager)) {
            rt::FlushLineLimits(true);
            Say("Scenario ordered the shutdown; ComMgr ends\n");
            return 0;
        }
    }
    manager.SendShutdown();
    rt::FlushLineLimits(true);
    Say("ComMgr stopped\n");
    return 0;
}
