// The LEGS page and the per-leg RADIOS page: the legs five to a page, constraint entries,
// radio entries with their checks, and the lock order the page shares with the sender.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "cdu/keys.h"
#include "cdufixture.h"

namespace {

using Strings = std::vector<std::string>;

class LegsPage : public CduFixture {
  protected:
    // ORIG, then the given points, then DEST.
    static void Route(const Strings& between) {
        OriginAndDestination("ORIG", "DEST");
        for (size_t i = 0; i < between.size(); ++i)
            Insert(between[i].c_str(), static_cast<int>(i) + 1);
    }
    // The left lines of a frame of the page (LineText keeps what earlier frames drew).
    static Strings LeftRows(int page = cdu::PAGE_RTE_LEGS) {
        cdu::Cdu().LineText = {};
        Display(page);
        Strings out;
        for (int key = 1; key <= 6; ++key) out.emplace_back(cdu::LineTextOf(key));
        return out;
    }
    static void Press(int page, int key, const char* entry) {
        cdu::ClearErrorPad();
        cdu::SetScratchpad(entry);
        LineKey(page, key);
    }
};

TEST_F(LegsPage, ElevenLegsOnThreePages) {
    Route({"KAAA", "KBBB", "KCCC", "KDDD", "KEEE", "KFFF", "WPA", "VORX", "LONGER"});
    Display(cdu::PAGE_RTE_LEGS);
    EXPECT_EQ(cdu::PageCounterText(), "1/3");
    EXPECT_EQ(LeftRows(), (Strings{"ORIG", "KAAA", "KBBB", "KCCC", "KDDD", "<INDEX"}));
    cdu::PageKeyHandler(14);
    Display(cdu::PAGE_RTE_LEGS);
    EXPECT_EQ(cdu::PageCounterText(), "2/3");
    EXPECT_EQ(LeftRows(), (Strings{"KEEE", "KFFF", "WPA", "VORX", "LONGER", "<INDEX"}));
    cdu::PageKeyHandler(14);
    Display(cdu::PAGE_RTE_LEGS);
    EXPECT_EQ(cdu::PageCounterText(), "3/3");
    EXPECT_EQ(LeftRows(), (Strings{"DEST", "", "", "", "", "<INDEX"}));
    cdu::PageKeyHandler(14);
    EXPECT_EQ(cdu::Legs().pageIndex, 0) << "from the last page to the first";
    cdu::PageKeyHandler(13);
    EXPECT_EQ(cdu::Legs().pageIndex, 2);
    LineKey(cdu::PAGE_RTE_LEGS, 6);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_INIT_REF_INDEX);
}

TEST_F(LegsPage, WithoutLegsOnePageAndNoPoints) {
    cdu::Legs().pageIndex = 4;
    Display(cdu::PAGE_RTE_LEGS);
    EXPECT_EQ(cdu::PageCounterText(), "1/1");
    EXPECT_EQ(cdu::Legs().pageIndex, 0);
    EXPECT_EQ(LeftRows(), (Strings{"NO POINTS", "", "", "", "", "<INDEX"}));
}

