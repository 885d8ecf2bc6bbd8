/*
 * Tests the proximity managers, which keep doubly linked lists of the navaids, waypoints and
 * airports near the aircraft position. Each test loads records into the navigation tables through
 * the fixture, runs one or more manager turns (a single pass of a manager), and reads the result
 * back by walking each list from its anchor. The death tests check that a broken list or a missing
 * lock ends the process with a fixed exit status. The network case takes the position from shared
 * variables, so it uses the node fixture instead.
 */
#include "runtime/proximity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "navfixture.h"
#include "nodefixture.h"

namespace {

// Every test starts with no position source (so the fallback position is used), a fixed airport
// radius, fresh navaid and waypoint locks, no airport lock and empty lists.
class Proximity : public NavDbTest {
  protected:
    void SetUp() override {
        NavDbTest::SetUp();
        rt::SetPositionSource(nullptr);
        rt::SetAdaptiveAirportRadius(false);
        rt::SetNavAidLock(rt::RegisterResource("NAVMutex"));
        rt::SetWayPointLock(rt::RegisterResource("WAYMutex"));
        rt::SetAirportLock(nullptr);
        rt::ResetProximityLists();
    }
    // Collects the idents from the anchor along the next links and checks that each next record
    // points back through prev; a set makes the check ignore list order.
    template <typename Rec>
    static std::set<std::string> Walk(Rec* anchor) {
        std::set<std::string> names;
        for (Rec* r = anchor; r != nullptr; r = r->next) {
            names.emplace(rt::TextOf(r->ident));
            if (r->next != nullptr) {
                EXPECT_EQ(r->next->prev, r);
            }
        }
        return names;
    }
};
using ProximityDeathTest = Proximity;

// A point due north of (0, 0) whose DistanceNm from there is exactly 100.0: found
// by halving, then among the neighbouring doubles.
double LatitudeExactly100Nm() {
    // Bisection in degrees of latitude: after 200 halvings lo is the largest value found whose
    // distance is still below 100.
    double lo = 0, hi = 3;
    for (int i = 0; i < 200; ++i) {
        double mid = (lo + hi) / 2;
        (rt::DistanceNm(0, 0, mid, 0) < 100.0 ? lo : hi) = mid;
    }
    // Rounding can make the exact value unreachable by halving, so this steps back 20 doubles and
    // scans 40 upward for one that gives exactly 100.0; NaN if none does.
    double lat = lo;
    for (int i = 0; i < 20; ++i) lat = std::nextafter(lat, 0.0);
    for (int i = 0; i < 40; ++i, lat = std::nextafter(lat, 90.0))
        if (rt::DistanceNm(0, 0, lat, 0) == 100.0) return lat;
    return NAN;
}

TEST_F(Proximity, ListsFillAroundTheFallbackPosition) {
    const double lat = rt::kFallbackLatitude, lon = rt::kFallbackLongitude;
    Load({NavAid("COS", lat + 0.2, lon), NavAid("PUB", lat - 0.5, lon + 0.2),
          NavAid("FAR", lat + 2.0, lon)},
         {WayPoint("NEAR", lat, lon + 1.0), WayPoint("AWAY", lat, lon + 3.0)},
         {Airport("KCOS", 38.8058, -104.7008), Airport("KDEN", 39.8617, -104.6731),
          Airport("KSEA", 47.449, -122.309)});
    // One pass of each manager; FAR, two degrees north, and AWAY, three degrees east, are outside
    // the radius.
    rt::NavAidTurn();
    rt::WayPointTurn();
    rt::AirportTurn();
    EXPECT_EQ(Walk(rt::NavAidAnchor()), (std::set<std::string>{"COS", "PUB"}));
    EXPECT_EQ(Walk(rt::WayPointAnchor()), (std::set<std::string>{"NEAR"}));
    EXPECT_EQ(Walk(rt::AirportAnchor()), (std::set<std::string>{"KCOS", "KDEN"}));
    EXPECT_EQ(rt::NavAidsLinked(), 2);
    EXPECT_EQ(rt::AirportsLinked(), 2);
    EXPECT_NEAR(rt::GetAirport(1)->distance, 65, 2);  // KDEN from the fallback position
    // FAR is unlinked yet has its distance filled in, so a turn measures every record, not only
    // the linked ones.
    EXPECT_NEAR(rt::GetNavAid(2)->distance, 120.08, 0.01);

    // The aircraft moves to Seattle: the Colorado records leave, KSEA joins.
    rt::SetPositionSource([] { return rt::Position{47.5, -122.3}; });
    rt::AirportTurn();
    EXPECT_EQ(Walk(rt::AirportAnchor()), (std::set<std::string>{"KSEA"}));
    EXPECT_EQ(rt::AirportsLinked(), 1);
    // The high-water mark keeps the largest linked count seen, 2, after the list shrinks to 1.
    EXPECT_EQ(rt::AirportHWM(), 2);
    rt::SetPositionSource(nullptr);
}

// EDGE starts unlinked and HELD starts linked; a distance of exactly 100 changes neither, so
// linking and unlinking both need the distance strictly past the limit.
TEST_F(Proximity, ExactlyOneHundredMilesNeitherLinksNorUnlinks) {
    const double edge = LatitudeExactly100Nm();
    ASSERT_FALSE(std::isnan(edge));
    rt::SetPositionSource([] { return rt::Position{0, 0}; });
    Load({NavAid("EDGE", edge, 0), NavAid("HELD", edge, 0), NavAid("IN", 1, 0)});
    rt::LinkNavAid(*rt::GetNavAid(1));
    rt::NavAidTurn();
    EXPECT_EQ(rt::GetNavAid(0)->distance, 100.0);
    EXPECT_EQ(rt::GetNavAid(0)->linked, 0);
    EXPECT_EQ(rt::GetNavAid(1)->linked, 1);
    EXPECT_EQ(Walk(rt::NavAidAnchor()), (std::set<std::string>{"HELD", "IN"}));
    rt::SetPositionSource(nullptr);
}

// 1001 records all at the fallback position: the list stops at 1000, the record at index 1000 is
// left out, and the second turn proves the overflow is logged only once.
TEST_F(Proximity, AtMostAThousandLinkedAndTheNavaidComplaintOnce) {
    std::vector<rt::NavAidRec> many(1001,
                                    NavAid("N", rt::kFallbackLatitude, rt::kFallbackLongitude));
    Load(many);
    rt::NavAidTurn();
    rt::NavAidTurn();
    EXPECT_EQ(rt::NavAidsLinked(), 1000);
    EXPECT_EQ(rt::NavAidHWM(), 1000);
    EXPECT_EQ(rt::GetNavAid(1000)->linked, 0);
    const std::string log = Log();
    const std::string line = "LinkNavAid() - Error: Max Linked Navaids exceeded\n";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);
}

