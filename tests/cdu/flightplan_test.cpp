// The flight plan model and the RTE pages' use of it.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "cdu/keys.h"
#include "cdufixture.h"

namespace {

using Plan = CduFixture;
using Strings = std::vector<std::string>;

// Both lookups check the fixture's airport data: an unknown origin leaves the plan empty, and a
// destination keyed before any origin is refused with INIT ORIGIN.
TEST_F(Plan, OriginAndDestinationMakeACompletePlan) {
    cdu::SetScratchpad("NOPE");
    cdu::ProcessOrigin();
    EXPECT_EQ(Message(), "UNKNOWN AIRPORT");
    EXPECT_EQ(Working().header.legCount, 0);
    cdu::SetScratchpad("DEST");
    cdu::ProcessDestination();
    EXPECT_EQ(Message(), "INIT ORIGIN");

    // A two-point plan counts as complete but keeps serial -1 until it is activated, and the
    // accepted entry empties the scratchpad.
    OriginAndDestination("ORIG", "DEST");
    EXPECT_EQ(Points(), (Strings{"ORIG", "DEST"}));
    EXPECT_EQ(Working().header.complete, 1);
    EXPECT_EQ(Working().header.serial, -1);
    EXPECT_EQ(Pad(), "");
    EXPECT_DOUBLE_EQ(Working().legs[1].longitude, 1.0);
    // With a point between origin and destination, a new destination gets the same INIT ORIGIN
    // refusal, so a destination is only taken while the plan holds the origin alone.
    Insert("WPA", 1);
    cdu::SetScratchpad("KAAA");
    cdu::ProcessDestination();
    EXPECT_EQ(Message(), "INIT ORIGIN");
    EXPECT_EQ(Points(), (Strings{"ORIG", "WPA", "DEST"}));
}

// Slot 0 is the origin and slot legCount-1 the destination; in a two-point plan, index 2 would
// follow DEST and index 0 would replace the origin, so only index 1 is accepted.
TEST_F(Plan, InsertionGoesBeforeTheDestinationNeverAfterIt) {
    OriginAndDestination("ORIG", "DEST");
    EXPECT_FALSE(cdu::AddWayPoint({"WPA", 0, 0.5}, 2));
    EXPECT_EQ(Message(), "AFTER DEST");
    EXPECT_FALSE(cdu::AddWayPoint({"WPA", 0, 0.5}, 0));  // the origin slot takes none
    EXPECT_EQ(Points(), (Strings{"ORIG", "DEST"}));
    // The plan is marked active first, to show that a successful insertion clears the flag and
    // marks the display legs for a rebuild.
    Working().header.active = 1;
    EXPECT_TRUE(cdu::AddWayPoint({"WPA", 0, 0.5}, 1));
    EXPECT_EQ(Points(), (Strings{"ORIG", "WPA", "DEST"}));
    // The slots after the insertion are renumbered so each index matches its slot: DEST moves from
    // slot 1 to slot 2.
    EXPECT_EQ(Working().legs[2].index, 2);
    EXPECT_EQ(Working().header.active, 0) << "an insertion makes the plan MOD";
    EXPECT_TRUE(cdu::Plan().legsStale);
}

TEST_F(Plan, AFullPlanRefusesAnInsertionAndStaysWhole) {
    OriginAndDestination("ORIG", "DEST");
    // Starting from two points, 28 insertions at slot 1 fill the plan: 2 + 28 = 30 =
    // kMaxPlanPoints.
    for (int i = 2; i < cdu::kMaxPlanPoints; ++i) ASSERT_TRUE(cdu::AddWayPoint({"WPA", 0, 0.5}, 1));
    ASSERT_EQ(Working().header.legCount, 30);
    // A byte copy of the whole plan lets the check cover every field, not only the count.
    const rt::DiskPlan before = Working();
    EXPECT_FALSE(cdu::AddWayPoint({"KAAA", 0, 2}, 5));
    EXPECT_EQ(Message(), "ROUTE FULL");
    EXPECT_EQ(std::memcmp(&before, &Working(), sizeof before), 0);
}

TEST_F(Plan, ANewOriginClearsEveryFieldOfThePointSlots) {
    OriginAndDestination("ORIG", "DEST");
    // Fields set by hand in both old slots show that a new origin wipes each slot entirely, not
    // just its name.
    Working().legs[0].com1 = 118000;
    Working().legs[1].speed = 250;
    rt::CopyText(Working().legs[1].nav1Name, "DEN");
    rt::CopyText(Working().header.label, "OLD");
    cdu::SetScratchpad("KAAA");
    cdu::ProcessOrigin();
    EXPECT_EQ(Points(), (Strings{"KAAA"}));
    EXPECT_EQ(Working().legs[0].com1, 0);
    EXPECT_EQ(Working().legs[1].speed, 0);
    EXPECT_EQ(Working().legs[1].nav1Name[0], 0);
    // Cleared slots hold -1 in obs1 and their own slot number in index, not zero.
    EXPECT_EQ(Working().legs[1].obs1, -1);
    EXPECT_EQ(Working().legs[7].index, 7);
    EXPECT_EQ(Working().header.label[0], 0);
    EXPECT_EQ(Working().header.complete, 0);
}

TEST_F(Plan, DeletingOriginAndDestinationRemovesOnlyTheirProcedures) {
    OriginAndDestination("ORIG", "DEST");
    Insert("WPA", 1);
    // With no SID or STAR attached, the end points cannot be deleted.
    EXPECT_FALSE(cdu::DeleteWayPoint(0));
    EXPECT_EQ(Message(), "CANT DEL ORIGIN");
    EXPECT_FALSE(cdu::DeleteWayPoint(2));
    EXPECT_EQ(Message(), "CANT DEL DEST");

    rt::DiskPlan& p = Working();
    // The procedure legs are written straight into the working plan; after the rebuild, display
    // leg 0 shows the SID's first leg instead of the origin.
    p.sid.legCount = 2;
    rt::CopyText(p.sid.legs[0].name, "S1");
    rt::CopyText(p.sid.legs[1].name, "S2");
    p.star.legCount = 1;
    rt::CopyText(p.star.legs[0].name, "T1");
    {
        cdu::RebuildDisplayLegs();
        EXPECT_EQ(std::string(rt::TextOf(cdu::Plan().DisplayPlan.legs[0].name)), "S1");
    }
    // Now deleting the origin or destination slot succeeds by dropping the attached SID or STAR,
    // while the points themselves stay.
    EXPECT_TRUE(cdu::DeleteWayPoint(0));
    EXPECT_EQ(p.sid.legCount, 0);
    EXPECT_TRUE(cdu::DeleteWayPoint(2));
    EXPECT_EQ(p.star.legCount, 0);
    EXPECT_EQ(Points(), (Strings{"ORIG", "WPA", "DEST"}));
    cdu::RebuildDisplayLegs();
    EXPECT_EQ(cdu::Plan().DisplayPlan.header.legCount, 3);
    EXPECT_EQ(std::string(rt::TextOf(cdu::Plan().DisplayPlan.legs[0].name)), "ORIG");

    // An inner point is removed outright, and the destination is renumbered into slot 1.
    EXPECT_TRUE(cdu::DeleteWayPoint(1));
    EXPECT_EQ(Points(), (Strings{"ORIG", "DEST"}));
    EXPECT_EQ(Working().legs[1].index, 1);
}

TEST_F(Plan, SidAndStarMergeWithThePointsIntoThirteenLegs) {
    OriginAndDestination("ORIG", "DEST");
    // Each id is inserted at slot 1 and pushes the earlier ones back, so the four come out in
    // reverse of the list, KBBB first.
    for (const char* id : {"KEEE", "KDDD", "KCCC", "KBBB"}) Insert(id, 1);
    ASSERT_EQ(Points(), (Strings{"ORIG", "KBBB", "KCCC", "KDDD", "KEEE", "DEST"}));
    rt::DiskPlan& p = Working();
    p.sid.legCount = 5;
    p.star.legCount = 4;
    for (int i = 0; i < 5; ++i) rt::CopyText(p.sid.legs[i].name, rt::Format("SID%d", i));
    for (int i = 0; i < 4; ++i) rt::CopyText(p.star.legs[i].name, rt::Format("STA%d", i));
    // RefreshDisplayLegs rebuilds only while the legs are stale and returns whether it did.
    EXPECT_TRUE(cdu::RefreshDisplayLegs("Test"));
    EXPECT_FALSE(cdu::Plan().legsStale);
    EXPECT_FALSE(cdu::RefreshDisplayLegs("Test")) << "nothing changed since";
    const rt::TransferPlan& d = cdu::Plan().DisplayPlan;
    // 5 SID legs + 4 inner points + 4 STAR legs = 13; with both procedures set, the origin and
    // destination slots do not appear in the merge.
    ASSERT_EQ(d.header.legCount, 13);
    Strings names;
    for (int k = 0; k < 13; ++k) names.push_back(std::string(rt::TextOf(d.legs[k].name)));
    EXPECT_EQ(names, (Strings{"SID0", "SID1", "SID2", "SID3", "SID4", "KBBB", "KCCC", "KDDD",
                              "KEEE", "STA0", "STA1", "STA2", "STA3"}));
    // LegForDisplayIndex maps each display index back to the leg it came from, checked here by
    // name, and returns null outside 0..12.
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(d.legs[k].index, k);
        const rt::PlanLeg* origin = cdu::LegForDisplayIndex(k);
        ASSERT_NE(origin, nullptr) << k;
        EXPECT_EQ(std::string(rt::TextOf(origin->name)), names[k]) << k;
    }
    EXPECT_EQ(cdu::LegForDisplayIndex(13), nullptr);
    EXPECT_EQ(cdu::LegForDisplayIndex(-1), nullptr);
    // The rebuild logs the SID count and one line for each display leg.
    EXPECT_NE(Log().find("Disk SID se: 5\n"), std::string::npos);
    EXPECT_NE(Log().find("Leg Index: 12 Leg Number: 12 Waypoint Name: STA3 Serial: -1\n"),
              std::string::npos);
}

