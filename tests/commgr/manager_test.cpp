// The manager against nodes made of plain sockets: registration, the table sent to
// a node that joins, relaying, keep-alives, forgetting, and bad input.
#include "commgr/manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>

#include "commgr/scenario.h"
#include "platform/files.h"
#include "platform/process.h"
#include "runtime/bytes.h"
#include "runtime/fixedtext.h"
#include "runtime/linelimit.h"
#include "runtime/netnode.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"
#include "runtime/transfer.h"
#include "runtime/vartable.h"
#include "testenv.h"

namespace {

// The manager's periods shortened tenfold for the whole test program.
const bool kScaled = ::setenv("COCKPIT_NET_TIME_SCALE", "0.1", 1) == 0;

// Returns the loopback address in the numeric form the platform uses. Every datagram fed to the
// manager claims this address as its source, and it is the only address that fuzzed registrations
// may name.
uint32_t Loopback() {
    uint32_t ip = 0;
    plat::ParseIpv4("127.0.0.1", ip);
    return ip;
}

// One datagram as a FakeNode received it: the decoded header, the bytes after the header, and the
// sender's address.
struct Received {
    rt::DatagramHeader h;
    std::vector<uint8_t> payload;
    plat::NetAddress from;
};

// Stands in for a node with a loopback UDP socket. The node only builds its datagrams and never
// sends them; the tests pass them to the manager through Feed. The socket only receives what the
// manager sends back. Each node has its own serial counter, so its datagrams are numbered in the
// order they are built.
class FakeNode {
  public:
    explicit FakeNode(int id) : id_(id) {
        // Binding to port 0 lets the system pick a free port. Registration and KeepAlive then
        // report that port to the manager.
        EXPECT_TRUE(socket_.Open() && socket_.Bind(Loopback(), 0));
    }
    // Fills a header from this node to id 2, the id the tests expect on everything the manager
    // sends. count is the number of items the payload claims to hold.
    std::vector<uint8_t> Datagram(int32_t cls, int32_t type, std::span<const uint8_t> payload,
                                  int32_t count = 0) {
        rt::DatagramHeader h;
        h.msgClass = cls;
        h.msgType = type;
        h.count = count;
        h.serial = serial_.Next();
        h.from = static_cast<int16_t>(id_);
        h.to = 2;
        return rt::BuildDatagram(h, payload);
    }
    std::vector<uint8_t> Registration() {
        // The manager answers at the address and port written here, not at the source that Feed
        // passes. This is why its replies reach this socket even though Feed claims port 40000.
        std::string text = "127.0.0.1 " + std::to_string(socket_.LocalPort()) + " 1 180215\n";
        return Datagram(
            rt::kClassControl, rt::kMsgRegister,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    // A keep-alive as a node sends it: the same four values, a leading blank, no line end.
    std::vector<uint8_t> KeepAlive() {
        std::string text = " 127.0.0.1 " + std::to_string(socket_.LocalPort()) + " 1 180215";
        return Datagram(
            rt::kClassControl, rt::kMsgKeepAlive,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    // Waits up to timeoutMs for one datagram. Anything shorter than a header counts as nothing
    // received. It then checks that the header's length field matches the bytes received and that
    // no datagram reaches 5000 bytes, which the 6000-byte buffer is large enough to catch.
    bool Receive(Received& r, int timeoutMs = 500) {
        std::array<uint8_t, 6000> buf;
        int n = socket_.ReceiveFrom(buf, &r.from, timeoutMs);
        if (n < static_cast<int>(rt::kHeaderSize)) return false;
        rt::DecodeHeader(std::span<const uint8_t>(buf.data(), n), r.h);
        r.payload.assign(buf.begin() + rt::kHeaderSize, buf.begin() + n);
        EXPECT_EQ(r.h.length, n);
        EXPECT_LT(n, 5000);
        return true;
    }
    uint16_t Port() const { return socket_.LocalPort(); }
    // Collects datagrams until none arrives within quietMs. With the default, it ends 100 ms after
    // the last one. With 0, it waits no time between datagrams.
    std::vector<Received> Drain(int quietMs = 100) {
        std::vector<Received> all;
        // r is reused on each pass, but push_back stores a copy, so later receives leave the
        // stored entries unchanged.
        Received r;
        while (Receive(r, quietMs)) all.push_back(r);
        return all;
    }

  private:
    int id_;
    plat::UdpSocket socket_;
    rt::SerialCounter serial_;
};

// The manager answers a registration at the address its first word names. A first
// word that reads as an address other than the loopback becomes 127.0.0.1, so what
// the fuzzing below makes the manager send stays on this computer.
void KeepOnLoopback(std::vector<uint8_t>& d) {
    // A datagram with no payload bytes has no first word to rewrite.
    if (d.size() <= rt::kHeaderSize) return;
    const auto text = d.begin() + rt::kHeaderSize;
    // The text ends at the first zero byte or at the datagram's end, whichever comes first.
    const auto end = std::find(text, d.end(), 0);
    auto space = [](uint8_t c) { return std::isspace(c) != 0; };
    // [begin, stop) is the first word: from the first non-blank byte up to the next blank. It may
    // be empty.
    const auto begin = std::find_if_not(text, end, space);
    const auto stop = std::find_if(begin, end, space);
    uint32_t ip = 0;
    if (!plat::ParseIpv4(std::string(begin, begin + std::min<long>(stop - begin, 63)), ip) ||
        ip == Loopback())
        return;
    const std::string lo = "127.0.0.1";
    // The new word can be longer or shorter than the old one. The header is not rebuilt, so the
    // manager gets the datagram exactly as it now stands.
    const auto at = d.erase(begin, stop);
    d.insert(at, lo.begin(), lo.end());
}

// Gives each test a manager on a free port. Its log lines are collected in log_, and datagrams are
// fed straight into HandleDatagram instead of crossing the network.
class ManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cm::ManagerOptions o;
        o.port = 0;  // a free port: these tests run beside the others
        ASSERT_TRUE(m_.Open(o));
        rt::ResetLineLimitsForTest();  // each test's lines are written
    }
    // Every fed datagram appears to come from loopback port 40000, whichever node built it.
    void Feed(const std::vector<uint8_t>& d) { m_.HandleDatagram(d, {Loopback(), 40000}); }
    // Registers the node and takes in what it is sent on joining.
    void Join(FakeNode& node) {
        Feed(node.Registration());
        node.Drain(50);
    }
    // True when any collected line contains the text anywhere within it.
    bool Logged(const std::string& text) const {
        for (const auto& l : log_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Declared before m_ so that it is constructed before, and destroyed after, the manager whose
    // callback appends to it.
    std::vector<std::string> log_;
    cm::Manager m_{[this](const std::string& line) { log_.push_back(line); }};
};

TEST_F(ManagerTest, RegistrationGetsTheAddressThenTheWholeTable) {
    // kScaled holds the setenv result from static initialisation. Asserting it confirms the
    // shortened periods were in place before any manager was opened.
    ASSERT_TRUE(kScaled);
    FakeNode cdu(12);
    Feed(cdu.Registration());
    auto got = cdu.Drain();
    // At least the address reply and one datagram of the table.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].h.msgType, rt::kMsgAddress);
    // rfind starting at position 0 only matches at the start, so this checks that the reply begins
    // with the loopback address.
    EXPECT_EQ(std::string(got[0].payload.begin(), got[0].payload.end()).rfind("127.0.0.1 ", 0), 0u);
    // Collects every variable index across all update datagrams, to show that the table arrives
    // whole.
    std::set<int> indices;
    // The standard variable types are needed to know each item's size while decoding.
    rt::VarTable types;
    rt::DefineStdVariables(types);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].h.serial, static_cast<int>(i) + 1);  // one numbering per node from 1
        EXPECT_EQ(got[i].h.from, 2);
        EXPECT_EQ(got[i].h.to, 12);
        EXPECT_EQ(got[i].h.version, 30116);
        // The first datagram is the address reply, which carries no update items.
        if (i == 0) continue;
        ASSERT_EQ(got[i].h.msgType, rt::kMsgUpdate);
        size_t offset = 0;
        // Reads exactly h.count items. The offset must then land on the payload's end, so no item
        // is split or left over.
        for (int k = 0; k < got[i].h.count; ++k) {
            rt::UpdateItem item;
            ASSERT_EQ(rt::NextUpdateItem(got[i].payload, offset, types, item), rt::ItemRead::Ok);
            indices.insert(item.index);
        }
        EXPECT_EQ(offset, got[i].payload.size());
    }
    EXPECT_EQ(indices.size(), 288u);  // every variable but the unset error code 285
    EXPECT_EQ(indices.count(285), 0u);
    // Registering again: the whole state once more, the numbering goes on.
    Feed(cdu.Registration());
    auto again = cdu.Drain();
    ASSERT_FALSE(again.empty());
    // The numbering continues from the first join. If that join took N datagrams numbered 1 to N,
    // the second join starts at N+1.
    EXPECT_EQ(again[0].h.serial, static_cast<int>(got.size()) + 1);
    EXPECT_TRUE(Logged("Registered again: CDU R (12)"));
}

TEST_F(ManagerTest, KeepAliveOfAnUnknownNodeIsAnsweredAsItsRegistration) {
    // A node that counts itself connected to the manager this one replaced.
    FakeNode chart(29);
    // The keep-alive's text names the chart's address and port, so the manager can answer a node
    // it has never seen.
    Feed(chart.KeepAlive());
    auto got = chart.Drain();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].h.msgType, rt::kMsgAddress);
    for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].h.msgType, rt::kMsgUpdate);
    ASSERT_EQ(m_.Nodes().size(), 1u);
    // The recorded port comes from the keep-alive's text, not from port 40000 that Feed claims.
    EXPECT_EQ(m_.Nodes()[0].address.port, chart.Port());
    EXPECT_TRUE(
        Logged(rt::Format("Registered: MAPS R (29) at 127.0.0.1 port %d (protocol 1, "
                          "version 180215) from its keep-alive",
                          chart.Port())));
    // Once known, a keep-alive only keeps it.
    Feed(chart.KeepAlive());
    EXPECT_TRUE(chart.Drain().empty());
    // A keep-alive that names no address cannot be answered.
    FakeNode mute(22);
    // An empty payload names no address, so the node cannot be registered.
    Feed(mute.Datagram(rt::kClassControl, rt::kMsgKeepAlive, {}));
    EXPECT_EQ(m_.Nodes().size(), 1u);
    EXPECT_TRUE(Logged("Invalid keep-alive from ANNUN L (22) dropped"));
}