// Linking puts each record at the head, so after A, B, C the list runs C, B, A, and B is the
// middle.
TEST_F(Proximity, LinkAndUnlinkKeepTheListWhole) {
    Load({NavAid("A", 0, 0), NavAid("B", 0, 0), NavAid("C", 0, 0)}, {WayPoint("W", 0, 0)});
    for (int i = 0; i < 3; ++i) rt::LinkNavAid(*rt::GetNavAid(i));
    // A duplicate link is logged and leaves the count at 3.
    rt::LinkNavAid(*rt::GetNavAid(0));
    EXPECT_TRUE(Logged("LinkNavAid() - Error: A already linked\n"));
    EXPECT_EQ(rt::NavAidsLinked(), 3);
    rt::UnlinkNavAid(*rt::GetNavAid(1));  // the middle
    EXPECT_EQ(Walk(rt::NavAidAnchor()), (std::set<std::string>{"A", "C"}));
    rt::UnlinkNavAid(*rt::GetNavAid(2));  // the head
    EXPECT_EQ(rt::NavAidAnchor(), rt::GetNavAid(0));
    EXPECT_EQ(rt::NavAidAnchor()->prev, nullptr);
    rt::UnlinkNavAid(*rt::GetNavAid(0));
    EXPECT_EQ(rt::NavAidAnchor(), nullptr);
    EXPECT_EQ(rt::NavAidsLinked(), 0);

    rt::LinkWayPoint(*rt::GetWayPoint(0));
    rt::LinkWayPoint(*rt::GetWayPoint(0));
    EXPECT_TRUE(Logged("LinkWayPoint() - Error: WayPoint W already linked\n"));
}