TEST_F(Plan, AMergeLongerThanThirtyLegsIsCutThere) {
    OriginAndDestination("ORIG", "DEST");
    // 2 + 18 = 20 points, 18 of them inner; with 20 SID and 20 STAR legs the merge would reach 58
    // legs and is cut to kPlanLegCount.
    for (int i = 2; i < 20; ++i) Insert("WPA", 1);
    Working().sid.legCount = 20;
    Working().star.legCount = 20;
    cdu::RebuildDisplayLegs();
    EXPECT_EQ(cdu::Plan().DisplayPlan.header.legCount, rt::kPlanLegCount);
}

TEST_F(Plan, LegValuesFromTheEquator) {
    OriginAndDestination("ORIG", "DEST");
    // The expected values put ORIG and DEST on the equator one degree of longitude apart, so leg 0
    // runs due east for about 60 NM.
    Working().legs[0].speed = 240;
    cdu::RebuildDisplayLegs();
    const rt::PlanLeg& leg = cdu::Plan().DisplayPlan.legs[0];
    EXPECT_NEAR(leg.bearing, 90.0, 1e-4);
    EXPECT_NEAR(leg.distance, 60.0, 0.05);
    // 60.04 NM at 240 knots: 15 minutes, kept in seconds.
    EXPECT_EQ(leg.reserved0, 901);
    // A speed of 9.9 knots yields -1 instead of a time.
    EXPECT_EQ(cdu::LegSeconds(60, 9.9), -1);
    // Swapping the ends, from longitude 1 back to 0, gives due west.
    EXPECT_NEAR(rt::BearingDeg(0, 1, 0, 0), 270.0, 1e-4);
}

