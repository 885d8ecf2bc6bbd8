// Diversions: the candidate table (order, ties, the runway rule), the turn over the
// airport manager's list and its locks, the ALTN AIRPORTS keys and DIVERT NOW.
#include "cdu/diversions.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cdu/keys.h"
#include "cdufixture.h"
#include "runtime/proximity.h"
#include "runtime/transfer.h"

namespace {

using Strings = std::vector<std::string>;

rt::Position g_here;
rt::Position Here() {
    return g_here;
}

// An airport with runways of these lengths in feet, stored as the database builder
// stores them (nautical miles of 6076 ft).
rt::AirportRec Airport(const char* name, double lat, double lon, std::vector<double> feet) {
    rt::AirportRec a;
    rt::CopyText(a.ident, name);
    a.latitude = lat;
    a.longitude = lon;
    a.SetRunwayCount(static_cast<int32_t>(feet.size()));
    for (size_t i = 0; i < feet.size(); ++i) a.runways[i].lengthNm = feet[i] / 6076.0;
    return a;
}

Strings Names(const cdu::DiversionTable& t) {
    Strings out;
    for (const auto& s : t.slots) out.emplace_back(rt::TextOf(s.name));
    return out;
}

class Diversions : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            rt::SetAirportLock(rt::RegisterResource("AIRMutex"));
            rt::RegisterResource(cdu::DiversionMutex());
            registered = true;
        }
        cdu::ResetDiversionsForTest();
        g_here = {0, 0};
        rt::SetPositionSource(&Here);
        // On the equator east of the aircraft, 0.1 degree (6 NM) apart, in this order:
        // LONG1 (8000 ft), SHORT (6999 ft and 5000 ft), EXACT (7000 ft), LONG2 (two runways,
        // one of 9000 ft), NONE (no runway), LONG3 (12000 ft), LONG4 (7500 ft), WEST1 west of
        // the aircraft at the distance of LONG1 (7200 ft).
        Load({Airport("LONG1", 0, 0.1, {8000}), Airport("SHORT", 0, 0.2, {6999, 5000}),
              Airport("EXACT", 0, 0.3, {7000}), Airport("LONG2", 0, 0.4, {3000, 9000}),
              Airport("NONE", 0, 0.5, {}), Airport("LONG3", 0, 0.6, {12000}),
              Airport("LONG4", 0, 0.7, {7500}), Airport("WEST1", 0, -0.1, {7200})});
    }
    void TearDown() override {
        rt::SetPositionSource(nullptr);
        rt::ResetProximityLists();
        CduFixture::TearDown();
    }
    void Load(const std::vector<rt::AirportRec>& airports) {
        testenv::WriteFile("HlxData.dat", rt::EncodeNavDatabase({}, {}, airports));
        rt::LoadNavDatabase("HlxData.dat");
        rt::ResetProximityLists();
    }
    // Links the airports of these names, as the airport manager does (each at the head).
    static void Link(const Strings& names) {
        for (const auto& n : names) rt::LinkAirport(*rt::FindAirport(n));
    }
    static void LinkAll() {
        for (auto& a : rt::Airports()) rt::LinkAirport(a);
    }
    static const cdu::DiversionState& State() { return cdu::Diversions(); }
    static Strings Shown() { return Names(State().table); }
    static void Key(int key) { LineKey(cdu::PAGE_ALTN_AIRPORTS, key); }
    static std::string Line(int key) { return std::string(cdu::LineTextOf(key)); }
};

// Offers on the equator from (0, 0): each airport's name and longitude.
struct Offer {
    const char* name;
    double lon;
};
struct OrderCase {
    const char* what;
    std::vector<Offer> offers;
    Strings expected;
};

