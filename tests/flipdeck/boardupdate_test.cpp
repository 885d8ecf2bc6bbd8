/*
 * Drives the once-a-second board update with traffic lists from a fake source and a clock that the
 * fixture advances. Block encodes aircraft into 80-byte slots of a traffic block. Tick hands the
 * airborne and ground lists to the source, runs BoardUpdateTick at the current second and then
 * adds one. The update takes each fresh list once, merges records with negative identifiers into
 * board entries, ages entries that are not delivered, and writes call sign, phase and text rows to
 * one or two boards. The clock test calls UpdateClock directly with a given local time.
 */
#include "flipdeck/boardupdate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/fixedtext.h"

namespace {

using flip::Boards;

struct Aircraft {
    int32_t id;
    int32_t phase;
    const char* callSign;
    // Texts that are left out stay empty.
    const char* text2 = "";
    const char* text3 = "";
    const char* text4 = "";
};

rt::TrafficRecord Record(const Aircraft& a) {
    rt::TrafficRecord r;
    r.identifier = a.id;
    r.phase = a.phase;
    // CopyText fills the record's fixed text fields; the unterminated-text test fills them by hand
    // instead.
    rt::CopyText(r.callSign, a.callSign);
    rt::CopyText(r.text2, a.text2);
    rt::CopyText(r.text3, a.text3);
    rt::CopyText(r.text4, a.text4);
    return r;
}

flip::TrafficBlock Block(std::initializer_list<Aircraft> list) {
    // The block is zeroed first, so slots after the list stay zero and their identifier 0 is
    // skipped like any non-negative one.
    flip::TrafficBlock block{};
    size_t i = 0;
    for (const Aircraft& a : list)
        rt::EncodeTrafficRecord(Record(a),
                                std::span(block).subspan(80 * i++).first<rt::kTrafficRecordSize>());
    return block;
}

// The traffic lists as the network delivers them, and a clock that the test turns.
struct FakeSource : flip::TrafficSource {
    bool connected = true;
    std::map<int, flip::TrafficBlock> fresh;
    bool Connected() override { return connected; }
    // A list is handed out once and then forgotten, so a list given for one Tick is not seen again
    // on the next.
    bool TakeFresh(int list, flip::TrafficBlock& block) override {
        auto it = fresh.find(list);
        if (it == fresh.end()) return false;
        block = it->second;
        fresh.erase(it);
        return true;
    }
};

struct BoardUpdate : ::testing::Test {
    std::unique_ptr<Boards> boards = std::make_unique<Boards>();
    FakeSource source;
    // Seconds, starting at 1000, so the timings below read as 1000 + s.
    int64_t now = 1000;

