// Costs of the node network: applying a full Update datagram of integer items, and
// the loopback latency of a variable change through the manager.
//
// The latency run starts commgr (port 9019) and a netprobe that copies every new
// value of variable 200 into 201; this process is a node that sets 200 and waits
// until 201 holds the same value in its snapshot: one round trip through the
// manager and the other node, which is two one-way trips.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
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

void BM_LoopbackRoundTripThroughManager(benchmark::State& state) {
    testenv::TempDir dir;
    ::setenv("COCKPIT_ROOT", dir.path().c_str(), 1);
    ::setenv("COCKPIT_NET_TIME_SCALE", "0.1", 1);
    rt::SimLogInit((dir / "bench-node.log").c_str());
    testenv::Env env{{{"COCKPIT_ROOT", dir.path()}, {"COCKPIT_NET_TIME_SCALE", "0.1"}}};
    testenv::Child manager(COMMGR_EXE, {}, dir.path(), env, dir / "commgr.txt");
    if (!testenv::WaitForText(dir / "commgr.txt", "ComMgr listening", 5000)) {
        state.SkipWithError("commgr did not start (is port 9019 free?)");
        return;
    }
    testenv::Child echo(NETPROBE_EXE,
                        {"--ip", "127.0.0.1", "--mask", "255.0.0.0", "--node", "11", "--port",
                         "9231", "--quiet", "--echo", "200=201"},
                        dir.path(), env, dir / "probe.txt");
    rt::InitUDP(nullptr, 9232, 14, "127.0.0.1", "255.0.0.0", rt::ProtocolMajor, rt::ProgramVersion);
    const bool up = testenv::WaitForText(dir / "probe.txt", "connected", 5000);
    while (up && !rt::Connected()) plat::SleepMs(10);
    if (!up) {
        state.SkipWithError("the nodes did not connect");
        rt::EndUDP();
        return;
    }
    std::vector<double> us;
    int value = 1;
    for (auto _ : state) {
        us.clear();
        for (int k = 0; k < 1000; ++k, ++value) {
            const auto t0 = std::chrono::steady_clock::now();
            rt::SetCRi(200, value);
            while (rt::GetCRi(201) != value) {
                if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(2)) break;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            us.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
    }
    rt::EndUDP();
    std::sort(us.begin(), us.end());
    state.counters["round_trip_median_us"] = us[us.size() / 2];
    state.counters["round_trip_p99_us"] = us[us.size() * 99 / 100];
    state.counters["one_way_median_us"] = us[us.size() / 2] / 2;
    state.counters["one_way_p99_us"] = us[us.size() * 99 / 100] / 2;
}
BENCHMARK(BM_LoopbackRoundTripThroughManager)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