// Each EXPECT_EXIT runs its statement in a child process, so exits there leave this process's
// lists and counts as they were.
TEST_F(ProximityDeathTest, BrokenListsEndTheProgram) {
    Load({NavAid("A", 0, 0), NavAid("B", 0, 0)}, {WayPoint("W", 0, 0)},
         {Airport("KA", 0, 0), Airport("KB", 0, 0)});
    // Unlinking from an empty list ends the process: 100 for navaids, 101 for waypoints, 105 for
    // airports.
    EXPECT_EXIT(rt::UnlinkNavAid(*rt::GetNavAid(0)), ::testing::ExitedWithCode(100), "");
    EXPECT_TRUE(Logged("UnlinkNavAid() - NavAidAnchor is NULL\n"));
    EXPECT_EXIT(rt::UnlinkWayPoint(*rt::GetWayPoint(0)), ::testing::ExitedWithCode(101), "");
    EXPECT_EXIT(rt::UnlinkAirport(*rt::GetAirport(0)), ::testing::ExitedWithCode(105), "");

    rt::LinkNavAid(*rt::GetNavAid(0));
    // Unlinking a navaid that is not linked is logged, and repeating it ends the process with 101
    // within five tries.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 5; ++i) rt::UnlinkNavAid(*rt::GetNavAid(1));
        },
        ::testing::ExitedWithCode(101), "");
    EXPECT_TRUE(Logged("UnlinkNavAid() - Error: NavAid not linked: B\n"));
    rt::UnlinkNavAid(*rt::GetNavAid(1));  // four errors in this process: it goes on
    EXPECT_EQ(rt::NavAidsLinked(), 1);

    rt::LinkAirport(*rt::GetAirport(0));
    EXPECT_EXIT(
        {
            for (int i = 0; i < 5; ++i) rt::UnlinkAirport(*rt::GetAirport(1));
        },
        ::testing::ExitedWithCode(106), "");
    rt::LinkWayPoint(*rt::GetWayPoint(0));
    rt::WayPointRec stray = WayPoint("STRAY", 0, 0);
    for (int i = 0; i < 6; ++i) rt::UnlinkWayPoint(stray);  // waypoints only log
    EXPECT_TRUE(Logged("UnlinkWayPoint() - Error: WayPoint not linked: STRAY\n"));
    // A linked record whose previous link is lost.
    rt::LinkAirport(*rt::GetAirport(1));
    // With KB linked after KA, KB is the head and KA's prev should point to it; clearing that link
    // makes unlinking KA end with 107.
    rt::GetAirport(0)->prev = nullptr;
    EXPECT_EXIT(rt::UnlinkAirport(*rt::GetAirport(0)), ::testing::ExitedWithCode(107), "");
    EXPECT_TRUE(Logged("UnlinkAirport() - Error: Previous is NULL: KA\n"));
}

TEST_F(ProximityDeathTest, NavaidManagerWithoutItsLockEnds) {
    Load({NavAid("A", 0, 0)});
    rt::SetNavAidLock(nullptr);
    // An exit status keeps only 8 bits, so 444 arrives as 188; the full code is matched in the
    // printed message.
    EXPECT_EXIT(rt::NavAidTurn(), ::testing::ExitedWithCode(444 % 256), "exit code 444");
    EXPECT_TRUE(Logged("NavAidMgr() - GetResource() failed\n"));
    rt::SetWayPointLock(nullptr);
    EXPECT_EXIT(rt::WayPointTurn(), ::testing::ExitedWithCode(102), "");
    EXPECT_TRUE(Logged("WayPointMgr() - GetResource() - failed.\n"));
}