    void Build(bool two) {
        boards->twoWindows = two;
        flip::BuildBoard(boards->main, 1000, 800);
        flip::BuildBoard(boards->second, 800, 600);
        // Entries are cleared after both boards are built, so Build(true) inside a test starts
        // from empty boards.
        flip::ClearAllEntries(*boards);
    }
    void SetUp() override { Build(false); }
    // One second passes; the list is delivered during it when given.
    void Tick(std::optional<flip::TrafficBlock> airborne = {},
              std::optional<flip::TrafficBlock> ground = {}) {
        // The lists are stored before the update so that they are delivered during this second.
        if (airborne) source.fresh[flip::kAirborneList] = *airborne;
        if (ground) source.fresh[flip::kGroundList] = *ground;
        // The last argument, false, keeps the debug test pattern off.
        flip::BoardUpdateTick(*boards, source, now, false);
        ++now;
    }
    static std::string Row(const flip::Board& b, int field, int row) {
        return std::string(flip::RowText(b.field[field], row));
    }
    std::string Call(int row) const { return Row(boards->main, flip::kCallSignColumn, row); }
    // The phase row; when first shown its text ends in a newline (one more blank flap).
    std::string Phase(int row) const {
        std::string s = Row(boards->main, flip::kPhaseColumn, row);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
};

TEST_F(BoardUpdate, AnAircraftTakesARowWithItsTexts) {
    // The second record has a positive identifier and is skipped. The rows are read after a
    // further, empty Tick.
    Tick(Block({{-5, 136, "dlh4ab", "EDDF", "a1", "B73"}, {7, 140, "SKIPPED"}}));
    Tick();
    EXPECT_EQ(Call(0), "DLH4AB") << "the call sign in upper case";
    EXPECT_EQ(Row(boards->main, flip::kPhaseColumn, 0), "TAXIING\n");
    EXPECT_EQ(Row(boards->main, flip::kText2Column, 0), "EDDF");
    EXPECT_EQ(Row(boards->main, flip::kText3Column, 0), "a1");
    EXPECT_EQ(Row(boards->main, flip::kText4Column, 0), "B73");
    EXPECT_EQ(Call(1), "") << "a record without a negative identifier is skipped";
    // Lower-case letters of the texts show as blank flaps.
    const auto& text3 = boards->main.field[flip::kText3Column].row[0].flaps;
    // In "a1" the lower-case a targets the blank and the 1 targets flap 1.
    EXPECT_EQ(text3[0].target, flip::kBlank);
    EXPECT_EQ(text3[1].target, 1);
}

TEST_F(BoardUpdate, StaysWhileDeliveredEveryFiveSecondsAndLeavesAfterTenWithout) {
    // The aircraft is delivered at 1000, 1005 and so on up to 1030, and it stays at every second
    // in between.
    const auto block = Block({{-5, 140, "AAL1"}});
    for (int s = 0; s <= 30; ++s) {
        Tick(s % 5 == 0 ? std::optional(block) : std::nullopt);
        if (s > 0) {
            EXPECT_EQ(Call(0), "AAL1") << "second " << s;
        }
    }
    // After the delivery at 1030, the updates at 1031 to 1039 keep it; the one at 1040, ten
    // seconds on, frees its row and sets its identifier to 0.
    for (int s = 1; s <= 9; ++s) Tick();
    EXPECT_EQ(Call(0), "AAL1") << "9 seconds without delivery";
    Tick();
    EXPECT_EQ(Call(0), "") << "10 seconds without delivery";
    EXPECT_EQ(Phase(0), "");
    EXPECT_EQ(boards->main.entries[0].identifier, 0);
}

TEST_F(BoardUpdate, ATwelfthAircraftWaitsForAFreeRow) {
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
    // Twelve aircraft, A to L, with identifiers -1 to -12 when asked for; otherwise only the first
    // eleven.
    auto block11 = [&](bool withTwelfth) {
        flip::TrafficBlock block{};
        for (int i = 0; i < (withTwelfth ? 12 : 11); ++i)
            rt::EncodeTrafficRecord(Record({-(i + 1), 140, names[i]}),
                                    std::span(block).subspan(80 * i).first<80>());
        return block;
    };
    Tick(block11(true));
    Tick();
    // The eleven rows fill in list order, and L gets none.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(Call(i), names[i]);
    // Only the first aircraft falls silent; the twelfth keeps being delivered.
    flip::TrafficBlock rest = block11(true);
    // Zeroing the first 80 bytes removes A's record, because an identifier of 0 is not negative.
    std::memset(rest.data(), 0, 80);
    // A was last delivered at 1000; after the Ticks at 1001 to 1009 it still shows, and the one at
    // 1010 blanks its row.
    for (int s = 0; s < 8; ++s) Tick(rest);
    EXPECT_EQ(Call(0), "A") << "9 seconds silent";
    Tick(rest);
    EXPECT_EQ(Call(0), "") << "10 seconds silent: the row blanks";
    EXPECT_EQ(Call(10), "K");
    Tick();
    // One more second and L, delivered all along, takes row 0.
    EXPECT_EQ(Call(0), "L") << "the twelfth takes the freed row";
}

TEST_F(BoardUpdate, PhaseChangesAtMostEveryThirteenSeconds) {
    Tick(Block({{-9, 136, "BAW9"}}));
    Tick();
    ASSERT_EQ(Phase(0), "TAXIING");
    for (int s = 2; s < 5; ++s) Tick();
    // The phase was accepted at 1000, so this change at 1005 is ignored.
    Tick(Block({{-9, 138, "BAW9"}}));  // 5 s after the accepted update
    Tick();
    EXPECT_EQ(Phase(0), "TAXIING") << "ignored";
    while (now < 1000 + 13) Tick(Block({{-9, 136, "BAW9"}}));
    Tick(Block({{-9, 138, "BAW9"}}));  // 13 s after
    Tick();
    EXPECT_EQ(Phase(0), "TAKING OFF");
}

TEST_F(BoardUpdate, CodeOneTwentyNineDropsNothingNewAndUnknownCodesAreUndefined) {
    Tick(Block({{-3, 129, "GONE"}, {-4, 200, "ODD"}}));
    Tick();
    // GONE, with code 129, is skipped, so ODD takes row 0; its code 200 has no name.
    EXPECT_EQ(Call(0), "ODD") << "a record with code 129 takes no row";
    EXPECT_EQ(Phase(0), "UNDEFINED");
}

// The ageing frees an entry whose phase code is 129 at once. Records never bring that
// code into an entry (the merge ignores them, see the next test), so the entry's code
// is set here directly.
TEST_F(BoardUpdate, AnEntryThatReportsCodeOneTwentyNineIsDropped) {
    Tick(Block({{-3, 140, "GONE"}}));
    Tick();
    ASSERT_EQ(Call(0), "GONE");
    boards->main.entries[0].phase = flip::kPhaseDrop;
    Tick();
    EXPECT_EQ(Call(0), "");
    // The freed entry's identifier is reset to 0.
    EXPECT_EQ(boards->main.entries[0].identifier, 0);
}

TEST_F(BoardUpdate, AListedAircraftThatReportsCodeOneTwentyNineLeavesTenSecondsLater) {
    Tick(Block({{-3, 140, "GONE"}}));
    Tick();
    ASSERT_EQ(Call(0), "GONE");
    // From now on it is delivered every second with code 129: those records are ignored,
    // so it ages as if it were no longer delivered.
    const auto dropped = Block({{-3, 129, "GONE"}});
    // The last other record came at 1000, nothing at 1001, then code 129 at 1002 to 1009: the
    // aircraft still shows, with phase 140, ENROUTE.
    for (int s = 0; s < 8; ++s) Tick(dropped);
    EXPECT_EQ(Call(0), "GONE") << "9 seconds after its last other record";
    EXPECT_EQ(Phase(0), "ENROUTE");
    EXPECT_EQ(boards->main.entries[0].phase, 140);
    // The Tick at 1010 frees the row, and further code 129 records do not bring it back.
    Tick(dropped);
    EXPECT_EQ(Call(0), "") << "10 seconds after its last other record";
    EXPECT_EQ(boards->main.entries[0].identifier, 0);
    Tick(dropped);
    Tick();
    EXPECT_EQ(Call(0), "") << "and it does not come back";
}

TEST_F(BoardUpdate, UnterminatedTextsAreCutAtTheirFields) {
    rt::TrafficRecord r = Record({-2, 140, ""});
    // Texts filled to the brim with no terminating zero: 16, 5, 5 and 4 characters.
    std::memset(r.callSign.data(), 'Q', 16);
    std::memset(r.text2.data(), 'W', 5);
    std::memset(r.text3.data(), 'E', 5);
    std::memset(r.text4.data(), 'R', 4);
    flip::TrafficBlock block{};
    rt::EncodeTrafficRecord(r, std::span(block).first<80>());
    Tick(block);
    Tick();
    // They come back as 15, 4, 4 and 3 characters.
    EXPECT_EQ(Call(0), std::string(15, 'Q'));
    EXPECT_EQ(Row(boards->main, flip::kText2Column, 0), "WWWW");
    EXPECT_EQ(Row(boards->main, flip::kText3Column, 0), "EEEE");
    EXPECT_EQ(Row(boards->main, flip::kText4Column, 0), "RRR");
}

TEST_F(BoardUpdate, ListsGoToOneOrTwoBoards) {
    const auto airborne = Block({{-1, 140, "AIR"}});
    const auto ground = Block({{-2, 136, "GND"}});
    // With one window both lists go to the main board, ground first, so GND takes row 0 and AIR
    // row 1.
    Tick(airborne, ground);
    Tick();
    EXPECT_EQ(Call(0), "GND") << "one window: the ground list is merged first";
    EXPECT_EQ(Call(1), "AIR");

    // With two windows the airborne list stays on the main board and the ground list goes to the
    // second board, whose phase row ends in a newline as when first shown.
    Build(true);
    Tick(airborne, ground);
    Tick();
    EXPECT_EQ(Call(0), "AIR");
    EXPECT_EQ(Call(1), "");
    EXPECT_EQ(Row(boards->second, flip::kCallSignColumn, 0), "GND");
    EXPECT_EQ(Row(boards->second, flip::kPhaseColumn, 0), "TAXIING\n");
}

TEST_F(BoardUpdate, NotConnectedShowsTheTestPatternOnlyWithTheDebugTopic) {
    Build(true);
    source.connected = false;
    source.fresh[flip::kAirborneList] = Block({{-1, 140, "AIR"}});
    // Not connected and without the debug topic, nothing is shown.
    flip::BoardUpdateTick(*boards, source, now, false);
    EXPECT_EQ(Call(0), "");
    // With the debug topic the test pattern fills rows 0 to 5 of both boards, row 6 stays blank,
    // and the delivered list is still not taken.
    flip::BoardUpdateTick(*boards, source, now, true);
    for (int r = 0; r <= 5; ++r) {
        EXPECT_EQ(Call(r), "ABCDEFGHIJKLMNO");
        EXPECT_EQ(Row(boards->main, flip::kText4Column, r), "9.AB");
        EXPECT_EQ(Row(boards->second, flip::kPhaseColumn, r), "MNOPQRSTUVWX");
        EXPECT_EQ(Row(boards->second, flip::kText2Column, r), "IJKL");
    }
    EXPECT_EQ(Call(6), "");
    EXPECT_EQ(source.fresh.size(), 1u) << "nothing is taken while not connected";
}

TEST(Clock, FollowsTheMinuteAndStaysBlankInTheFirstMinute) {
    auto main = std::make_unique<flip::Board>();
    auto second = std::make_unique<flip::Board>();
    flip::BuildBoard(*main, 1000, 800);
    flip::BuildBoard(*second, 800, 600);
    flip::ClockState clock;
    plat::LocalTime t;
    t.hour = 14;
    t.minute = 0;
    // A first call at minute 0 leaves the hours blank.
    flip::UpdateClock(clock, *main, second.get(), t);
    EXPECT_EQ(flip::RowText(main->field[flip::kClockHours], 0), "");
    t.minute = 1;
    // At minute 1 the hours and the zero-padded minutes are written, and the minutes go to the
    // second board too.
    flip::UpdateClock(clock, *main, second.get(), t);
    EXPECT_EQ(flip::RowText(main->field[flip::kClockHours], 0), "14");
    EXPECT_EQ(flip::RowText(main->field[flip::kClockMinutes], 0), "01");
    EXPECT_EQ(flip::RowText(second->field[flip::kClockMinutes], 0), "01");
    t.hour = 9;
    // In the same minute, with a new hour and no second board, nothing changes.
    flip::UpdateClock(clock, *main, nullptr, t);
    EXPECT_EQ(flip::RowText(main->field[flip::kClockHours], 0), "14") << "same minute";
    t.minute = 2;
    // The next minute writes the new hour, padded to 09.
    flip::UpdateClock(clock, *main, nullptr, t);
    EXPECT_EQ(flip::RowText(main->field[flip::kClockHours], 0), "09");
}

}  // namespace
