// The shared variable table: definitions, received updates, the snapshot and the
// typed getters and setter.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "nodefixture.h"
#include "platform/process.h"
#include "runtime/fixedtext.h"

namespace {

using VarTable = NodeTables;

// Ten indexes stay undefined and DefineStdVariables reports 289 defined. Each snapshot type must
// match the live table's. Apart from the listed undefined, text, block and real indexes, every
// index must have some type.
TEST_F(VarTable, DefinitionsCoverEveryIndexOnce) {
    const std::set<int> undefined = {92, 100, 181, 182, 183, 226, 227, 277, 278, 294};
    const std::set<int> texts = {292, 295, 296};
    const std::set<int> reals = {0, 12, 14, 19, 73, 120, 125, 167, 188, 222, 244, 255, 275};
    rt::VarTable t;
    ASSERT_EQ(rt::DefineStdVariables(t), 289);
    for (int i = 0; i < rt::STD_VAR_COUNT; ++i) {
        const int type = rt::SnapshotEntry(i).type;
        EXPECT_EQ(type, t[i].type) << i;
        if (undefined.count(i))
            EXPECT_EQ(type, rt::kVarUndefined) << i;
        else if (texts.count(i))
            EXPECT_EQ(type, rt::kVarText) << i;
        else if (i == 262 || i == 263)
            EXPECT_EQ(type, rt::kVarBlock) << i;
        else if (reals.count(i))
            EXPECT_EQ(type, rt::kVarReal) << i;
        else
            EXPECT_NE(type, rt::kVarUndefined) << i;
    }
    for (int i : {13, 18, 29, 32, 166, 245, 276, 293, 297, 298})
        EXPECT_EQ(t[i].type, rt::kVarInteger) << i;
    // Defaults set by the definitions, read through the snapshot getters.
    EXPECT_DOUBLE_EQ(rt::GetCRd(7), 29.92);
    EXPECT_DOUBLE_EQ(rt::GetCRd(12), -104.8214);
    EXPECT_EQ(rt::GetCRi(169), -1);
    EXPECT_EQ(rt::GetCRi(180), 1);
    EXPECT_EQ(rt::GetCRi(201), 2);
    EXPECT_EQ(rt::GetCRi(242), 771);
    // GetCRc reads index 292, the text that the update test below overwrites.
    EXPECT_EQ(rt::GetCRc(), "EMPTY");
    EXPECT_EQ(rt::TextOf(rt::SnapshotEntry(50).textValue), "nill");
    EXPECT_EQ(rt::TextOf(rt::SnapshotEntry(295).textValue), "");
}

TEST_F(VarTable, EntryDefinitionsAreGuarded) {
    // The duplicate is only logged, and the live table change is not yet visible in the snapshot.
    rt::InitEntry(50, rt::kVarReal);
    EXPECT_NE(Log().find("InitEntry() - Duplicate Index: 50\n"), std::string::npos);
    EXPECT_EQ(rt::SnapshotEntry(50).type, rt::kVarInteger);  // the snapshot waits for a copy
    // The threadsafe style re-runs the test binary for the child, so the fixture's threads do not
    // disturb the fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Index 299 lies outside the table, and defining it ends the process with code 100.
    EXPECT_EXIT(rt::InitEntry(299, rt::kVarInteger), ::testing::ExitedWithCode(100), "");
}

TEST_F(VarTable, UpdateAppliesEveryType) {
    std::array<uint8_t, rt::kTrafficBlockSize> block{};
    rt::TrafficRecord rec;
    rec.identifier = -42;
    rt::CopyText(rec.callSign, "DLH401");
    rt::EncodeTrafficRecord(rec, std::span<uint8_t, 80>(block.data() + 80, 80));
    const char longText[10] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};
    RawItems items;
    // One datagram carries an integer, a real, a ten-byte text with no terminator and a whole
    // traffic block for index 263.
    items.Int(50, 7).Real(11, 51.5).Raw(292, longText, 10).Raw(263, block.data(), block.size());
    rt::ParseStdUpdate(items.Datagram());
    EXPECT_EQ(rt::GetCRi(50), 7);
    EXPECT_DOUBLE_EQ(rt::GetCRd(11), 51.5);
    EXPECT_EQ(rt::GetCRc(), "ABCDEFGHI");  // cut to nine characters
    // Only the block that arrived is marked fresh; 262 was not sent.
    ASSERT_TRUE(rt::TrafficFresh(263));
    EXPECT_FALSE(rt::TrafficFresh(262));
    // The traffic buffer is read only while the lock is held, under the same tag used to unlock
    // it.
    ASSERT_TRUE(rt::LockTraffic("test"));
    rt::TrafficRecord back = rt::TrafficRecordAt(rt::TrafficBuffer(263), 1);
    rt::UnlockTraffic("test");
    EXPECT_EQ(back.identifier, -42);
    EXPECT_EQ(rt::TextOf(back.callSign), "DLH401");
    EXPECT_EQ(rt::UpdateErrorCount(), 0);
}

