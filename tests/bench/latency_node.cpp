// latency_node: the far end of the network latency benchmark. A node, joined with
// the runtime's own node code, that notes the CLOCK_MONOTONIC time at which each new
// value of one integer variable is in its snapshot and copies the value into a
// second variable (for the round trip). It prints "connected" once the link is up,
// and on SIGTERM or SIGINT writes one line "VALUE NANOSECONDS" per value seen, then
// "done".
//
//   latency_node PORT NODE WATCH ECHO OUTFILE
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/process.h"
#include "runtime/identity.h"
#include "runtime/netnode.h"
#include "runtime/simlog.h"
#include "runtime/vartable.h"

namespace {

struct Seen {
    int value;
    int64_t ns;
};

constexpr size_t kMaxSeen = 100000;
std::vector<Seen> g_seen;  // written by the receive thread only
int g_watch = 0, g_echo = 0, g_last = 0;

int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// On the receive thread, after each handled datagram.
void Observe(const rt::DatagramHeader& h, std::span<const uint8_t>) {
    if (h.msgClass != rt::kClassData || h.msgType != rt::kMsgUpdate) return;
    const int v = rt::GetCRi(g_watch);  // brings the live table into the snapshot
    if (v == g_last) return;
    const int64_t now = MonotonicNs();
    g_last = v;
    rt::SetCRi(g_echo, v);
    if (g_seen.size() < kMaxSeen) g_seen.push_back({v, now});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: latency_node PORT NODE WATCH ECHO OUTFILE\n");
        return 2;
    }
    const int port = std::atoi(argv[1]), node = std::atoi(argv[2]);
    g_watch = std::atoi(argv[3]);
    g_echo = std::atoi(argv[4]);
    g_seen.reserve(kMaxSeen);
    plat::InstallStopSignals();
    rt::SimLogInit("latency_node.log");
    rt::SetReceiveObserver(&Observe);
    if (rt::InitUDP(nullptr, static_cast<uint16_t>(port), node, "127.0.0.1", "255.0.0.0",
                    rt::ProtocolMajor, rt::ProgramVersion) != 0)
        return 1;
    bool told = false;
    while (!plat::StopRequested()) {
        if (!told && rt::Connected()) {
            std::printf("connected\n");
            std::fflush(stdout);
            told = true;
        }
        plat::SleepMs(10);
    }
    rt::EndUDP();  // the receive thread has ended: g_seen is ours
    FILE* out = std::fopen(argv[5], "w");
    if (out == nullptr) return 1;
    for (const Seen& s : g_seen)
        std::fprintf(out, "%d %lld\n", s.value, static_cast<long long>(s.ns));
    std::fclose(out);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
