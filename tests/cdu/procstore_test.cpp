// The procedure store and the pilot's procedure files as the cdu reads them.
#include "cdu/procstore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cdu/keys.h"
#include "cdu/storeformat.h"
#include "cdufixture.h"
#include "platform/msgbox.h"
#include "runtime/bytes.h"

namespace {

using cdu::StoreAirport;
using cdu::StoreProcedure;
using cdu::StoreWaypoint;

// Builds a procedure with `waypoints` generated points: point i is named "WP" plus i, at latitude
// 39.0 + 0.01·i and longitude −104.0 − 0.01·i. Point 1 is therefore at 39.01, −104.01, the values
// the round-trip and load tests check. A count of zero or less gives an empty list.
StoreProcedure Proc(const char* kind, const char* name, int waypoints) {
    StoreProcedure p{kind, name, {}};
    for (int i = 0; i < waypoints; ++i)
        p.waypoints.push_back({"WP" + std::to_string(i), 39.0 + i * 0.01, -104.0 - i * 0.01});
    return p;
}

// KDEN: STARs LARKS (3 waypoints), SAME (1), LONG20 (20); SIDs BAYLR (2), SAME (2),
// OK19 (19). ORIG: one SID. The index holds ORIG before KDEN.
std::vector<StoreAirport> SampleStore() {
    StoreAirport orig{"ORIG", 0, {}, {Proc("SID", "ORIG1", 1)}};
    StoreAirport kden{
        "KDEN",
        0,
        {Proc("STAR", "LARKS", 3), Proc("STAR", "SAME", 1), Proc("STAR", "LONG20", 20)},
        {Proc("SID", "BAYLR", 2), Proc("SID", "SAME", 2), Proc("SID", "OK19", 19)}};
    // ORIG is returned first, so the index lists ORIG before KDEN. The load test relies on this to
    // show that sorting the blocks by name does not change the positions FindStoreAirport reports.
    return {orig, kden};
}

// Writes both halves of an encoded store under the file names that LoadProcStore is expected to
// find in the working directory.
void WriteStore(const cdu::EncodedStore& store) {
    testenv::WriteFile("HlxSindex.dat", store.index);
    testenv::WriteFile("HlxSSb.dat", store.data);
}

// Copies only the first `count` entries; anything in the array past the count is ignored.
std::vector<std::string> Names(const cdu::ProcNameList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count; ++i) out.emplace_back(rt::TextOf(list.entries[i].name));
    return out;
}

std::vector<std::string> Runways(const cdu::ProcNameEntry& e) {
    std::vector<std::string> out;
    for (int i = 0; i < e.runwayCount; ++i) out.emplace_back(rt::TextOf(e.runways[i]));
    return out;
}

// Fixture for the procedure tests. Each test starts with an empty process-wide store. Message
// boxes are captured as "caption: text" in boxes_ instead of being shown. A Procedures folder
// exists to receive the pilot's files.
class ProcStore : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        cdu::ResetProcStoreForTest();
        // The sink captures `this`, so it must be cleared before the fixture is destroyed.
        plat::SetMessageBoxSink([this](std::string_view caption, std::string_view text) {
            boxes_.push_back(std::string(caption) + ": " + std::string(text));
        });
        std::filesystem::create_directory("Procedures");
    }
    void TearDown() override {
        // Unhooks the sink first, so a box raised during the base tear-down cannot reach a dead
        // fixture.
        plat::SetMessageBoxSink(nullptr);
        CduFixture::TearDown();
    }
    std::vector<std::string> boxes_;
};

// Each stored character is the real one plus 20, and the zero terminator is written as is. For a
// 10-byte field, "ABCDEFGHIJKL" keeps nine characters plus the terminator. A field filled with
// encoded 'A' and no zero decodes all ten bytes.
TEST(StoreFormat, NamesAreShiftedByTwentyUpToTheTerminator) {
    std::array<char, 10> field{};
    cdu::EncodeStoreName(field, "KDEN");
    EXPECT_EQ(field[0], 'K' + 20);
    EXPECT_EQ(field[4], 0);
    EXPECT_EQ(cdu::DecodeStoreName(field), "KDEN");
    // Cut to the field less its terminator; a field without one stops at its end.
    cdu::EncodeStoreName(field, "ABCDEFGHIJKL");
    EXPECT_EQ(cdu::DecodeStoreName(field), "ABCDEFGHI");
    field.fill('A' + 20);
    EXPECT_EQ(cdu::DecodeStoreName(field), "AAAAAAAAAA");
}