TEST_F(VarTable, UndefinedIndexCountsAndSixStopTheNetwork) {
    // Index 92 is undefined. Each datagram counts one error and drops its remaining items, so
    // index 50 is never set.
    for (int k = 0; k < 5; ++k) rt::ParseStdUpdate(RawItems().Int(92, 1).Int(50, 3).Datagram());
    EXPECT_EQ(rt::UpdateErrorCount(), 5);
    EXPECT_FALSE(rt::NetworkStopped());
    EXPECT_EQ(rt::GetCRi(50), 0);  // the rest of each datagram was dropped
    // The sixth error stops the network.
    rt::ParseStdUpdate(RawItems().Int(92, 1).Datagram());
    EXPECT_TRUE(rt::NetworkStopped());
    EXPECT_TRUE(Alarmed("2 Parse Std Update (2)"));
    EXPECT_TRUE(Alarmed("3 Parse Std Update (10)"));
    EXPECT_NE(Log().find("ParseStdUpdate() - Unknown datatype: -1. Index: 92\n"),
              std::string::npos);
    // Once stopped, nothing is applied.
    rt::ParseStdUpdate(RawItems().Int(50, 9).Datagram());
    EXPECT_EQ(rt::SnapshotEntry(50).intValue, 0);
}

TEST_F(VarTable, IndexOutOfRangeIsReportedOnce) {
    // Index 300 is item 1 of 3 (counted from 0). The items before it are applied; the items after
    // it are dropped.
    rt::ParseStdUpdate(RawItems().Int(50, 4).Int(300, 1).Int(51, 5).Datagram());
    // Index -1 also counts as an error, but only the first out-of-range fault is logged and
    // alarmed.
    rt::ParseStdUpdate(RawItems().Int(-1, 1).Datagram());
    EXPECT_EQ(rt::GetCRi(50), 4);
    EXPECT_EQ(rt::GetCRi(51), 0);
    EXPECT_EQ(rt::UpdateErrorCount(), 2);
    const std::string text = "ParseStdUpdate() - Index out of range. Ct: 3 i: 1 Index 300";
    EXPECT_EQ(Count(Log(), "Index out of range"), 1u);
    EXPECT_NE(Log().find(text + "\n"), std::string::npos);
    EXPECT_TRUE(Alarmed("3 " + text));
}

TEST_F(VarTable, ItemsPastTheEndAreNotRead) {
    // Three items announced; the third is cut after two of its value bytes.
    RawItems items;
    items.Int(50, 1).Real(11, 2.5).Int(51, 0x01020304);
    // Two bytes are removed from the third item's value, so only the first two items fit.
    items.bytes.resize(items.bytes.size() - 2);
    rt::ParseStdUpdate(items.Datagram());
    EXPECT_EQ(rt::GetCRi(50), 1);
    EXPECT_DOUBLE_EQ(rt::GetCRd(11), 2.5);
    EXPECT_EQ(rt::GetCRi(51), 0);
    EXPECT_EQ(rt::UpdateErrorCount(), 1);
    // A count larger than the items sent is the same fault.
    rt::ParseStdUpdate(RawItems().Int(52, 8).Datagram(40));
    EXPECT_EQ(rt::GetCRi(52), 8);
    EXPECT_EQ(rt::UpdateErrorCount(), 2);
}