TEST_F(Diversions, CandidatesStandNearestFirstAndTheFirstOfEqualsStaysAbove) {
    const OrderCase cases[] = {
        {"fewer than four: the lower slots stay empty",
         {{"C", 0.3}, {"A", 0.1}},
         {"A", "C", "", ""}},
        {"a farther fifth falls out, a nearer one pushes the fourth out",
         {{"C", 0.3}, {"A", 0.1}, {"B", 0.2}, {"E", 0.5}, {"D", 0.4}, {"F", 0.6}, {"Z", 0.05}},
         {"Z", "A", "B", "C"}},
        {"equal distances: the one offered first keeps the higher slot",
         {{"EAST", 0.2}, {"WEST", -0.2}, {"NEAR", 0.1}},
         {"NEAR", "EAST", "WEST", ""}},
        {"the same again, offered the other way round",
         {{"WEST", -0.2}, {"EAST", 0.2}, {"NEAR", 0.1}},
         {"NEAR", "WEST", "EAST", ""}},
        {"a fifth at the distance of the fourth is not taken",
         {{"A", 0.1}, {"B", 0.2}, {"C", 0.3}, {"D", 0.4}, {"DTWIN", -0.4}},
         {"A", "B", "C", "D"}},
        {"an airport already there changes nothing, even when offered again",
         {{"A", 0.1}, {"B", 0.2}, {"A", 0.1}, {"A", 0.1}},
         {"A", "B", "", ""}},
    };
    for (const OrderCase& c : cases) {
        cdu::DiversionTable t;
        t.aircraft = {0, 0};
        for (const Offer& o : c.offers) cdu::DivertCandidate(t, Airport(o.name, 0, o.lon, {}));
        EXPECT_EQ(Names(t), c.expected) << c.what;
        for (int i = 0; i + 1 < cdu::kDiversionSlots; ++i) {
            if (t.slots[i + 1].Empty()) continue;
            EXPECT_LE(t.slots[i].distance, t.slots[i + 1].distance) << c.what;
        }
    }
    // The distance is the great circle from the aircraft: 0.1 degree of longitude on
    // the equator.
    cdu::DiversionTable t;
    t.aircraft = {0, 0};
    cdu::DivertCandidate(t, Airport("A", 0, 0.1, {}));
    EXPECT_DOUBLE_EQ(t.slots[0].distance, rt::DistanceNm({0, 0}, {0, 0.1}));
    EXPECT_NEAR(t.slots[0].distance, 6.0, 0.01);
}

