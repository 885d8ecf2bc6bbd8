// Costs of the node network: applying a full Update datagram of integer items, and
// the loopback latency of a variable change through the manager.
//
// The latency run starts commgr (port 9019) and latency_node, a second node that
// notes on CLOCK_MONOTONIC when each new value of variable 200 is in its snapshot
// and copies it into 201. This process is a node that sets 200 and waits until 201
// holds the same value in its own snapshot. One way: from SetCRi here to the value
// in the other node's snapshot, by the two processes' readings of the one clock of
// this machine. Round trip: until the copy is back in this node's snapshot.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "runtime/bytes.h"
#include "runtime/identity.h"
#include "runtime/netnode.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"
#include "runtime/vartable.h"
#include "testenv.h"

namespace {

void BM_ParseStdUpdateIntegers(benchmark::State& state) {
    static testenv::TempDir dir;
    ::setenv("COCKPIT_ROOT", dir.path().c_str(), 1);
    rt::SimLogInit((dir / "bench.log").c_str());
    rt::CreateTrafficLock();
    rt::InitVarTable();
    rt::VarTable types;
    rt::DefineStdVariables(types);
    std::vector<int> ints;
    // Not the error code variable: each item of it is reported and logged, which
    // would time the log file instead of the parsing.
    for (int i = 0; i < rt::STD_VAR_COUNT; ++i)
        if (types[i].type == rt::kVarInteger && i != rt::kSysErrorVar) ints.push_back(i);
    // As many integer items as a datagram below 5000 bytes holds.
    const int count = static_cast<int>((rt::kReceiveBufferSize - 1 - rt::kHeaderSize) / 8);
    std::vector<uint8_t> items(static_cast<size_t>(count) * 8);
    for (int k = 0; k < count; ++k) {
        rt::StoreLE<int32_t>(items.data() + 8 * k, ints[k % ints.size()]);
        rt::StoreLE<int32_t>(items.data() + 8 * k + 4, k);
    }
    rt::DatagramHeader h;
    h.msgClass = rt::kClassData;
    h.msgType = rt::kMsgUpdate;
    h.count = count;
    h.from = 2;
    const auto datagram = rt::BuildDatagram(h, items);
    for (auto _ : state) rt::ParseStdUpdate(datagram);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["items_per_datagram"] = count;
    state.counters["datagram_bytes"] = static_cast<double>(datagram.size());
}
BENCHMARK(BM_ParseStdUpdateIntegers);

// The receive thread under a flood of one replayed keep-alive from the manager's
// source: every copy is a serial error, whose log line is bounded (counted, not
// written, after the first few of a minute).
void BM_ReplayedDatagram(benchmark::State& state) {
    static testenv::TempDir dir;
    ::setenv("COCKPIT_ROOT", dir.path().c_str(), 1);
    rt::SimLogInit((dir / "bench-replay.log").c_str());
    rt::RegisterSystemResource("XMTMUTEX");
    rt::ResetNetworkForTest();
    const plat::NetAddress manager{0x7F000001, rt::kManagerPort};
    rt::SetConnectedForTest(true, manager);
    rt::DatagramHeader h;
    h.msgClass = rt::kClassControl;
    h.msgType = rt::kMsgKeepAlive;
    h.from = rt::ManagerNodeId;
    const auto datagram = rt::BuildDatagram(h, {});
    for (auto _ : state) rt::HandleDatagram(datagram, manager);
    rt::SetConnectedForTest(false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplayedDatagram);

int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The nearest-rank percentile of sorted figures.
double Percentile(const std::vector<double>& sorted, int percent) {
    const size_t rank = (sorted.size() * static_cast<size_t>(percent) + 99) / 100;
    return sorted[std::max<size_t>(rank, 1) - 1];
}

void BM_LoopbackLatencyThroughManager(benchmark::State& state) {
    constexpr int kChanges = 1000;
    testenv::TempDir dir;
    ::setenv("COCKPIT_ROOT", dir.path().c_str(), 1);
    ::setenv("COCKPIT_NET_TIME_SCALE", "0.1", 1);
    rt::SimLogInit((dir / "bench-node.log").c_str());
    testenv::Env env{{{"COCKPIT_ROOT", dir.path()}, {"COCKPIT_NET_TIME_SCALE", "0.1"}}};
    // Waits while another program of this computer holds port 9019.
    auto manager = testenv::StartServer(COMMGR_EXE, {}, dir.path(), env, dir / "commgr.txt");
    if (manager == nullptr || !testenv::WaitForText(dir / "commgr.txt", "ComMgr listening", 5000)) {
        state.SkipWithError("commgr did not start (is port 9019 free?)");
        return;
    }
    const std::string stamps = dir / "stamps.txt";
    testenv::Child far(LATENCY_NODE_EXE, {"9231", "11", "200", "201", stamps}, dir.path(), env,
                       dir / "far.txt");
    rt::InitUDP(nullptr, 9232, 14, "127.0.0.1", "255.0.0.0", rt::ProtocolMajor, rt::ProgramVersion);
    const bool up = testenv::WaitForText(dir / "far.txt", "connected", 5000);
    while (up && !rt::Connected()) plat::SleepMs(10);
    if (!up) {
        state.SkipWithError("the nodes did not connect");
        rt::EndUDP();
        return;
    }
    // Each change is set here at sent[k] and waited for until its echo is in this
    // node's snapshot, so one change is under way at a time.
    std::vector<int64_t> sent(kChanges);
    std::vector<double> roundTrip;
    const int first = 1;
    for (auto _ : state) {
        for (int k = 0; k < kChanges; ++k) {
            const int value = first + k;
            sent[k] = MonotonicNs();
            rt::SetCRi(200, value);
            while (rt::GetCRi(201) != value) {
                if (MonotonicNs() - sent[k] > 2000000000) break;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            roundTrip.push_back((MonotonicNs() - sent[k]) / 1000.0);
        }
    }
    rt::EndUDP();
    // The far node's times of arrival in its snapshot, on the same monotonic clock.
    far.Signal(SIGTERM);
    far.Wait(5000);
    std::vector<double> oneWay;
    std::istringstream lines(testenv::ReadFile(stamps));
    long long value = 0, ns = 0;
    while (lines >> value >> ns)
        if (value >= first && value < first + kChanges)
            oneWay.push_back((ns - sent[static_cast<size_t>(value - first)]) / 1000.0);
    if (oneWay.empty()) {
        state.SkipWithError("the far node saw no change");
        return;
    }
    std::sort(roundTrip.begin(), roundTrip.end());
    std::sort(oneWay.begin(), oneWay.end());
    state.counters["one_way_median_us"] = Percentile(oneWay, 50);
    state.counters["one_way_p99_us"] = Percentile(oneWay, 99);
    state.counters["one_way_seen"] = static_cast<double>(oneWay.size());
    state.counters["round_trip_median_us"] = Percentile(roundTrip, 50);
    state.counters["round_trip_p99_us"] = Percentile(roundTrip, 99);
    std::printf(
        "\nLoopback latency through commgr, %d changes of variable 200:\n"
        "  one way    (SetCRi here until the value is in the other node's snapshot, %zu seen):\n"
        "             median %.1f us, 99th percentile %.1f us\n"
        "  round trip (and on until the other node's copy into 201 is in this node's snapshot):\n"
        "             median %.1f us, 99th percentile %.1f us\n\n",
        kChanges, oneWay.size(), Percentile(oneWay, 50), Percentile(oneWay, 99),
        Percentile(roundTrip, 50), Percentile(roundTrip, 99));
    std::fflush(stdout);
}
BENCHMARK(BM_LoopbackLatencyThroughManager)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