// Twenty airports 0.01 degree apart, all within 50 nm of the fallback position: each turn cuts the
// radius by 10 until it stops at 50.
TEST_F(Proximity, CduRadiusKeepsEightToTwelveAirports) {
    std::vector<rt::AirportRec> near;
    for (int i = 0; i < 20; ++i)
        near.push_back(Airport(("K" + std::to_string(i)).c_str(), rt::kFallbackLatitude + 0.01 * i,
                               rt::kFallbackLongitude));
    Load({}, {}, near);
    rt::SetAdaptiveAirportRadius(true);
    const double expected[] = {90, 80, 70, 60, 50, 50};
    for (double r : expected) {
        rt::AirportTurn();
        EXPECT_EQ(rt::AirportRadius(), r);
    }
    // With one distant airport the radius grows instead, reaching 200 within twelve turns; turning
    // adaptation off sets it back to 100.
    Load({}, {}, {Airport("KFAR", 10, 10)});
    rt::ResetProximityLists();
    for (int i = 0; i < 12; ++i) rt::AirportTurn();
    EXPECT_EQ(rt::AirportRadius(), 200);
    rt::SetAdaptiveAirportRadius(false);
    EXPECT_EQ(rt::AirportRadius(), 100);
}

// The test thread takes the airport lock as a display reader would; the manager thread blocks on
// it, so nothing links until the lock is released.
TEST_F(Proximity, AirportTurnWaitsForAReaderHoldingTheListLock) {
    rt::ResourceHandle air = rt::RegisterResource("AIRMutex");
    rt::SetAirportLock(air);
    Load({}, {}, {Airport("KCOS", 38.8058, -104.7008)});
    ASSERT_TRUE(rt::GetResource(air, "DisplayAirports()"));
    std::thread manager(rt::AirportTurn);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(rt::AirportsLinked(), 0) << "the list must not change under a reader";
    rt::ReleaseResource(air, "DisplayAirports()");
    manager.join();
    EXPECT_EQ(rt::AirportsLinked(), 1);
    rt::SetAirportLock(nullptr);
}

TEST_F(Proximity, ManagersRunAsThreadsAndReport) {
    Load({}, {}, {Airport("KCOS", 38.8058, -104.7008)});
    // Only the airport manager is started here; the test waits up to 5000 ms for its report line
    // before stopping it.
    rt::StartProximityManagers(false, false, true);
    EXPECT_TRUE(testenv::WaitForText(rt::LogPath(),
                                     "AirportMgr() - AirportsLinked: 0  AirportHWM: 0\n", 5000));
    rt::StopProximityManagers();
    EXPECT_TRUE(Logged("Airport Manager started\n"));
    EXPECT_EQ(rt::AirportsLinked(), 1);
}

// The position comes from shared variables 11 and 12 while the link flag 270 is up.
using ProximityOnTheNetwork = NodeTables;

TEST_F(ProximityOnTheNetwork, SimulatorPositionWhileTheLinkIsUp) {
    // The node fixture loads no navigation data, so a database with KSEA (index 0) and KCOS (index
    // 1) is written to the temp folder and loaded.
    testenv::WriteFile(dir_ / "HlxData.dat",
                       rt::EncodeNavDatabase({}, {},
                                             std::vector{Airport("KSEA", 47.449, -122.309),
                                                         Airport("KCOS", 38.8058, -104.7008)}));
    rt::LoadNavDatabase();
    rt::ResetProximityLists();
    rt::SetPositionSource(nullptr);
    rt::SetAdaptiveAirportRadius(false);
    rt::SetAirportLock(nullptr);
    // Variables 11 and 12 are set near Seattle, but with flag 270 still down the turn uses the
    // fallback position and links KCOS.
    rt::ParseStdUpdate(RawItems().Real(11, 47.5).Real(12, -122.3).Datagram());
    rt::AirportTurn();
    EXPECT_EQ(rt::AirportAnchor(), rt::GetAirport(1)) << "link down: around the fallback";
    EXPECT_EQ(rt::AirportsLinked(), 1);
    // Raising 270 switches the source, so KSEA is linked and its distance is measured from the
    // position in variables 11 and 12.
    rt::ParseStdUpdate(RawItems().Int(270, 1).Datagram());
    rt::AirportTurn();
    EXPECT_EQ(rt::AirportAnchor(), rt::GetAirport(0));
    EXPECT_EQ(rt::AirportsLinked(), 1);
    EXPECT_DOUBLE_EQ(rt::GetAirport(0)->distance, rt::DistanceNm(47.5, -122.3, 47.449, -122.309));
}

}  // namespace