TEST_F(Diversions, AnAirportCountsWhenOneRunwayReachesTheMinimum) {
    struct Case {
        std::vector<double> feet;
        int minimum;
        bool expected;
    } cases[] = {
        {{7000}, 7000, true},       {{6999}, 7000, false},       {{}, 1000, false},
        {{3000, 9000}, 8999, true}, {{3000, 9000}, 9001, false}, {{15000}, 15000, true},
        {{1000}, 1000, true},       {{999.5}, 1000, false},      {{8000, 8000}, 8000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cdu::HasLongRunway(Airport("X", 0, 0, c.feet), c.minimum), c.expected)
            << c.feet.size() << " runways, minimum " << c.minimum;
    // A runway count beyond the record's ten runways reads the ten.
    rt::AirportRec many =
        Airport("X", 0, 0, {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 9000});
    many.SetRunwayCount(500);
    EXPECT_TRUE(cdu::HasLongRunway(many, 9000));
    EXPECT_FALSE(cdu::HasLongRunway(many, 9001));
}

TEST_F(Diversions, ATurnRanksTheLinkedAirportsWithALongEnoughRunway) {
    LinkAll();
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    EXPECT_EQ(Shown(), (Strings{"WEST1", "LONG1", "EXACT", "LONG2"}))
        << "WEST1 was linked last and so is offered first; SHORT and NONE fail the rule";
    EXPECT_DOUBLE_EQ(State().table.slots[1].distance, rt::DistanceNm({0, 0}, {0, 0.1}));

    // A new minimum counts from the next turn.
    cdu::SetMinRunwayLength(9000);
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    EXPECT_EQ(Shown(), (Strings{"LONG2", "LONG3", "", ""}));

    // Only the airports in the list: the aircraft far away from them all.
    for (auto& a : rt::Airports())
        if (a.linked) rt::UnlinkAirport(a);
    Link({"LONG4", "SHORT"});
    cdu::SetMinRunwayLength(7000);
    g_here = {10, 10};
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    EXPECT_EQ(Shown(), (Strings{"LONG4", "", "", ""}));
    EXPECT_DOUBLE_EQ(State().table.aircraft.latitude, 10);
    // A position that is no number (a bad value from the network) offers nothing.
    for (rt::Position bad : {rt::Position{NAN, 0}, rt::Position{0, INFINITY}}) {
        g_here = bad;
        ASSERT_TRUE(cdu::ClosestAirportsTurn());
        EXPECT_EQ(Shown(), (Strings{"", "", "", ""}));
    }
}

// The slot that was selected follows its airport when the table is rebuilt, and the
// selection is dropped when the airport is no longer in it.
TEST_F(Diversions, TheSelectionFollowsItsAirportThroughARebuild) {
    LinkAll();
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    ASSERT_EQ(Shown(), (Strings{"WEST1", "LONG1", "EXACT", "LONG2"}));
    Key(3);  // EXACT
    EXPECT_EQ(State().selected, 3);
    // Flown east past LONG1: EXACT is the nearest now.
    g_here = {0, 0.29};
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    ASSERT_EQ(Shown()[0], "EXACT");
    EXPECT_EQ(State().selected, 1);
    // Farther east: EXACT is the fourth.
    g_here = {0, 0.9};
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    ASSERT_EQ(Shown(), (Strings{"LONG4", "LONG3", "LONG2", "EXACT"}));
    EXPECT_EQ(State().selected, 4);
    // Out of the airport manager's list: gone from the table.
    rt::UnlinkAirport(*rt::FindAirport("EXACT"));
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    EXPECT_EQ(State().selected, -1);
    Key(12);
    EXPECT_EQ(Message(), "SELECT DESTINATION");
}

// The list is copied under its lock: while another thread holds "AIRMutex" the turn
// waits for it, and "Diversion Mutex" stays free for the page meanwhile.
TEST_F(Diversions, TheListIsReadUnderItsLockAndThePageNeverWaitsForIt) {
    LinkAll();
    std::atomic<bool> held{false}, released{false}, turned{false};
    std::atomic<bool> pageFree{false};
    std::thread holder([&] {
        rt::ResourceLock lock(rt::AirportLock(), "test");
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The turn is waiting for the list now: the table's lock is free.
        rt::RecordLock page(cdu::DiversionMutex(), "DisplayDiversions");
        pageFree = page.Held();
        released = true;
    });
    while (!held) std::this_thread::yield();
    std::thread turn([&] { turned = cdu::ClosestAirportsTurn(); });
    turn.join();
    const bool releasedFirst = released;
    holder.join();
    EXPECT_TRUE(releasedFirst) << "the turn read the list while another held its lock";
    EXPECT_TRUE(pageFree);
    EXPECT_TRUE(turned);
    EXPECT_EQ(Shown()[0], "WEST1");
}

// The airport manager links and unlinks while the turns run: every table holds only
// airports that pass the rule, nearest first (and the thread sanitizer sees no race).
TEST_F(Diversions, TurnsBesideTheAirportManagerSeeWholeLists) {
    std::vector<rt::AirportRec> world;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "A" + std::to_string(i);
        world.push_back(
            Airport(name.c_str(), (i % 20) * 0.5, (i / 20) * 0.5, {i % 3 == 0 ? 5000.0 : 8000.0}));
    }
    Load(world);
    std::atomic<bool> done{false};
    std::atomic<int> step{0};
    rt::SetPositionSource([] {
        static std::atomic<int> n{0};
        const int k = n++ % 40;
        return rt::Position{k * 0.25, k * 0.25};
    });
    std::thread manager([&] {
        while (!done) {
            rt::AirportTurn();
            ++step;
        }
    });
    // The turns overlap the manager's: on a busy machine its thread may start late,
    // so the turns go on until it has made a few of its own.
    while (step.load() == 0) std::this_thread::yield();
    for (int turns = 0; turns < 300 || step.load() < 20; ++turns) {
        ASSERT_TRUE(cdu::ClosestAirportsTurn());
        rt::RecordLock lock(cdu::DiversionMutex(), "test");
        const cdu::DiversionTable& t = State().table;
        for (int i = 0; i < cdu::kDiversionSlots; ++i) {
            if (t.slots[i].Empty()) continue;
            const rt::AirportRec* a = rt::FindAirport(rt::TextOf(t.slots[i].name));
            ASSERT_NE(a, nullptr);
            ASSERT_TRUE(cdu::HasLongRunway(*a, 7000)) << rt::TextOf(t.slots[i].name);
            if (i > 0) {
                ASSERT_LE(t.slots[i - 1].distance, t.slots[i].distance);
            }
        }
    }
    done = true;
    manager.join();
    EXPECT_GT(rt::AirportsLinked(), 0);
}

