// A fixture with a small navigation world of its own, an empty plan and a fresh CDU
// state, its log and files in a temporary working directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pages/fix.h"
#include "cdu/pages/legs.h"
#include "cdu/pages/options.h"
#include "cdu/pages/rte.h"
#include "cdu/pagetable.h"
#include "cdu/planfiles.h"
#include "cdu/plansender.h"
#include "cdu/privatewpt.h"
#include "logfixture.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"
#include "runtime/resource.h"
#include "runtime/vartable.h"

// Airports ORIG (0 N, 0 E) and DEST (0 N, 1 E), KAAA .. KFFF along the equator, the
// waypoint WPA (0 N, 0.5 E) and nine waypoints named NINE (latitudes 1..9), the navaid
// VORX and the waypoint VORX (two points of one name), the waypoint LONGER.
class CduFixture : public LogInTempDir {
  protected:
    void SetUp() override {
        LogInTempDir::SetUp();
        std::vector<rt::AirportRec> airports;
        auto airport = [&](const char* id, double lat, double lon) {
            rt::AirportRec a;
            rt::CopyText(a.ident, id);
            a.latitude = lat;
            a.longitude = lon;
            airports.push_back(a);
        };
        airport("ORIG", 0, 0);
        airport("DEST", 0, 1);
        for (const char* id : {"KAAA", "KBBB", "KCCC", "KDDD", "KEEE", "KFFF"})
            airport(id, 0, 2 + (id[1] - 'A'));
        std::vector<rt::WayPointRec> waypoints;
        auto waypoint = [&](const char* id, double lat, double lon) {
            rt::WayPointRec w;
            rt::CopyText(w.ident, id);
            w.latitude = lat;
            w.longitude = lon;
            waypoints.push_back(w);
        };
        waypoint("WPA", 0, 0.5);
        for (int i = 1; i <= 9; ++i) waypoint("NINE", i, 0);
        waypoint("VORX", 2, 2);
        waypoint("LONGER", 4, 4);
        rt::NavAidRec vor;
        rt::CopyText(vor.ident, "VORX");
        vor.latitude = 1;
        vor.longitude = 1;
        testenv::WriteFile("HlxData.dat",
                           rt::EncodeNavDatabase(std::vector{vor}, waypoints, airports));
        rt::LoadNavDatabase("HlxData.dat");
        rt::InitVarTable();
        // Offline, variables set here are read back at once.
        rt::SetOfflineStore(rt::OfflineStore::Snapshot);
        static bool registered = false;
        if (!registered) {
            rt::RegisterResource(cdu::DiskFPMutex());
            rt::RegisterResource(cdu::SysFPMutex());
            registered = true;
        }
        cdu::ResetCduState();
        cdu::ResetPlanForTest();
        cdu::Rte() = cdu::RteState{};
        cdu::Legs() = cdu::LegsState{};
        cdu::PlanFiles() = cdu::PlanFilesState{};
        cdu::ResetSenderForTest();
        cdu::ClearPrivateWayPoints();
        cdu::ForgetFixEntries();
        cdu::StartPages();
        // EXIT> on OPTIONS is noted here instead of ending the test program.
        ExitCodes().clear();
        cdu::SetExitForTest([](int code) { ExitCodes().push_back(code); });
    }
    void TearDown() override {
        cdu::SetExitForTest(nullptr);
        LogInTempDir::TearDown();
    }

    // The codes that EXIT> asked to end the program with.
    static std::vector<int>& ExitCodes() {
        static std::vector<int> codes;
        return codes;
    }

    static std::string Message() { return std::string(rt::TextOf(cdu::Cdu().ErrorPad)); }
    static std::string Pad() { return std::string(cdu::ScratchpadText()); }
    // A page drawn, or a line key pressed on it, as the frame and the keys do.
    static void Display(int page) {
        cdu::Cdu().CurrentPage = page;
        cdu::DisplayPage();
    }
    static void LineKey(int page, int key) {
        cdu::Cdu().CurrentPage = page;
        cdu::LineSelectHandler(key);
    }
    static rt::DiskPlan& Working() { return cdu::Plan().WorkingPlan; }
    static std::string PointName(int i) { return std::string(rt::TextOf(Working().legs[i].name)); }
    static std::vector<std::string> Points() {
        std::vector<std::string> out;
        for (int i = 0; i < Working().header.legCount; ++i) out.push_back(PointName(i));
        return out;
    }
    // Origin and destination through the RTE page's model calls.
    static void OriginAndDestination(const char* origin, const char* dest) {
        cdu::SetScratchpad(origin);
        cdu::ProcessOrigin();
        cdu::SetScratchpad(dest);
        cdu::ProcessDestination();
    }
    static void Insert(const char* name, int index) {
        const auto loc = rt::FindLocation(name);
        ASSERT_TRUE(loc.has_value()) << name;
        ASSERT_TRUE(cdu::AddWayPoint({name, loc->latitude, loc->longitude}, index)) << name;
    }
};