// The index holds kStoreIndexSize bytes per airport, so two airports give twice that. index[1] is
// KDEN because ORIG was encoded first.
TEST(StoreFormat, BlocksReadBackAsWritten) {
    const auto airports = SampleStore();
    const auto store = cdu::EncodeStore(airports);
    EXPECT_EQ(store.index.size(), 2 * cdu::kStoreIndexSize);
    const auto index = cdu::ReadStoreIndex(cdu::BytesOf(store.index), 650);
    ASSERT_EQ(index.size(), 2u);
    StoreAirport kden;
    std::string why;
    ASSERT_TRUE(cdu::ReadStoreBlock(cdu::BytesOf(store.data), index[1].offset, kden, why)) << why;
    EXPECT_EQ(kden.name, "KDEN");
    ASSERT_EQ(kden.stars.size(), 3u);
    ASSERT_EQ(kden.sids.size(), 3u);
    EXPECT_EQ(kden.stars[2].kind, "STAR");
    EXPECT_EQ(kden.stars[2].waypoints.size(), 20u);
    EXPECT_EQ(kden.sids[0].waypoints[1].name, "WP1");
    // 39.01 is Proc's latitude for waypoint 1, read back unchanged.
    EXPECT_DOUBLE_EQ(kden.sids[0].waypoints[1].latitude, 39.01);
}