// A second start while it runs changes nothing (a second thread would end the process);
// a stop joins it, a second stop finds nothing to join, and it starts again.
TEST_F(Diversions, TheThreadStartsAndStopsCleanly) {
    LinkAll();
    cdu::StartClosestAirports();
    cdu::StartClosestAirports();
    cdu::StopClosestAirports();
    cdu::StopClosestAirports();
    cdu::StartClosestAirports();
    cdu::StopClosestAirports();
    EXPECT_EQ(Shown(), (Strings{"", "", "", ""})) << "stopped within its first sleep";
}

TEST_F(Diversions, ThePageShowsTheCandidatesAndTakesItsKeys) {
    Link({"LONG1", "LONG2"});
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    Display(cdu::PAGE_ALTN_AIRPORTS);
    EXPECT_EQ(Line(1), "LONG1");
    EXPECT_EQ(Line(2), "LONG2");
    EXPECT_EQ(Line(7), ">");
    EXPECT_EQ(Line(5), "<LENGTH");
    EXPECT_EQ(Line(6), "<RETURN") << "the 737";
    EXPECT_EQ(Line(12), "DIVERT NOW>");
    EXPECT_EQ(Line(3), "");
    EXPECT_EQ(Line(9), "");
    // An empty line takes no key.
    Key(3);
    EXPECT_EQ(State().selected, -1);
    Key(9);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_ALTN_AIRPORTS);
    Key(2);
    EXPECT_EQ(State().selected, 2);
    // The 777 has no <RETURN: its 6L does nothing.
    cdu::Cdu().CduType = cdu::kCdu777;
    Display(cdu::PAGE_ALTN_AIRPORTS);
    EXPECT_EQ(Line(6), "");
    Key(6);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_ALTN_AIRPORTS);
    EXPECT_EQ(State().selected, 2);
    // On the 737 <RETURN drops the selection and shows MENU.
    cdu::Cdu().CduType = cdu::kCdu737;
    Key(6);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_MENU);
    EXPECT_EQ(State().selected, -1);
}

TEST_F(Diversions, LengthTakesOneThousandToFifteenThousandFeet) {
    struct Case {
        const char* entry;
        int expected;  // the minimum afterwards
        bool refused;
    } cases[] = {
        {"999", 7000, true},     {"15001", 7000, true},  {"1000", 1000, false},
        {"15000", 15000, false}, {"-2000", 7000, true},  {"ABC", 7000, true},
        {"", 7000, true},        {"8000X", 8000, false}, {"99999999999999999999", 7000, true},
    };
    for (const Case& c : cases) {
        cdu::SetMinRunwayLength(7000);
        cdu::ClearErrorPad();
        cdu::SetScratchpad(c.entry);
        Key(5);
        EXPECT_EQ(cdu::MinRunwayLength(), c.expected) << c.entry;
        EXPECT_EQ(Message(), c.refused ? "LENGTH 1000 - 15000" : "") << c.entry;
        EXPECT_EQ(Pad(), c.refused ? std::string(c.entry) : "") << c.entry;
    }
}