TEST_F(Plan, ExecActivatesOnceAndSetsTheNewPlanVariable) {
    // ActivateFlightPlan needs at least one point; with none, the active flag and PlanModified
    // stay as they were.
    cdu::Plan().PlanModified = true;
    cdu::ActivateFlightPlan();  // no point yet: nothing
    EXPECT_EQ(Working().header.active, 0);
    EXPECT_TRUE(cdu::Plan().PlanModified);

    OriginAndDestination("ORIG", "DEST");
    // One SID leg is set so the serial stamping can be seen on procedure legs; the unused STAR
    // slot 19 is stamped too.
    Working().sid.legCount = 1;
    cdu::ActivateFlightPlan();
    EXPECT_EQ(Working().header.active, 1);
    EXPECT_EQ(Working().header.serial, 0);
    EXPECT_EQ(Working().legs[1].serial, 0);
    EXPECT_EQ(Working().sid.legs[0].serial, 0);
    EXPECT_EQ(Working().star.legs[19].serial, 0);
    EXPECT_FALSE(cdu::Plan().PlanModified);
    EXPECT_EQ(rt::GetCRi(cdu::kNewPlanVar), 1);
    EXPECT_NE(Log().find("Flight Plan Activated\n"), std::string::npos);

    rt::SetCRi(cdu::kNewPlanVar, 0);
    // The first EXEC cleared PlanModified, so a second one leaves the serial alone and does not
    // raise kNewPlanVar again.
    cdu::ActivateFlightPlan();  // the second EXEC: not modified any more
    EXPECT_EQ(Working().header.serial, 0);
    EXPECT_EQ(rt::GetCRi(cdu::kNewPlanVar), 0);
}