TEST_F(ManagerTest, ANodeIdClaimedFromASecondAddressStaysWithTheFirst) {
    // first and second both claim id 12 from different sockets. chart is a third node that relays
    // to id 12.
    FakeNode first(12), second(12), chart(29);
    Join(first);
    Join(chart);
    Feed(second.Registration());
    // The registration and the keep-alive from the second address are each refused with the same
    // warning, which is why it is counted twice below.
    Feed(second.KeepAlive());
    EXPECT_TRUE(second.Drain().empty());
    ASSERT_EQ(m_.Nodes().size(), 2u);
    EXPECT_EQ(m_.Nodes()[0].address.port, first.Port());
    const std::string warning = rt::Format(
        "Warning: CDU R (12) claimed from 127.0.0.1 port %d, but 127.0.0.1 port %d "
        "holds it; the first is kept\n",
        second.Port(), first.Port());
    EXPECT_EQ(std::count(log_.begin(), log_.end(), warning), 2);
    // What is meant for node 12 still goes to the first.
    std::vector<uint8_t> item(8);
    rt::StoreLE<int32_t>(item.data(), 50);
    rt::StoreLE<int32_t>(item.data() + 4, 3);
    Feed(chart.Datagram(rt::kClassData, rt::kMsgUpdate, item, 1));
    Received r;
    EXPECT_TRUE(first.Receive(r));
    // The relay goes to the socket that holds id 12 first; the second claimant gets nothing within
    // 100 ms.
    EXPECT_FALSE(second.Receive(r, 100));
    // The first registering again is no claim of another address.
    Feed(first.Registration());
    EXPECT_TRUE(Logged("Registered again: CDU R (12)"));
}