// 1R..4R show the airport's data; its <RETURN comes back to ALTN AIRPORTS. An airport
// the database does not hold (any more) says so.
TEST_F(Diversions, AnAirportsDataAndBack) {
    Link({"LONG1"});
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    cdu::ShowPage(cdu::PAGE_ALTN_AIRPORTS);
    Key(7);
    ASSERT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_NAV_DATA);
    Display(cdu::PAGE_NAV_DATA);
    EXPECT_EQ(Line(1), "LONG1");
    EXPECT_EQ(Line(2), "N0f0.00");
    EXPECT_EQ(Line(3), "E0f6.00");
    EXPECT_EQ(Line(6), "<RETURN");
    LineKey(cdu::PAGE_NAV_DATA, 4);  // RWYS, and back to AIRPORT DATA
    LineKey(cdu::PAGE_NAV_DATA, 6);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_NAV_DATA);
    LineKey(cdu::PAGE_NAV_DATA, 6);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_ALTN_AIRPORTS);
    // Opened by its own key, AIRPORT DATA returns to the NAV DATA index.
    cdu::ShowPage(cdu::PAGE_NAV_DATA);
    cdu::SetScratchpad("LONG1");
    LineKey(cdu::PAGE_NAV_DATA, 3);
    LineKey(cdu::PAGE_NAV_DATA, 6);
    Display(cdu::PAGE_NAV_DATA);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_NAV_DATA);
    EXPECT_EQ(Line(3), "<AIRPORT ID");

    // A database without LONG1 (loaded anew; the table still names it).
    Load({Airport("OTHER", 0, 1, {9000})});
    cdu::ShowPage(cdu::PAGE_ALTN_AIRPORTS);
    Key(7);
    EXPECT_EQ(Message(), "AIRPORT NOT FOUND");
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_ALTN_AIRPORTS);
}

TEST_F(Diversions, DivertNowWithoutASelectionChangesNothing) {
    OriginAndDestination("LONG1", "LONG2");
    const rt::DiskPlan before = Working();
    LinkAll();
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    cdu::ShowPage(cdu::PAGE_ALTN_AIRPORTS);
    Key(12);
    EXPECT_EQ(Message(), "SELECT DESTINATION");
    EXPECT_EQ(Pad(), "");
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_ALTN_AIRPORTS);
    EXPECT_EQ(std::memcmp(&before, &Working(), sizeof before), 0);
}