TEST_F(Plan, ClearingEmptiesPlanAndLegsWithANewSerial) {
    OriginAndDestination("ORIG", "DEST");
    rt::CopyText(Working().header.flightNumber, "UA12");
    cdu::RebuildDisplayLegs();
    cdu::SetScratchpad("XYZ");
    // Clearing resets the working plan, text fields included, and empties the display plan; both
    // get serial 0, the scratchpad is emptied and the preview point variable is set to -1.
    cdu::ClearFlightPlan();
    EXPECT_EQ(Working().header.legCount, 0);
    EXPECT_EQ(Working().header.serial, 0);
    EXPECT_EQ(Working().header.complete, 0);
    EXPECT_EQ(Working().header.flightNumber[0], 0);
    EXPECT_EQ(cdu::Plan().DisplayPlan.header.legCount, 0);
    EXPECT_EQ(cdu::Plan().DisplayPlan.header.serial, 0);
    EXPECT_EQ(Pad(), "");
    EXPECT_EQ(Message(), "FP CLEARED");
    EXPECT_EQ(rt::GetCRi(cdu::kPreviewPointVar), -1);
}

TEST_F(Plan, NineCandidatesOverTwoSelectPages) {
    // For VORX the search lists a navaid, a waypoint and the private point, in that order; the
    // identifier must match case-sensitively.
    cdu::AddPrivateWayPoint("VORX", 3, 3);
    EXPECT_EQ(cdu::FindPointCandidates("VORX"), 3);
    EXPECT_EQ(cdu::Plan().candidates[0].kind, cdu::kKindNavAid);
    EXPECT_EQ(cdu::Plan().candidates[1].kind, cdu::kKindWayPoint);
    EXPECT_EQ(cdu::Plan().candidates[2].kind, cdu::kKindPrivate);
    EXPECT_EQ(cdu::FindPointCandidates("vorx"), 0);

    OriginAndDestination("ORIG", "DEST");
    cdu::Cdu().CurrentPage = cdu::PAGE_RTE_VIA;
    cdu::Rte().pageIndex = 1;
    cdu::SetScratchpad("NINE");
    // Key 8 is the second right key. On VIA page 1, row 2 is slot 1, so slot 1 is saved as the
    // insertion index before the choice page opens.
    cdu::LineSelectHandler(8);  // 2R: before the destination
    ASSERT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_SELECT_WAYPOINT);
    EXPECT_EQ(cdu::Plan().candidateCount, 9);
    EXPECT_EQ(cdu::Rte().savedInsertIndex, 1);
    Display(cdu::PAGE_SELECT_WAYPOINT);
    EXPECT_EQ(cdu::PageCounterText(), "1/2");
    EXPECT_EQ(cdu::LineTextOf(1), "NINE  WAYPT");
    EXPECT_EQ(cdu::LineTextOf(6), "<CANCEL");

    // Keys 14 and 13 are NEXT PAGE and PREV PAGE; the 1-based select page wraps both ways.
    cdu::PageKeyHandler(14);  // NEXT PAGE
    EXPECT_EQ(cdu::Rte().selectPage, 2);
    // The display state is reset before page 2 is drawn, so lines left over from page 1 cannot
    // pass the checks.
    cdu::ResetCduState();
    cdu::Cdu().CurrentPage = cdu::PAGE_SELECT_WAYPOINT;
    Display(cdu::PAGE_SELECT_WAYPOINT);
    EXPECT_EQ(cdu::PageCounterText(), "2/2");
    EXPECT_EQ(cdu::LineTextOf(1), "NINE  WAYPT");
    EXPECT_EQ(cdu::LineTextOf(4), "NINE  WAYPT") << "the ninth candidate";
    EXPECT_EQ(cdu::LineTextOf(5), "") << "no tenth";
    cdu::PageKeyHandler(14);
    EXPECT_EQ(cdu::Rte().selectPage, 1) << "wraps from the last page to the first";
    cdu::PageKeyHandler(13);
    EXPECT_EQ(cdu::Rte().selectPage, 2);
    cdu::LineSelectHandler(6);  // <CANCEL adds nothing
    EXPECT_EQ(Points(), (Strings{"ORIG", "DEST"}));
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE_VIA);

    cdu::Cdu().CurrentPage = cdu::PAGE_SELECT_WAYPOINT;
    cdu::LineSelectHandler(5);  // no tenth candidate
    EXPECT_EQ(Points(), (Strings{"ORIG", "DEST"}));
    cdu::Cdu().CurrentPage = cdu::PAGE_SELECT_WAYPOINT;
    cdu::LineSelectHandler(4);  // the ninth
    EXPECT_EQ(Points(), (Strings{"ORIG", "NINE", "DEST"}));
    EXPECT_DOUBLE_EQ(Working().legs[1].latitude, 9.0);
    EXPECT_EQ(Pad(), "");
    // A completed choice empties the scratchpad, sets the saved insertion index back to -1 and
    // returns to the VIA page.
    EXPECT_EQ(cdu::Rte().savedInsertIndex, -1);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE_VIA);

    cdu::Cdu().CurrentPage = cdu::PAGE_SELECT_WAYPOINT;
    // With the insertion index spent, a further choice is refused and logged.
    cdu::LineSelectHandler(1);
    EXPECT_NE(Log().find("RTEDuplicateSelected() - Invalid SavedSelector\n"), std::string::npos);
    EXPECT_EQ(Points(), (Strings{"ORIG", "NINE", "DEST"}));
}