TEST_F(ManagerTest, UpdatesAreAppliedAndRelayedToTheOthers) {
    FakeNode a(12), b(29);
    Join(a);
    Join(b);
    // 26 bytes in total. The first item is 8 bytes (index 50, integer 7), the second is 12 bytes
    // (index 11, double 2.5), and the third has only its index and 2 more bytes.
    std::vector<uint8_t> items(8 + 12 + 6);
    rt::StoreLE<int32_t>(items.data(), 50);
    rt::StoreLE<int32_t>(items.data() + 4, 7);
    rt::StoreLE<int32_t>(items.data() + 8, 11);
    rt::StoreLE<double>(items.data() + 12, 2.5);
    rt::StoreLE<int32_t>(items.data() + 20, 51);  // a third item cut short
    // The header claims 3 items although only 2 can be read.
    Feed(a.Datagram(rt::kClassData, rt::kMsgUpdate, items, 3));
    EXPECT_EQ(m_.Table()[50].intValue, 7);
    EXPECT_DOUBLE_EQ(m_.Table()[11].realValue, 2.5);
    Received r;
    ASSERT_TRUE(b.Receive(r));
    // Only the readable items are relayed: count 2 and the first 20 bytes exactly as sent.
    EXPECT_EQ(r.h.count, 2);
    EXPECT_EQ(r.payload, std::vector<uint8_t>(items.begin(), items.begin() + 20));
    EXPECT_FALSE(a.Receive(r, 100));  // not back to the sender
    // Items are numbered from 0 here, so the cut-short third item is "item 2".
    EXPECT_TRUE(Logged("item 2 of 3 unreadable"));
}

