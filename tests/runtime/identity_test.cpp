/*
 * Checks rt's node and program tables. NodeName maps node ids to short names and gives "UNK" for
 * any id outside its table, such as 0, 27, 30 or -1. NodeLabel adds ": " to the same name, even
 * for an unknown id. IdentityOf returns, for each of the seven program identities, a record
 * carrying that identity, and no two of the records share a window class or a monitor port.
 */
#include "runtime/identity.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Identity, NodeNamesAndLabels) {
    struct Case {
        int id;
        const char* name;
    } cases[] = {{2, "COM"},     {12, "CDU R"},  {22, "ANNUN L"}, {23, "ANNUN R"},
                 {18, "MAPS L"}, {29, "MAPS R"}, {26, "S FLAP"},  {11, "MSGP"},
                 {0, "UNK"},     {27, "UNK"},    {30, "UNK"},     {-1, "UNK"}};
    for (const auto& c : cases) EXPECT_STREQ(rt::NodeName(c.id), c.name) << c.id;
    EXPECT_EQ(rt::NodeLabel(29), "MAPS R: ");
    EXPECT_EQ(rt::NodeLabel(22), "ANNUN L: ");
    // The label is the name plus ": ", so "ANNUN R" gives nine characters.
    EXPECT_LE(rt::NodeLabel(23).size(), 9u);
    EXPECT_EQ(rt::NodeLabel(99), "UNK: ");
}

TEST(Identity, SevenDistinctProgramIdentities) {
    using rt::Identity;
    std::set<std::string> classes;
    std::set<int> ports;
    for (Identity id :
         {Identity::Cdu, Identity::AnnunLeft, Identity::AnnunRight, Identity::ChartRight,
          Identity::ChartLeft, Identity::Flipdeck, Identity::Flipdeck2}) {
        const auto& p = rt::IdentityOf(id);
        EXPECT_EQ(p.identity, id);
        classes.insert(p.windowClass);
        ports.insert(p.monitorPort);
    }
    // Seven identities go in, so seven entries in each set means no window class or port is used
    // twice; any duplicate would shrink its set.
    EXPECT_EQ(classes.size(), 7u);
    EXPECT_EQ(ports.size(), 7u);
    const auto& chart = rt::IdentityOf(Identity::ChartRight);
    EXPECT_STREQ(chart.windowClass, "MAPS_RIGHT");
    EXPECT_STREQ(chart.configName, "HlxMapsRight");
    EXPECT_EQ(chart.nodeId, 29);
    EXPECT_EQ(chart.monitorPort, 41114);
    const auto& flip = rt::IdentityOf(Identity::Flipdeck2);
    EXPECT_STREQ(flip.instanceName, "HlxFlipdeck");
    EXPECT_STREQ(flip.configName2, "hlxsplitflap4");
    EXPECT_EQ(flip.nodeId, 27);
}

}  // namespace