TEST_F(LegsPage, ConstraintEntries) {
    Route({"WPA"});
    struct Case {
        int key;
        const char* entry;
        float speed, altitude;  // of leg key - 1 afterwards
        const char* message;
        const char* padAfter;
    } cases[] = {
        {2, "250S", 250, 0, "", ""},
        {2, "12000A", 250, 12000, "", ""},
        {2, "12000X", 250, 12000, "", "12000X"},
        {3, "310S", 310, 0, "", ""},
        {1, "DELETE", 0, 0, "USE RTE PAGE", "DELETE"},
        {1, "KAAA", 0, 0, "ADD/DELETE USE RTE PAGE", "KAAA"},
        {1, "ZZZZ", 0, 0, "UNKNOWN ENTRY", "ZZZZ"},
        {1, "", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        Press(cdu::PAGE_RTE_LEGS, c.key, c.entry);
        const rt::PlanLeg& leg = Working().legs[c.key - 1];
        EXPECT_EQ(leg.speed, c.speed) << c.entry;
        EXPECT_EQ(leg.altitude, c.altitude) << c.entry;
        EXPECT_EQ(Message(), c.message) << c.entry;
        EXPECT_EQ(Pad(), c.padAfter) << c.entry;
    }
    EXPECT_EQ(Working().header.active, 0) << "the plan stays MOD";
    EXPECT_EQ(cdu::Plan().DisplayPlan.legs[1].speed, 250) << "the display legs follow";
}

// A SID leg's constraint goes into the SID record it came from.
TEST_F(LegsPage, ConstraintOfAProcedureLeg) {
    Route({});
    rt::DiskPlan& p = Working();
    p.sid.legCount = 2;
    rt::CopyText(p.sid.legs[0].name, "KAAA");
    rt::CopyText(p.sid.legs[1].name, "KBBB");
    cdu::Plan().legsStale = true;
    Press(cdu::PAGE_RTE_LEGS, 2, "5000A");
    EXPECT_EQ(p.sid.legs[1].altitude, 5000);
    Display(cdu::PAGE_RTE_LEGS);
    EXPECT_EQ(LeftRows(), (Strings{"KAAA", "KBBB", "DEST", "", "", "<INDEX"}));
}

// Keys on rows below the last leg write nothing: there is no record behind them. A SID
// of two legs on a plan of two points shows three legs; the row of a fourth is empty.
TEST_F(LegsPage, KeysOnRowsWithoutALegWriteNothing) {
    Route({});
    Working().sid.legCount = 2;
    cdu::Plan().legsStale = true;
    Display(cdu::PAGE_RTE_LEGS);
    const rt::DiskPlan before = Working();
    for (int key : {4, 5}) {
        Press(cdu::PAGE_RTE_LEGS, key, "250S");
        EXPECT_EQ(Pad(), "250S") << key;
        EXPECT_EQ(std::memcmp(&before, &Working(), sizeof before), 0) << key;
    }
    LineKey(cdu::PAGE_RTE_LEGS, 10);  // 4R: the RADIOS page of the empty row
    Press(cdu::PAGE_LEG_RADIOS, 2, "128.075");
    EXPECT_EQ(std::memcmp(&before, &Working(), sizeof before), 0);
    Display(cdu::PAGE_LEG_RADIOS);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE_LEGS) << "no leg: the LEGS page instead";
}

TEST_F(LegsPage, RadioEntriesAndTheirChecks) {
    Route({"WPA"});
    LineKey(cdu::PAGE_RTE_LEGS, 8);  // 2R: the RADIOS page of WPA
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_LEG_RADIOS);
    Display(cdu::PAGE_LEG_RADIOS);
    EXPECT_EQ(LeftRows(cdu::PAGE_LEG_RADIOS),
              (Strings{"", "eee.ee", "eee.ee", "eee.ee", "eee.ee", "<RETURN"}));
    for (int key = 8; key <= 11; ++key)
        EXPECT_EQ(cdu::LineTextOf(key), (Strings{"eeee.e", "eeeee", "eee", "eee"}[key - 8]));

    const rt::PlanLeg& leg = Working().legs[1];
    struct Case {
        int key;
        const char* entry;
        int stored;  // the field afterwards
        const char* message;
    } cases[] = {
        {2, "128.075", 128075, ""},  // the 25 kHz channel, to the nearest kHz
        {2, "121.52", 121525, ""},
        {2, "118", 118000, ""},
        {2, "136.975", 136975, ""},
        {2, "137", 136975, "INVALID FREQ"},
        {2, "117.99", 136975, "INVALID FREQ"},
        {2, "12A", 136975, "INVALID FREQ"},
        {2, "", 0, ""},  // an empty scratchpad clears the frequency
        {3, "124.85", 124850, ""},
        {4, "108.15", 10815, ""},
        {4, "110.33", 11035, ""},
        {4, "118", 11035, "INVALID FREQ"},
        {5, "117.95", 11795, ""},
        {5, "", 0, ""},
        {8, "350", 3500, ""},
        {8, "350.5", 3505, ""},
        {8, "189", 3505, "INVALID FREQ"},
        {8, "", 3505, "INVALID FREQ"},
        {9, "1750", 17500, ""},
        {10, "360", 360, ""},
        {10, "400", 360, "INVALID OBS"},
        {10, "-5", 360, "INVALID OBS"},
        {10, "9.5", 360, "INVALID OBS"},
        {11, "0", 0, ""},
    };
    auto field = [&](int key) -> int {
        switch (key) {
            case 2:
                return leg.com1;
            case 3:
                return leg.com2;
            case 4:
                return leg.nav1;
            case 5:
                return leg.nav2;
            case 8:
                return leg.adf1;
            case 9:
                return leg.adf2;
            case 10:
                return leg.obs1;
            default:
                return leg.obs2;
        }
    };
    for (const Case& c : cases) {
        Press(cdu::PAGE_LEG_RADIOS, c.key, c.entry);
        EXPECT_EQ(field(c.key), c.stored) << c.key << " " << c.entry;
        EXPECT_EQ(Message(), c.message) << c.key << " " << c.entry;
        EXPECT_EQ(Pad(), *c.message ? c.entry : "") << c.key << " " << c.entry;
    }
    cdu::ClearErrorPad();
    Display(cdu::PAGE_LEG_RADIOS);
    EXPECT_EQ(cdu::LineTextOf(2), "eee.ee");
    EXPECT_EQ(cdu::LineTextOf(3), "124.850");
    EXPECT_EQ(cdu::LineTextOf(4), "110.35");
    EXPECT_EQ(cdu::LineTextOf(8), " 350.5");
    EXPECT_EQ(cdu::LineTextOf(9), "1750.0");
    EXPECT_EQ(cdu::LineTextOf(10), "360");
    EXPECT_EQ(cdu::LineTextOf(11), "eee");
    LineKey(cdu::PAGE_LEG_RADIOS, 6);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE_LEGS);
}