TEST_F(ManagerTest, PlansAreRelayedUnchangedAndGivenToLateNodes) {
    FakeNode cdu(12), chart(29);
    Join(cdu);
    Join(chart);
    rt::TransferPlan plan;
    plan.header.legCount = 3;
    plan.header.serial = 8;
    std::vector<std::vector<uint8_t>> sent;
    // Each datagram cut by the runtime loses its header and is fed again under the cdu's own
    // header with count 1, so the manager sees the plan as the cdu would send it.
    for (auto& d : rt::CutPlan(plan.header, plan.legs, rt::kMsgFlightPlan)) {
        std::vector<uint8_t> payload(d.begin() + rt::kHeaderSize, d.end());
        Feed(cdu.Datagram(rt::kClassData, rt::kMsgFlightPlan, payload, 1));
        sent.push_back(payload);
    }
    Feed(
        cdu.Datagram(rt::kClassData, rt::kMsgSid, std::vector<uint8_t>(2131, 1), 1));  // wrong size
    for (const auto& p : sent) {
        Received r;
        ASSERT_TRUE(chart.Receive(r));
        EXPECT_EQ(r.h.msgType, rt::kMsgFlightPlan);
        EXPECT_EQ(r.payload, p);
    }
    Received r;
    // Nothing follows the plan datagrams, which shows the SID was not relayed.
    EXPECT_FALSE(chart.Receive(r, 100));
    EXPECT_TRUE(Logged("SID from CDU R (12) of 2131 bytes dropped (2132 expected)"));

    FakeNode late(18);
    Feed(late.Registration());
    std::vector<std::vector<uint8_t>> plans;
    // The stored plan datagrams reach a late joiner byte for byte as they were first sent.
    for (const auto& g : late.Drain())
        if (g.h.msgType == rt::kMsgFlightPlan) plans.push_back(g.payload);
    EXPECT_EQ(plans, sent);
}