TEST_F(VarTable, OwnChangeHoldsAgainstUpdatesFor250Ms) {
    rt::SetConnectedForTest(true);
    // SetCRi writes the snapshot at once, and the value then holds against incoming updates for
    // 250 ms.
    rt::SetCRi(50, 7);
    EXPECT_EQ(rt::GetCRi(50), 7);
    // No manager socket: the send fails and its serial is given back, so the next
    // datagram carries the same number.
    rt::SetCRi(51, 1);
    const std::string log = Log();
    const size_t first = log.find("SetCri() - Send Error. Serial: ");
    ASSERT_NE(first, std::string::npos);
    const std::string line = log.substr(first, log.find('\n', first) - first);
    // Both sends fail and the serial is given back each time, so the same log line appears twice.
    EXPECT_EQ(Count(log, line + "\n"), 2u) << line;
    plat::SleepMs(100);
    // 100 ms after the change, the update is ignored.
    rt::ParseStdUpdate(RawItems().Int(50, 9).Datagram());
    EXPECT_EQ(rt::GetCRi(50), 7);
    plat::SleepMs(200);
    // 300 ms after the change, the hold is over and the update applies.
    rt::ParseStdUpdate(RawItems().Int(50, 9).Datagram());
    EXPECT_EQ(rt::GetCRi(50), 9);
}

TEST_F(VarTable, SetterRefusesAVariableOfAnotherType) {
    rt::SetConnectedForTest(true);
    // Index 11 is real, so the integer write is refused. The default 38.8339 stays and the integer
    // slot remains 0.
    rt::SetCRi(11, 5);
    EXPECT_DOUBLE_EQ(rt::GetCRd(11), 38.8339);
    EXPECT_EQ(rt::SnapshotEntry(11).intValue, 0);
    EXPECT_TRUE(Alarmed("2 Data Type Mismatch (5)"));
    EXPECT_NE(Log().find("SetCRi() - Data type mismatch for index: 11. Var Type: 3\n"),
              std::string::npos);
}

TEST_F(VarTable, LocalFormLetsTheSnapshotWait) {
    rt::SetConnectedForTest(true);
    // With false, the value goes only to the live table, and the snapshot sees it after the next
    // update is applied.
    rt::SetCRi(69, 5, false);
    EXPECT_EQ(rt::GetCRi(69), 0);
    rt::ParseStdUpdate(RawItems().Int(74, 1).Datagram());  // the next refresh
    EXPECT_EQ(rt::GetCRi(69), 5);
}

TEST_F(VarTable, OfflineSetterKeepsTheValueWhereTheProgramWants) {
    // Offline, the value goes by default only to the live table until an update refreshes the
    // snapshot.
    rt::SetCRi(70, 3);  // default: the live table only
    EXPECT_EQ(rt::GetCRi(70), 0);
    rt::ParseStdUpdate(RawItems().Int(71, 1).Datagram());
    EXPECT_EQ(rt::GetCRi(70), 3);
    // With Snapshot chosen, an offline write is seen at once.
    rt::SetOfflineStore(rt::OfflineStore::Snapshot);
    rt::SetCRi(72, 4);
    EXPECT_EQ(rt::GetCRi(72), 4);
}

TEST_F(VarTable, GetterMisuse) {
    // A type mismatch on read returns 0 and logs each time, but does not stop the network.
    EXPECT_EQ(rt::GetCRd(50), 0.0);
    EXPECT_EQ(rt::GetCRd(50), 0.0);
    EXPECT_EQ(Count(Log(), "GetCRd() - Data type mismatch for index: 50\n"), 2u);
    EXPECT_TRUE(Alarmed("2 Data Type Mismatch (2)"));
    EXPECT_FALSE(rt::NetworkStopped());

    // An index error from ValidateAndFreshen raises an alarm without stopping the network.
    EXPECT_FALSE(rt::ValidateAndFreshen(299));
    EXPECT_FALSE(rt::NetworkStopped());
    EXPECT_TRUE(Alarmed("3 Index Error (6)"));

    // An invalid index returns 0 and is logged once; unlike the faults above, it stops the
    // network.
    EXPECT_EQ(rt::GetCRi(-1), 0);
    EXPECT_EQ(rt::GetCRi(-1), 0);
    EXPECT_EQ(Count(Log(), "GetCRi() - Invalid index: -1\n"), 1u);
    EXPECT_TRUE(rt::NetworkStopped());
}

TEST_F(VarTable, SnapshotNeverHoldsHalfADatagram) {
    std::atomic<bool> done{false};
    // Each datagram sets 50 and 51 to the same value. If FreshenCopy ever copied between the two
    // items, the reader would see them differ.
    std::thread writer([&] {
        for (int v = 1; v <= 3000; ++v)
            rt::ParseStdUpdate(RawItems().Int(50, v).Int(51, v).Datagram());
        done = true;
    });
    int mismatches = 0;
    while (!done) {
        rt::FreshenCopy();
        if (rt::SnapshotEntry(50).intValue != rt::SnapshotEntry(51).intValue) ++mismatches;
    }
    writer.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