TEST_F(Plan, AChosenPrivatePointKeepsItsWholeName) {
    // The private point's six-character name is shown in full on the second candidate line, and
    // choosing that line inserts it.
    cdu::AddPrivateWayPoint("LONGER", 6, 6);
    OriginAndDestination("ORIG", "DEST");
    cdu::Cdu().CurrentPage = cdu::PAGE_RTE_VIA;
    cdu::Rte().pageIndex = 1;
    cdu::SetScratchpad("LONGER");
    cdu::LineSelectHandler(8);
    ASSERT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_SELECT_WAYPOINT);
    Display(cdu::PAGE_SELECT_WAYPOINT);
    EXPECT_EQ(cdu::LineTextOf(2), "LONGER  PRIVATE");
    cdu::LineSelectHandler(2);
    EXPECT_EQ(Points(), (Strings{"ORIG", "LONGER", "DEST"}));
    EXPECT_DOUBLE_EQ(Working().legs[1].latitude, 6.0);
}

TEST_F(Plan, RteViaPagesInsertDeleteAndPage) {
    OriginAndDestination("ORIG", "DEST");
    cdu::Cdu().CurrentPage = cdu::PAGE_RTE;
    // NEXT on RTE page 1 opens the first VIA page.
    cdu::PageKeyHandler(14);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE_VIA);
    struct Step {
        const char* pad;
        int key;
        Strings points;
        const char* message;
    } steps[] = {
        {"WPA", 8, {"ORIG", "WPA", "DEST"}, ""},
        {"WPA", 7, {"ORIG", "WPA", "DEST"}, ""},  // row 1 is the origin: nothing
        {"NOWHERE", 9, {"ORIG", "WPA", "DEST"}, "UNKNOWN POINT"},
        {"KAAA", 2, {"ORIG", "WPA", "DEST"}, ""},   // left keys do nothing
        {"KAAA", 12, {"ORIG", "WPA", "DEST"}, ""},  // row 6: no point there
        {"DELETE", 7, {"ORIG", "WPA", "DEST"}, "CANT DEL ORIGIN"},
        {"DELETE", 8, {"ORIG", "DEST"}, ""},
    };
    for (const Step& s : steps) {
        // Each step starts from an empty scratchpad, so a leftover entry cannot carry into the
        // next key.
        cdu::ClearScratchpad();
        cdu::SetScratchpad(s.pad);
        cdu::LineSelectHandler(s.key);
        EXPECT_EQ(Points(), s.points) << s.pad << " " << s.key;
        EXPECT_EQ(Message(), s.message) << s.pad << " " << s.key;
    }
    for (const char* id : {"KAAA", "KBBB", "KCCC", "KDDD", "KEEE"}) Insert(id, 1);
    ASSERT_EQ(Working().header.legCount, 7);
    // The page count is the RTE page plus one VIA page per six points: 1 + ceil(7 / 6) = 3.
    EXPECT_EQ(cdu::RtePageCount(), 3);
    cdu::Rte().pageIndex = 2;
    Display(cdu::PAGE_RTE_VIA);
    EXPECT_EQ(cdu::PageCounterText(), "3/3");
    EXPECT_EQ(cdu::LineTextOf(7), "DEST");
    cdu::PageKeyHandler(14);
    // NEXT on the last VIA page wraps to RTE page 1, and PREV there wraps back to the last VIA
    // page, index 2.
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE) << "NEXT on the last page shows page 1";
    cdu::PageKeyHandler(13);
    EXPECT_EQ(cdu::Rte().pageIndex, 2);
}