TEST_F(ManagerTest, AScenarioPlanReachesEveryNodeAsACdusWould) {
    FakeNode chart(29), annun(22);
    Join(chart);
    Join(annun);
    rt::VarTable types;
    rt::DefineStdVariables(types);
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    // The scenario declares three points and, at time 0, a plan through them under flight number
    // CKP12.
    ASSERT_TRUE(
        cm::ParseScenario("point KDEN 39.8617 -104.6731\npoint POWDR 39.395225 -105.481572\n"
                          "point KCOS 38.8058 -104.7008\n0 plan CKP12 KDEN POWDR KCOS\n",
                          types, lines, error))
        << error;
    cm::ScenarioPlayer player(std::move(lines));
    // Playing time 0 makes the manager send the plan from its own id 2, as a cdu's plan would be
    // sent.
    player.Play(0, m_);
    for (FakeNode* node : {&chart, &annun}) {
        const auto got = node->Drain();
        // This three-leg plan reaches each node as exactly three plan datagrams.
        ASSERT_EQ(got.size(), 3u);
        rt::TransferPlan plan;
        for (const Received& r : got) {
            EXPECT_EQ(r.h.msgType, rt::kMsgFlightPlan);
            EXPECT_EQ(r.h.from, 2);
            EXPECT_EQ(r.h.count, 1);
            ASSERT_EQ(r.payload.size(), rt::kPlanPayloadSize);
            rt::PlanChunk chunk;
            ASSERT_TRUE(rt::ReadRecord(r.payload, chunk, rt::kPlanChunkLayout));
            plan.header = chunk.header;
            // Each leg is placed at its own index, so the plan is rebuilt whatever order the
            // chunks arrive in. The header kept is the one from the last chunk read.
            for (const rt::PlanLeg& leg : chunk.legs)
                plan.legs[static_cast<size_t>(leg.index)] = leg;
        }
        // The rebuilt plan must pass the same check the runtime applies.
        EXPECT_EQ(rt::CheckFlightPlan(plan), rt::PlanCheck::Ok);
        EXPECT_EQ(plan.header.legCount, 3);
        EXPECT_EQ(rt::TextOf(plan.header.flightNumber), "CKP12");
        EXPECT_EQ(rt::TextOf(plan.legs[1].name), "POWDR");
        EXPECT_DOUBLE_EQ(plan.legs[2].latitude, 38.8058);
    }
    // Kept like a cdu's plan: a node that joins later gets it too.
    FakeNode late(18);
    Feed(late.Registration());
    int plans = 0;
    for (const auto& g : late.Drain()) plans += g.h.msgType == rt::kMsgFlightPlan;
    EXPECT_EQ(plans, 3);
}

// A late node with the runtime's node tables: what it is sent goes through the
// node's own receive path.
class LateNode : public ManagerTest {
  protected:
    void SetUp() override {
        ManagerTest::SetUp();
        // The log is opened under a relative name, so changing into dir_ first keeps late.log in
        // the temporary folder.
        oldCwd_ = plat::CurrentDirectory();
        ASSERT_TRUE(plat::SetCurrentDirectory(dir_.path()));
        ASSERT_TRUE(rt::SimLogInit("late.log"));
        rt::RegisterSystemResource("DATAMUTEX");
        rt::RegisterSystemResource("XMTMUTEX");
        ASSERT_TRUE(rt::CreateTrafficLock());
        rt::InitVarTable();
        ASSERT_TRUE(rt::InitTransferStores());
        rt::ResetNetworkForTest();
        rt::SetConnectedForTest(true);
    }
    void TearDown() override {
        rt::SetConnectedForTest(false);
        // Restores the folder so later tests run where they started.
        plat::SetCurrentDirectory(oldCwd_);
    }
    // Feeds the cdu's datagrams (cut with the serial and sender left out) to the manager.
    void FromCdu(FakeNode& cdu, const std::vector<std::vector<uint8_t>>& cut) {
        for (const auto& d : cut) {
            rt::DatagramHeader h;
            ASSERT_TRUE(rt::DecodeHeader(d, h));
            Feed(cdu.Datagram(rt::kClassData, h.msgType,
                              std::span<const uint8_t>(d).subspan(rt::kHeaderSize), h.count));
        }
    }
    testenv::TempDir dir_;
    std::string oldCwd_;
};