// Whoever needs both plan locks takes "DiskFPMutex" first: while it waits for that one,
// it holds no "SysFPMutex" (in the other order the two threads could wait for each other
// until the time-out).
TEST_F(LegsPage, BothLocksAreTakenDiskFirst) {
    Route({"WPA", "KAAA"});
    cdu::Plan().PlanModified = true;
    cdu::ActivateFlightPlan();
    struct Case {
        const char* what;
        void (*call)();
    } cases[] = {
        {"SendDispPlan", [] { cdu::SendDispPlan(); }},
        {"the sender's pass", [] { cdu::SendFlightPlanPass(0); }},
        {"the LEGS page", [] { Display(cdu::PAGE_RTE_LEGS); }},
        {"a constraint entry", [] { Press(cdu::PAGE_RTE_LEGS, 2, "250S"); }},
        {"a radio entry",
         [] {
             cdu::Legs().selectedLeg = 1;
             Press(cdu::PAGE_LEG_RADIOS, 2, "121.5");
         }},
    };
    for (const Case& c : cases) {
        cdu::Plan().legsStale = true;  // every call must rebuild, holding both
        std::atomic<bool> held{false}, release{false};
        std::thread holder([&] {
            rt::RecordLock disk(cdu::DiskFPMutex(), "test");
            held = true;
            while (!release) std::this_thread::yield();
        });
        while (!held) std::this_thread::yield();
        std::thread caller(c.call);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        plat::Mutex& sys = *cdu::SysFPMutex().handle;
        const bool sysFree = sys.Lock(10);
        if (sysFree) sys.Unlock();
        release = true;
        holder.join();
        caller.join();
        EXPECT_TRUE(sysFree) << c.what;
    }
    EXPECT_EQ(Log().find("Mutex time out"), std::string::npos);
}

// The page and the sender take the two plan locks in one order: a page thread entering
// constraints and drawing the legs while the sender rebuilds and cuts the plan never
// waits out a lock.
TEST_F(LegsPage, PageAndSenderNeverWaitOutALock) {
    Route({"WPA", "KAAA"});
    cdu::Plan().PlanModified = true;
    cdu::ActivateFlightPlan();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        while (!done) {
            cdu::SendFlightPlanPass(0);
            cdu::SendDispPlan();
            cdu::SendDiskPlan();
        }
    });
    for (int i = 0; i < 3000; ++i) {
        Press(cdu::PAGE_RTE_LEGS, 1 + i % 3, i % 2 ? "250S" : "9000A");
        Display(cdu::PAGE_RTE_LEGS);
    }
    done = true;
    sender.join();
    EXPECT_EQ(Log().find("Mutex time out"), std::string::npos);
    EXPECT_EQ(Working().legs[0].altitude, 9000);
}

}  // namespace