TEST_F(Plan, RtePageOneFields) {
    cdu::Cdu().CurrentPage = cdu::PAGE_RTE;
    Display(cdu::PAGE_RTE);
    // An empty plan shows placeholder text in the origin and destination fields and no <SAVE
    // prompt.
    EXPECT_EQ(cdu::LineTextOf(1), "gggg");
    EXPECT_EQ(cdu::LineTextOf(7), "gggg");
    EXPECT_EQ(cdu::LineTextOf(5), "");
    struct Step {
        const char* pad;
        int key;
        const char* flight;
        const char* label;
        const char* message;
        const char* padAfter;
    } steps[] = {
        {"UAL1234", 8, "UAL1234", "", "", ""},
        {"UAL12345", 8, "UAL1234", "", "INVALID ENTRY", "UAL12345"},
        {"", 8, "", "", "", ""},
        {"DELETE", 8, "DELETE", "", "", ""},
        {"WEEKEND TRIP 15", 9, "DELETE", "WEEKEND TRIP 15", "", ""},
        {"SIXTEEN CHARS 16", 9, "DELETE", "WEEKEND TRIP 15", "INVALID ENTRY", "SIXTEEN CHARS 16"},
        {"DELETE", 9, "DELETE", "", "", ""},
        {"ABC", 3, "DELETE", "", "INOP", "ABC"},
        {"MYPLAN", 2, "DELETE", "", "FLIGHT PLAN NOT FOUND", "MYPLAN"},
    };
    // Key 8 sets the flight number (up to seven characters) and key 9 the label (up to fifteen); a
    // longer entry leaves the field as it was, shows INVALID ENTRY and keeps the scratchpad.
    // DELETE on key 9 clears the label, key 3 is INOP, and key 2 looks for a plan file named by
    // the entry.
    for (const Step& s : steps) {
        cdu::SetScratchpad(s.pad);
        cdu::LineSelectHandler(s.key);
        EXPECT_EQ(std::string(rt::TextOf(Working().header.flightNumber)), s.flight) << s.pad;
        EXPECT_EQ(std::string(rt::TextOf(Working().header.label)), s.label) << s.pad;
        EXPECT_EQ(Message(), s.message) << s.pad;
        EXPECT_EQ(Pad(), s.padAfter) << s.pad;
    }
    EXPECT_NE(Log().find("LoadFlightPlanFile() - Flight Plans\\MYPLAN.fpf not found\n"),
              std::string::npos);
    cdu::ClearScratchpad();
    OriginAndDestination("ORIG", "DEST");
    Display(cdu::PAGE_RTE);
    // With both end points set, the fields show their names and the SAVE and ACTIVATE prompts
    // appear.
    EXPECT_EQ(cdu::LineTextOf(1), "ORIG");
    EXPECT_EQ(cdu::LineTextOf(7), "DEST");
    EXPECT_EQ(cdu::LineTextOf(5), "<SAVE");
    EXPECT_EQ(cdu::LineTextOf(11), "ACTIVATE>");
    // ACTIVATE> marks the plan modified instead of activating it, and key 12 opens PERF INIT.
    cdu::LineSelectHandler(11);
    EXPECT_TRUE(cdu::Plan().PlanModified);
    cdu::LineSelectHandler(12);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_PERF_INIT);
}