TEST_F(LateNode, GetsTheFlightPlanAWholeDiskPlanAndTheProfile) {
    FakeNode cdu(12);
    Join(cdu);
    rt::DiskPlan disk;
    disk.header.legCount = 3;
    disk.header.serial = 8;
    disk.header.complete = 1;
    // Every leg carries the plan's serial 8, like the header.
    for (auto& leg : disk.legs) leg.serial = 8;
    rt::CopyText(disk.legs[2].name, "KDEN");
    disk.sid.kind = rt::kProcedureSid;
    disk.sid.legCount = 2;
    rt::CopyText(disk.sid.name, "DVR2");
    disk.star.kind = rt::kProcedureStar;
    rt::CopyText(disk.star.name, "LAWS1");
    FromCdu(cdu, rt::CutPlan(disk.header, disk.legs, rt::kMsgFlightPlan));
    FromCdu(cdu, rt::CutDiskPlan(disk));
    std::vector<uint8_t> profile(rt::kProfilePayloadSize, 0);
    // A profile payload of the expected size with 31 stored at byte offset 4; GetProfileCopy later
    // reports it as the profile's serial.
    rt::StoreLE<int32_t>(profile.data() + 4, 31);
    Feed(cdu.Datagram(rt::kClassData, rt::kMsgProfile, profile));

    FakeNode late(18);
    Feed(late.Registration());
    const auto joined = late.Drain();
    ASSERT_FALSE(joined.empty());
    rt::SetConnectedForTest(true, joined.front().from);  // the node takes the manager's source
    // Each datagram is rebuilt from its decoded header and payload and handed to the runtime with
    // the address it came from.
    for (const Received& r : joined) rt::HandleDatagram(rt::BuildDatagram(r.h, r.payload), r.from);

    rt::TransferPlan plan;
    // The size tells the copy how much room the destination has.
    ASSERT_TRUE(rt::GetFlightPlanCopy(&plan, sizeof plan));
    EXPECT_EQ(plan.header.serial, 8);
    EXPECT_EQ(rt::TextOf(plan.legs[2].name), "KDEN");
    rt::DiskPlan got;
    ASSERT_TRUE(rt::GetDiskPlanCopy(got));
    EXPECT_EQ(got.header.complete, 1);  // what another cdu waits for before taking it
    EXPECT_EQ(got.header.serial, 8);
    EXPECT_EQ(rt::TextOf(got.legs[2].name), "KDEN");
    EXPECT_EQ(rt::TextOf(got.sid.name), "DVR2");
    EXPECT_EQ(got.sid.legCount, 2);
    EXPECT_EQ(rt::TextOf(got.star.name), "LAWS1");
    rt::TransferProfile gotProfile;
    ASSERT_TRUE(rt::GetProfileCopy(gotProfile));
    EXPECT_EQ(gotProfile.Serial(), 31);
}

TEST_F(ManagerTest, KeepsNodesAliveAndForgetsTheSilent) {
    FakeNode node(22);
    Join(node);
    int keepAlives = 0;
    // Differences of unsigned tick counts still give the elapsed time if the counter wraps.
    const uint32_t start = plat::TickCount();
    while (plat::TickCount() - start < 1000) {
        // Each pass gives the manager a short Poll and a Tick, so its timers run for about one
        // second.
        m_.Poll(10);
        m_.Tick();
        Received r;
        // With a zero timeout, only datagrams already waiting are taken.
        while (node.Receive(r, 0))
            if (r.h.msgType == rt::kMsgKeepAlive) ++keepAlives;
    }
    EXPECT_GE(keepAlives, 3);  // every 200 ms at a tenth of the time
    EXPECT_EQ(m_.Nodes().size(), 1u);
    // Only Tick now, and the node never sends anything. Two seconds after the join is longer than
    // the 1.5 s that the 15 s silence period shrinks to at a tenth of the time.
    while (plat::TickCount() - start < 2000) {
        m_.Tick();
        plat::SleepMs(10);
    }
    EXPECT_TRUE(m_.Nodes().empty());
    EXPECT_TRUE(Logged("Forgotten after 15 s of silence: ANNUN L (22)"));
}