// DIVERT NOW: the two-point plan under the plan's lock, the old SID and STAR gone, the
// legs rebuilt from it, the variables, and PROGRESS.
TEST_F(Diversions, DivertNowMakesTheDirectPlan) {
    OriginAndDestination("LONG1", "LONG4");
    Insert("LONG3", 1);
    Working().sid.legCount = 3;
    rt::CopyText(Working().sid.name, "OLDSID");
    Working().star.legCount = 2;
    rt::CopyText(Working().header.flightNumber, "CKP12");
    rt::CopyText(Working().header.label, "STD");
    rt::CopyText(cdu::Plan().CoRouteName, "LONG1 LONG4");
    cdu::Plan().PlanModified = true;
    ASSERT_TRUE(cdu::RefreshDisplayLegs("test", true));
    for (int v : {254, 252, 170}) rt::SetCRi(v, 1);
    rt::SetCRi(257, 0);

    g_here = {0.05, 0.45};
    LinkAll();
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    ASSERT_EQ(Shown()[0], "LONG2");
    cdu::ShowPage(cdu::PAGE_ALTN_AIRPORTS);
    Key(1);
    // The lock is the working plan's: while another holds it, nothing is written.
    {
        std::atomic<bool> held{false}, done{false};
        std::thread holder([&] {
            rt::RecordLock lock(cdu::DiskFPMutex(), "test");
            held = true;
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        while (!held) std::this_thread::yield();
        std::thread divert([&] { Key(12); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(Working().header.legCount, 3) << "written without the plan's lock";
        done = true;
        holder.join();
        divert.join();
    }
    EXPECT_EQ(Pad(), "DIVERTING NOW");
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_PROGRESS);
    const rt::DiskPlan& p = Working();
    EXPECT_EQ(Points(), (Strings{"DVRT", "LONG2"}));
    EXPECT_EQ(p.header.serial, 999);
    EXPECT_EQ(p.header.complete, 1);
    EXPECT_EQ(p.header.active, 1);
    EXPECT_EQ(rt::TextOf(p.header.flightNumber), "");
    EXPECT_EQ(rt::TextOf(p.header.label), "");
    EXPECT_EQ(rt::TextOf(cdu::Plan().CoRouteName), "");
    EXPECT_EQ(p.sid.legCount, 0);
    EXPECT_EQ(p.star.legCount, 0);
    EXPECT_EQ(rt::TextOf(p.sid.name), "");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p.legs[i].serial, 999) << i;
        EXPECT_EQ(p.legs[i].altitude, 10000.0f) << i;
    }
    EXPECT_DOUBLE_EQ(p.legs[0].latitude, 0.05);
    EXPECT_DOUBLE_EQ(p.legs[0].longitude, 0.45);
    EXPECT_DOUBLE_EQ(p.legs[1].latitude, 0);
    EXPECT_DOUBLE_EQ(p.legs[1].longitude, 0.4);
    const double course = rt::BearingDeg({0.05, 0.45}, {0, 0.4});
    EXPECT_FLOAT_EQ(p.legs[0].bearing, static_cast<float>(course));
    EXPECT_FLOAT_EQ(p.legs[0].distance, static_cast<float>(rt::DistanceNm({0.05, 0.45}, {0, 0.4})));
    EXPECT_FALSE(cdu::Plan().PlanModified);
    EXPECT_TRUE(cdu::Plan().legsStale) << "the display legs are rebuilt from the new plan";
    rt::TransferPlan legs;
    bool active = false;
    ASSERT_TRUE(cdu::CopyDisplayLegs(legs, active, "test"));
    EXPECT_EQ(legs.header.legCount, 2) << "no SID or STAR leg left";
    EXPECT_EQ(rt::TextOf(legs.legs[0].name), "DVRT");
    EXPECT_EQ(rt::TextOf(legs.legs[1].name), "LONG2");
    EXPECT_TRUE(active);
    EXPECT_EQ(rt::GetCRi(257), 1);
    for (int v : {254, 252, 170}) EXPECT_EQ(rt::GetCRi(v), 0) << v;
    EXPECT_EQ(rt::GetCRi(122), static_cast<int>(course)) << course;
    EXPECT_GT(course, 200.0);
}

// A second DIVERT NOW has the same serial 999 as the first; it goes out all the same,
// also when another cdu has spoken and no periodic send would carry it.
TEST_F(Diversions, ASecondDivertIsSentAlthoughItsSerialRepeats) {
    ASSERT_TRUE(rt::InitTransferStores());
    cdu::Sender().otherCdu = true;
    LinkAll();
    ASSERT_TRUE(cdu::ClosestAirportsTurn());
    cdu::ShowPage(cdu::PAGE_ALTN_AIRPORTS);
    Key(1);
    Key(12);
    cdu::SendFlightPlanPass(1000);
    EXPECT_EQ(cdu::Sender().lastSentSerial, 999);
    EXPECT_EQ(rt::TextOf(cdu::Plan().DisplayPlan.legs[1].name), "WEST1");
    cdu::ShowPage(cdu::PAGE_ALTN_AIRPORTS);
    Key(3);
    Key(12);
    ASSERT_EQ(Points(), (Strings{"DVRT", "EXACT"}));
    cdu::SendFlightPlanPass(2000);
    EXPECT_EQ(cdu::Sender().lastPeriodicMs, 2000u) << "not sent again";
    EXPECT_EQ(rt::TextOf(cdu::Plan().DisplayPlan.legs[1].name), "EXACT");
    // Once sent, the plan is not sent again in every pass.
    cdu::SendFlightPlanPass(3000);
    EXPECT_EQ(cdu::Sender().lastPeriodicMs, 2000u);
}

TEST_F(Diversions, TheHeadingIsWrappedIntoOneTurn) {
    struct Case {
        double course, variation;
        int expected;
    } cases[] = {
        {90, 0, 90},     {10, 15, 355},        {350, -20, 10}, {359.9, 0, 359}, {0.5, 1, 0},
        {0, 0, 0},       {360, 0, 0},          {720.5, 0, 0},  {5, 725, 0},     {5, 726, 359},
        {100, NAN, 100}, {100, INFINITY, 100}, {NAN, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cdu::AutopilotHeading(c.course, c.variation), c.expected)
            << c.course << " - " << c.variation;
    // A variation far beyond any turn still gives a heading.
    for (double v : {1e300, -1e300, 1e12}) {
        const int h = cdu::AutopilotHeading(100, v);
        EXPECT_GE(h, 0) << v;
        EXPECT_LE(h, 359) << v;
    }
}

}  // namespace