// A point count beyond the 30 slots, as a plan copied in whole could carry, is read as 30;
// a negative one as 0.
TEST_F(Plan, RtePagesKeepThePointCountToTheThirtySlots) {
    for (int i = 0; i < cdu::kMaxPlanPoints; ++i)
        rt::CopyText(Working().legs[i].name, rt::Format("P%d", i));
    // A count of 40 is read as 30, giving 1 + 30 / 6 = 6 pages; page index 5 lists slots 24 to 29.
    Working().header.legCount = 40;
    EXPECT_EQ(cdu::RtePageCount(), 6);
    Display(cdu::PAGE_RTE);
    EXPECT_EQ(cdu::LineTextOf(1), "P0");
    EXPECT_EQ(cdu::LineTextOf(7), "P29");
    cdu::Rte().pageIndex = 5;
    Display(cdu::PAGE_RTE_VIA);
    EXPECT_EQ(cdu::PageCounterText(), "6/6");
    EXPECT_EQ(cdu::LineTextOf(7), "P24");
    EXPECT_EQ(cdu::LineTextOf(12), "P29");
    cdu::ResetCduState();
    // Page index 6 lies past the last page and draws only the VIA and TO labels.
    cdu::Rte().pageIndex = 6;
    Display(cdu::PAGE_RTE_VIA);  // a seventh page has no points: only the labels
    for (int key = 1; key <= cdu::kLineKeys; ++key)
        EXPECT_EQ(cdu::LineTextOf(key), key == 1 ? "VIA" : key == 7 ? "TO" : "") << key;
    cdu::Rte().pageIndex = 0;
    cdu::PageKeyHandler(13);  // PREV from page 1: the last page
    EXPECT_EQ(cdu::Rte().pageIndex, 5);

    // A negative count is read as 0, leaving one page with the placeholders of an empty plan.
    Working().header.legCount = -12;
    EXPECT_EQ(cdu::RtePageCount(), 1);
    Display(cdu::PAGE_RTE);
    EXPECT_EQ(cdu::LineTextOf(1), "gggg");
    EXPECT_EQ(cdu::LineTextOf(7), "gggg");
}