TEST_F(ManagerTest, RandomAndTruncatedDatagramsAreHandledSafely) {
    FakeNode a(12), b(29);
    Feed(a.Registration());
    Feed(b.Registration());
    // The fixed seed feeds the same sequence on every run.
    std::mt19937 rng(1234);
    const std::pair<int32_t, int32_t> kinds[] = {{1, 3},  {2, 4},  {2, 5},  {2, 9},
                                                 {1, 10}, {1, 11}, {2, 12}, {2, 23},
                                                 {1, 26}, {1, 27}, {1, 28}, {7, 99}};
    // A third of the time a size from this list is used, plus 0 to 2, so sizes at and just past
    // each boundary are fed. Otherwise any size up to 4963 is used.
    const size_t sizes[] = {0, 1, 3, 4, 8, 12, 312, 996, 2132, 1604, 4963};
    for (int round = 0; round < 4000; ++round) {
        const auto [cls, type] = kinds[rng() % std::size(kinds)];
        size_t n = rng() % 3 == 0 ? sizes[rng() % std::size(sizes)] + rng() % 3 : rng() % 4964;
        std::vector<uint8_t> payload(n);
        for (auto& byte : payload)
            byte = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : rng() % 300);
        FakeNode& node = rng() % 2 ? a : b;
        // Half of the registration rounds carry registration-shaped text instead of noise. Up to
        // two of its bytes are then overwritten at random.
        if (type == rt::kMsgRegister && rng() % 2) {
            // Near a real registration; the valid ports are the fake nodes' own.
            const char* const words[] = {"127.0.0.1", "10.1.2.3", "256.0.0.1", "127.0.0.1.", "x"};
            const int ports[] = {a.Port(), b.Port(), 0, -1, 65536, 1 << 20};
            const std::string text = rt::Format(
                "%s %d %d %d\n", words[rng() % std::size(words)], ports[rng() % std::size(ports)],
                static_cast<int>(rng() % 3), static_cast<int>(rng() % 200000));
            payload.assign(text.begin(), text.end());
            for (int k = static_cast<int>(rng() % 3); k > 0; --k)
                payload[rng() % payload.size()] = static_cast<uint8_t>(rng());
        }
        // The claimed count runs from -10 to 389, so negative and oversized counts are fed too.
        auto d = node.Datagram(cls, type, payload, static_cast<int32_t>(rng() % 400) - 10);
        // A fifth of the datagrams are cut to a random length from 0 to their full size, so even
        // the header may be incomplete.
        d.resize(rng() % 5 == 0 ? rng() % (d.size() + 1) : d.size());  // cut anywhere
        // This is applied after the cut, so only a first word that survived it is rewritten.
        if (type == rt::kMsgRegister) KeepOnLoopback(d);
        Feed(d);
        // Every 500 rounds, the replies queued at both sockets are thrown away so the queues do
        // not fill.
        if (round % 500 == 0) {
            a.Drain(0);
            b.Drain(0);
        }
    }
    // After 4000 rounds the manager still knows exactly the two nodes, both at the loopback.
    EXPECT_EQ(m_.Nodes().size(), 2u);
    for (const cm::NodeRecord& n : m_.Nodes()) EXPECT_EQ(n.address.ip, Loopback());
    EXPECT_TRUE(Logged("Registered again:"));
    EXPECT_TRUE(Logged("Invalid registration from"));
}

}  // namespace