// Counts, offsets and sizes of a broken store: refused, never read past the data.
TEST(StoreFormat, BrokenBlocksAreRefused) {
    // Encodes KDEN alone, so its block starts at offset 0. withInt copies the good block and
    // overwrites one little-endian 32-bit integer at byte `at`. Per the case labels, bytes 10, 14
    // and 38 hold the STAR count, the SID count and the first waypoint count.
    const auto good = cdu::EncodeStore({SampleStore()[1]}).data;
    auto withInt = [&](size_t at, int32_t v) {
        std::string s = good;
        rt::StoreLE(reinterpret_cast<uint8_t*>(s.data()) + at, v);
        return s;
    };
    struct Case {
        const char* what;
        std::string data;
        int64_t offset;
    };
    // Covers offsets outside the data, negative or absurdly large counts, and data cut one byte
    // short or down to its head. Each case must be refused without reading beyond the buffer.
    const Case cases[] = {
        {"negative offset", good, -1},
        {"offset at the end", good, static_cast<int64_t>(good.size())},
        {"offset far beyond", good, 1ll << 40},
        {"negative STAR count", withInt(10, -1), 0},
        {"huge SID count", withInt(14, 0x7fffffff), 0},
        {"negative waypoint count", withInt(18 + 20, -5), 0},
        {"huge waypoint count", withInt(18 + 20, 100000000), 0},
        {"cut short", good.substr(0, good.size() - 1), 0},
        {"head only", good.substr(0, 10), 0},
    };
    for (const Case& c : cases) {
        StoreAirport out;
        std::string why;
        EXPECT_FALSE(cdu::ReadStoreBlock(cdu::BytesOf(c.data), c.offset, out, why)) << c.what;
        // Every refusal must also give a reason in `why`.
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// The loaded airports are sorted by name, so KDEN comes before ORIG. FindStoreAirport still
// returns the index position, so ORIG is 0. The lookup is case-sensitive: "kden" is not found.
TEST_F(ProcStore, LoadProcStoreSortsTheBlocksAndKeepsTheIndexOrder) {
    WriteStore(cdu::EncodeStore(SampleStore()));
    ASSERT_TRUE(cdu::LoadProcStore());
    const auto& s = cdu::Procs();
    ASSERT_EQ(s.airports.size(), 2u);
    EXPECT_EQ(s.airports[0].name, "KDEN");
    EXPECT_EQ(s.airports[1].name, "ORIG");
    // Sized by what was read.
    EXPECT_EQ(s.airports[0].stars.size(), 3u);
    // ORIG's STAR list is empty because vectors are sized from the counts read, not from a fixed
    // capacity.
    EXPECT_EQ(s.airports[1].stars.size(), 0u);
    EXPECT_EQ(cdu::FindStoreAirport("ORIG"), 0);
    EXPECT_GT(cdu::FindStoreAirport("KDEN"), 0);
    EXPECT_EQ(cdu::FindStoreAirport("kden"), -1);
    EXPECT_EQ(cdu::FindStoreAirport("KXXX"), -1);
}

// With neither store file present, loading fails and the airport list stays empty. Names and
// procedures then fail on their own instead of ending the process.
TEST_F(ProcStore, AMissingStoreIsNoStore) {
    EXPECT_FALSE(cdu::LoadProcStore());
    EXPECT_TRUE(cdu::Procs().airports.empty());
    cdu::SetProcAirport("KDEN");
    EXPECT_FALSE(cdu::LoadProcNamesBin());
    // Once an exit with code 171: now nothing found, and the program goes on.
    EXPECT_FALSE(cdu::LoadProc("LARKS"));
    EXPECT_NE(Log().find("Error 171 - Offset < 0.\n"), std::string::npos);
    EXPECT_FALSE(cdu::LoadProc("BAYLR"));
}

// Names come out in block order, STARs and SIDs separately, so SAME appears in both lists. Store
// entries carry no runways. An empty airport name lists nothing.
TEST_F(ProcStore, StoreNamesAreListedStarsFirstWithoutRunways) {
    WriteStore(cdu::EncodeStore(SampleStore()));
    cdu::LoadProcStore();
    cdu::SetProcAirport("KDEN");
    ASSERT_TRUE(cdu::LoadProcNamesBin());
    EXPECT_EQ(Names(cdu::Procs().stars), (std::vector<std::string>{"LARKS", "SAME", "LONG20"}));
    EXPECT_EQ(Names(cdu::Procs().sids), (std::vector<std::string>{"BAYLR", "SAME", "OK19"}));
    EXPECT_EQ(cdu::Procs().sids.entries[0].runwayCount, 0);
    cdu::SetProcAirport("");
    EXPECT_FALSE(cdu::LoadProcNamesBin());
}

TEST_F(ProcStore, ABlockUnderAnotherNameIsRefusedWithoutEndingTheProgram) {
    auto store = cdu::EncodeStore(SampleStore());
    // The index names KDEN's block "KDEX".
    store.index[cdu::kStoreIndexSize + 3] = 'X' + 20;
    WriteStore(store);
    cdu::LoadProcStore();
    cdu::SetProcAirport("KDEX");
    // The block's own name check fails: both calls return false, Error 101 is logged, and the test
    // continues.
    EXPECT_FALSE(cdu::LoadProcNamesBin());
    EXPECT_FALSE(cdu::LoadProc("LARKS"));
    EXPECT_NE(Log().find("Error 101 - Airport name check failed.\n"), std::string::npos);
}

// Store procedures allow at most 19 points. header.active is set to 1 first to show that a load
// clears it, and the load also marks the plan's legs stale. LONG20, with 20 points, fails with a
// message, clears the STAR name and leaves the SID record as it was.
TEST_F(ProcStore, StoreProceduresLoadUpToNineteenWaypoints) {
    WriteStore(cdu::EncodeStore(SampleStore()));
    cdu::LoadProcStore();
    cdu::SetProcAirport("KDEN");
    Working().header.active = 1;
    ASSERT_TRUE(cdu::LoadProc("OK19"));
    EXPECT_EQ(Working().sid.legCount, 19);
    EXPECT_EQ(std::string(rt::TextOf(Working().sid.name)), "OK19");
    EXPECT_EQ(std::string(rt::TextOf(Working().sid.legs[18].name)), "WP18");
    // −104.01 is Proc's longitude for waypoint 1.
    EXPECT_DOUBLE_EQ(Working().sid.legs[1].longitude, -104.01);
    EXPECT_EQ(Working().header.active, 0);
    EXPECT_TRUE(cdu::Plan().legsStale);

    EXPECT_FALSE(cdu::LoadProc("LONG20"));
    EXPECT_EQ(Message(), "TOO MANY WAYPOINTS IN STAR");
    EXPECT_EQ(std::string(rt::TextOf(Working().star.name)), "");
    EXPECT_EQ(Working().sid.legCount, 19);  // the other record untouched
    EXPECT_FALSE(cdu::LoadProc("NOSUCH"));
}

// SAME is a one-point STAR and a two-point SID. The lookup takes the STAR, so the SID record stays
// empty.
TEST_F(ProcStore, ASidAndAStarOfOneNameLoadTheStar) {
    WriteStore(cdu::EncodeStore(SampleStore()));
    cdu::LoadProcStore();
    cdu::SetProcAirport("KDEN");
    ASSERT_TRUE(cdu::LoadProc("SAME"));
    EXPECT_EQ(Working().star.legCount, 1);
    EXPECT_EQ(Working().sid.legCount, 0);
}

// Keywords are accepted in lower case, and "kden" matches KDEN. The RUNWAY line before any
// procedure is attached to none. The "end xxx" waypoint is dropped. Nothing after "end aprt" is
// listed, so AFTER never appears.
constexpr const char* kCustom = R"(aprtname kden
RUNWAY 99
beginsid BAYLR4
runway 16L
runway 17R
waypoint BAYLR lat 39.5 long -104.8 alt 8000 speed 210 nav1 108.10 nav2 113.45 end wpt
waypoint DROP lat 1 long 2 end xxx
waypoint SECND lat 39.6 long -104.9 end wpt
end proc
beginstar LARKS2
waypoint LARKS lat 40 long -105 end wpt
end proc
end aprt
beginsid AFTER
end proc
)";

TEST_F(ProcStore, CustomNamesCarryTheirRunways) {
    // The file is written under a lower-case name, yet it is asked for as KDEN.
    testenv::WriteFile("Procedures/kden.txt", kCustom);
    ASSERT_TRUE(cdu::LoadCustomProcNames("KDEN"));
    EXPECT_EQ(Names(cdu::Procs().sids), std::vector<std::string>{"BAYLR4"});
    EXPECT_EQ(Names(cdu::Procs().stars), std::vector<std::string>{"LARKS2"});
    // The runway before any procedure goes nowhere.
    EXPECT_EQ(Runways(cdu::Procs().sids.entries[0]), (std::vector<std::string>{"16L", "17R"}));
    EXPECT_FALSE(cdu::LoadCustomProcNames("KXXX"));
    EXPECT_FALSE(cdu::LoadCustomProcNames(""));
}

TEST_F(ProcStore, AnotherAirportsFileIsRefused) {
    // Tokens are separated by whitespace, not by lines, so a one-line file parses. The airport
    // named inside it must match the file's airport, or the whole file is refused with a box.
    testenv::WriteFile("Procedures/KCOS.txt", "aprtname KDEN beginsid X end proc end aprt");
    EXPECT_FALSE(cdu::LoadCustomProcNames("KCOS"));
    EXPECT_EQ(boxes_, std::vector<std::string>{"ERROR: AIRPORT NAME NO COMPARE"});
}

// Ten runways per procedure are kept without a box. An eleventh refuses the whole names file.
TEST_F(ProcStore, TenRunwaysAreTakenTheEleventhRefusesTheFile) {
    std::string ten = "aprtname KDEN beginsid S\n";
    for (int i = 1; i <= 10; ++i) ten += "runway " + std::to_string(i) + "\n";
    testenv::WriteFile("Procedures/KDEN.txt", ten + "end proc end aprt\n");
    ASSERT_TRUE(cdu::LoadCustomProcNames("KDEN"));
    EXPECT_EQ(cdu::Procs().sids.entries[0].runwayCount, 10);
    EXPECT_TRUE(boxes_.empty());
    testenv::WriteFile("Procedures/KDEN.txt", ten + "runway 11 end proc end aprt\n");
    EXPECT_FALSE(cdu::LoadCustomProcNames("KDEN"));
    EXPECT_EQ(boxes_, std::vector<std::string>{"ERROR: MAX RUNWAYS IS 10"});
}

// The STAR list stops at 100 entries, and entry 99 still keeps its runway. The 300-character SID
// name is cut to 19 characters and its runway to 9. The SID is listed even though "end proc" never
// comes.
TEST_F(ProcStore, NameListsStopAtAHundredAndLongTokensAreCut) {
    std::string text = "aprtname KDEN\n";
    for (int i = 0; i < 130; ++i)
        text += "beginstar S" + std::to_string(i) + " runway 1 end proc\n";
    text += "beginsid " + std::string(300, 'N') + " runway " + std::string(300, 'R') + "\n";
    testenv::WriteFile("Procedures/KDEN.txt", text);
    ASSERT_TRUE(cdu::LoadCustomProcNames("KDEN"));
    EXPECT_EQ(cdu::Procs().stars.count, 100);
    EXPECT_EQ(Runways(cdu::Procs().stars.entries[99]), std::vector<std::string>{"1"});
    ASSERT_EQ(cdu::Procs().sids.count, 1);
    EXPECT_EQ(Names(cdu::Procs().sids)[0], std::string(19, 'N'));
    EXPECT_EQ(Runways(cdu::Procs().sids.entries[0]), std::vector<std::string>{std::string(9, 'R')});
}

// Matching is case-insensitive, but the name is stored as typed ("baylr4"). Frequencies are scaled
// by 100 into integers: 108.10 becomes 10810 and 113.45 becomes 11345. Every leg takes
// header.serial (7). The procedure's runways are copied and header.active is cleared.
TEST_F(ProcStore, ACustomSidLoadsItsLegsRadiosAndRunways) {
    testenv::WriteFile("Procedures/KDEN.txt", kCustom);
    cdu::SetProcAirport("KDEN");
    Working().header.serial = 7;
    ASSERT_TRUE(cdu::LoadCustomProc("baylr4"));
    const rt::TransferProcedure& sid = Working().sid;
    EXPECT_EQ(std::string(rt::TextOf(sid.name)), "baylr4");
    ASSERT_EQ(sid.legCount, 2);  // the waypoint ended by "end xxx" is dropped
    EXPECT_EQ(std::string(rt::TextOf(sid.legs[0].name)), "BAYLR");
    EXPECT_EQ(std::string(rt::TextOf(sid.legs[1].name)), "SECND");
    EXPECT_EQ(sid.legs[0].nav1, 10810);
    EXPECT_EQ(sid.legs[0].nav2, 11345);
    EXPECT_FLOAT_EQ(sid.legs[0].altitude, 8000.0f);
    EXPECT_FLOAT_EQ(sid.legs[0].speed, 210.0f);
    EXPECT_DOUBLE_EQ(sid.legs[0].latitude, 39.5);
    EXPECT_EQ(sid.legs[1].serial, 7);
    EXPECT_EQ(sid.runwayCount, 2);
    EXPECT_EQ(std::string(rt::TextOf(sid.runways[1])), "17R");
    EXPECT_EQ(Working().header.active, 0);
    EXPECT_FALSE(cdu::LoadCustomProc("NOSUCH"));
    // KCOS has no file: the open failure is logged with the backslash-separated path, and the load
    // returns false.
    cdu::SetProcAirport("KCOS");
    EXPECT_FALSE(cdu::LoadCustomProc("BAYLR4"));
    EXPECT_NE(Log().find("LoadProc() - File open failed: Procedures\\KCOS.txt\n"),
              std::string::npos);
}

// n waypoint lines named W0, W1, … W(n−1), all at latitude 1, longitude 2.
std::string Waypoints(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "waypoint W" + std::to_string(i) + " lat 1 long 2 end wpt\n";
    return s;
}

// Custom procedures hold up to 20 points, one more than the store's 19. A 21st still loads the
// procedure and returns true: the first 20 points are kept and "TOO MANY SID WAYPOINTS" is set.
// This differs from the store, which refuses outright.
TEST_F(ProcStore, TwentyCustomWaypointsLoadATwentyFirstIsTooMany) {
    cdu::SetProcAirport("KDEN");
    testenv::WriteFile("Procedures/KDEN.txt", "beginstar A\n" + Waypoints(20) + "end proc\n" +
                                                  "beginsid B\n" + Waypoints(21) + "end proc\n");
    ASSERT_TRUE(cdu::LoadCustomProc("A"));
    EXPECT_EQ(Working().star.legCount, 20);
    EXPECT_EQ(Message(), "");
    ASSERT_TRUE(cdu::LoadCustomProc("B"));
    EXPECT_EQ(Working().sid.legCount, 20);
    EXPECT_EQ(Message(), "TOO MANY SID WAYPOINTS");
}

// B is closed with upper-case END PROC, C with lower case. Loading C gives all 20 of its points
// and no message.
TEST_F(ProcStore, ALowerCaseEndProcEndsASidAfterTwentyWaypointsAsAStar) {
    cdu::SetProcAirport("KDEN");
    testenv::WriteFile("Procedures/KDEN.txt", "beginsid B\n" + Waypoints(20) + "END PROC\n" +
                                                  "beginsid C\n" + Waypoints(20) + "end proc\n");
    ASSERT_TRUE(cdu::LoadCustomProc("C"));
    EXPECT_EQ(Working().sid.legCount, 20);
    EXPECT_EQ(Message(), "");
}

// With no END PROC the body runs to the end of the file. Runways beyond 10 are dropped silently
// here, unlike the names file, which refuses an eleventh. The name is cut to 9 characters, and the
// out-of-range frequencies 99999 and −3 are stored as 0. The missing end is only logged, and the
// load still returns true with its one leg.
TEST_F(ProcStore, ARunawayProcedureBodyIsBoundedAndReported) {
    cdu::SetProcAirport("KDEN");
    std::string text = "beginstar A\n";
    for (int i = 0; i < 25; ++i) text += "runway R" + std::to_string(i) + "\n";
    text += "waypoint " + std::string(200, 'W') + " lat 1 long 2 nav1 99999 nav2 -3 end wpt\n";
    testenv::WriteFile("Procedures/KDEN.txt", text);  // no END PROC
    ASSERT_TRUE(cdu::LoadCustomProc("A"));
    const rt::TransferProcedure& star = Working().star;
    EXPECT_EQ(star.runwayCount, 10);
    ASSERT_EQ(star.legCount, 1);
    EXPECT_EQ(std::string(rt::TextOf(star.legs[0].name)), std::string(9, 'W'));
    EXPECT_EQ(star.legs[0].nav1, 0);
    EXPECT_EQ(star.legs[0].nav2, 0);
    EXPECT_NE(Log().find("ParseCustomStar() - A, no END PROC found\n"), std::string::npos);
}

// The demonstration store as the procstore tool built it, through the cdu's reader.
TEST_F(ProcStore, TheToolsStoreReadsBackInTheCdu) {
    // Copies the demonstration store files into the working directory. After sorting, KCOS is
    // first; KDEN's names and SHAFT1's three points come from the tool's output.
    ASSERT_TRUE(testenv::CopyFiles(DEMO_PROCS, "."));
    ASSERT_TRUE(cdu::LoadProcStore());
    ASSERT_EQ(cdu::Procs().airports.size(), 2u);
    EXPECT_EQ(cdu::Procs().airports[0].name, "KCOS");
    cdu::SetProcAirport("KDEN");
    ASSERT_TRUE(cdu::LoadProcNamesBin());
    EXPECT_EQ(Names(cdu::Procs().stars), (std::vector<std::string>{"LARKS1", "QUAIL1", "NIWOT1"}));
    EXPECT_EQ(Names(cdu::Procs().sids), (std::vector<std::string>{"PHLAT1", "SHAFT1"}));
    ASSERT_TRUE(cdu::LoadProc("SHAFT1"));
    ASSERT_EQ(Working().sid.legCount, 3);
    EXPECT_EQ(std::string(rt::TextOf(Working().sid.legs[2].name)), "ALIKE");
    // The fix as the demonstration world has it.
    EXPECT_DOUBLE_EQ(Working().sid.legs[2].latitude, 39.860556);
    EXPECT_DOUBLE_EQ(Working().sid.legs[2].longitude, -105.024347);
}

}  // namespace