// Runs the page call while another thread holds the working plan's lock and changes the
// plan before it lets go; true when the call waited for it.
bool WaitsForThePlanLock(const std::function<void()>& change, const std::function<void()>& call) {
    std::atomic<bool> held{false}, changed{false};
    std::thread other([&] {
        // held is raised only once this thread owns the lock, and the spin below waits for it, so
        // call always starts while the lock is taken.
        rt::RecordLock lock(cdu::DiskFPMutex(), "test");
        held = true;
        // The 300 ms hold gives call time to block. Because change runs before the lock is
        // released, a call that waited for the lock finds changed already true, while one that
        // skips the lock normally returns first and reads false.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        change();
        changed = true;
    });
    while (!held) std::this_thread::yield();
    call();
    const bool waited = changed;
    // The join keeps the thread from outliving the flags and lambdas it captures by reference.
    other.join();
    return waited;
}

TEST_F(Plan, RtePagesReadThePlanUnderItsLock) {
    OriginAndDestination("ORIG", "DEST");
    // Each change is made under the lock, and the drawn text shows the changed plan, so the page
    // read it only after the lock was let go.
    auto newDest = [] { rt::CopyText(Working().legs[1].name, "KAAA"); };
    EXPECT_TRUE(WaitsForThePlanLock(newDest, [] { Display(cdu::PAGE_RTE); }));
    EXPECT_EQ(cdu::LineTextOf(7), "KAAA");

    cdu::Rte().pageIndex = 1;
    auto newOrigin = [] { rt::CopyText(Working().legs[0].name, "KBBB"); };
    EXPECT_TRUE(WaitsForThePlanLock(newOrigin, [] { Display(cdu::PAGE_RTE_VIA); }));
    EXPECT_EQ(cdu::LineTextOf(7), "KBBB");

    int pages = 0;
    auto sevenPoints = [] { Working().header.legCount = 7; };
    // RtePageCount reads under the lock too: 7 points give 3 pages.
    EXPECT_TRUE(WaitsForThePlanLock(sevenPoints, [&] { pages = cdu::RtePageCount(); }));
    EXPECT_EQ(pages, 3);

    // The line keys see the plan as the lock's holder left it.
    cdu::SetScratchpad("WPA");
    auto eightPoints = [] {
        rt::CopyText(Working().legs[7].name, "X7");
        Working().header.legCount = 8;
    };
    // Page index 2, row 2 is slot 7, which holds a point only after the change raises the count to
    // 8; the insertion lands there, making 9.
    cdu::Rte().pageIndex = 2;
    EXPECT_TRUE(WaitsForThePlanLock(eightPoints, [] { LineKey(cdu::PAGE_RTE_VIA, 8); }));
    EXPECT_EQ(Working().header.legCount, 9) << "inserted before the eighth point";
    EXPECT_EQ(PointName(7), "WPA");
    Working().header.complete = 0;
    auto complete = [] { Working().header.complete = 1; };
    // The <SAVE key acts on the plan as completed under the lock; here the expected outcome is
    // SAVE FAILED.
    EXPECT_TRUE(WaitsForThePlanLock(complete, [] { LineKey(cdu::PAGE_RTE, 5); }));
    EXPECT_EQ(Message(), "SAVE FAILED");
}

// The destination is written only when the plan still holds its origin alone once the
// lock is had.
TEST_F(Plan, ADestinationChecksThePlanAgainUnderTheLock) {
    cdu::SetScratchpad("ORIG");
    cdu::ProcessOrigin();
    // Another thread grows the plan beyond its origin while the destination entry waits. The write
    // is then refused with INIT ORIGIN, the entry stays in the scratchpad and the plan stays
    // incomplete.
    auto threePoints = [] {
        for (int i = 1; i < 3; ++i) rt::CopyText(Working().legs[i].name, rt::Format("X%d", i));
        Working().header.legCount = 3;
    };
    cdu::SetScratchpad("DEST");
    EXPECT_TRUE(WaitsForThePlanLock(threePoints, [] { cdu::ProcessDestination(); }));
    EXPECT_EQ(Points(), (Strings{"ORIG", "X1", "X2"}));
    EXPECT_EQ(Message(), "INIT ORIGIN");
    EXPECT_EQ(Pad(), "DEST");
    EXPECT_EQ(Working().header.complete, 0);
}

}  // namespace
